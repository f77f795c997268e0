// Runs one fuzz target over inputs without the fuzzing engine: every file
// named, and every file inside every folder named, once each. A target's
// check that fails stops the program (abort), so a replay that ends with
// status 0 has passed every input.
//
//   vt_fuzz_replay <target> [-repeat=N] [-large[=size]] <file or folder>...
// With -repeat each input runs N times and the rate is printed (inputs per
// second of processor time),
// to see what one input costs without the fuzzing engine. With -large the
// readers of users' files grow each input as the fuzzing run's large mode
// does (VT_FUZZ_LARGE): up to 4 MB, or up to the size given ("256K", "16M").
#include "FuzzSupport.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#define VT_FUZZ_TARGET(name) extern "C" int VtFuzz_##name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef VT_FUZZ_TARGET

namespace
{
struct Target
{
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

#define VT_FUZZ_TARGET(name) { #name, VtFuzz_##name },
const Target targets[] = {
#include "FuzzTargets.inc"
};
#undef VT_FUZZ_TARGET

int repeat = 1;

bool RunFile(const Target& t, const juce::File& f)
{
    juce::MemoryBlock m;
    if (!f.loadFileAsData(m))
    {
        std::fprintf(stderr, "%s: cannot be read\n", f.getFullPathName().toRawUTF8());
        return false;
    }
    // A copy of its own, as the fuzzing engine hands each input, so that a
    // read past the end is seen by the sanitizers of a sanitizer build.
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(m.getData()),
                               static_cast<const uint8_t*>(m.getData()) + m.getSize());
    for (int i = 0; i < repeat; ++i) t.run(bytes.data(), bytes.size());
    return true;
}
}

int main(int argc, char** argv)
{
    const Target* target = nullptr;
    for (const Target& t : targets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0) target = &t;
    if (target == nullptr)
    {
        std::fprintf(stderr, "usage: vt_fuzz_replay <target> <file or folder>...\ntargets:");
        for (const Target& t : targets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int count = 0;
    bool ok = true;
    // Processor time, not wall time: the rate does not depend on what else
    // the machine runs.
    const std::clock_t start = std::clock();
    for (int i = 2; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "-repeat=", 8) == 0)
        {
            repeat = std::max(1, std::atoi(argv[i] + 8));
            continue;
        }
        if (std::strcmp(argv[i], "-large") == 0 || std::strncmp(argv[i], "-large=", 7) == 0)
        {
            const size_t limit = argv[i][6] == '=' ? Fuzz::ParseLargeLimit(argv[i] + 7) : size_t(4) << 20;
            if (limit == 0)
            {
                std::fprintf(stderr, "%s: not a size\n", argv[i]);
                return 2;
            }
            Fuzz::SetLargeLimit(limit);
            continue;
        }
        const juce::File path = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]);
        if (path.isDirectory())
        {
            juce::Array<juce::File> files = path.findChildFiles(juce::File::findFiles, true);
            files.sort();
            for (const juce::File& f : files)
                if (!f.getFileName().startsWithChar('.')) { ok = RunFile(*target, f) && ok; ++count; }
        }
        else
        {
            ok = RunFile(*target, path) && ok;
            ++count;
        }
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (repeat > 1 && seconds > 0)
        std::printf("%s: %d inputs, %d runs each, %.0f inputs per processor second\n", target->name, count, repeat,
                    count * repeat / seconds);
    else
        std::printf("%s: %d inputs\n", target->name, count);
    return ok ? 0 : 1;
}
