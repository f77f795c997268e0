// vtrun store FILE: loads FILE into a program store and indexes it; prints the
// line count and the time the load and the index took.
#include "VtRun.h"
#include "interpreter/store/LineListCls.h"
#include <chrono>
#include <cstdio>

namespace vtrun
{
int RunStore(int argc, char** argv)
{
    // argv starts after the command name, so FILE is argv[0] here.
    if (argc < 1)
    {
        std::fprintf(stderr, "usage: vtrun store FILE\n");
        return 2;
    }
    Interpreter::LineListCls store;
    const auto start = std::chrono::steady_clock::now();
    const int bytes = store.LoadFromPath(juce::String::fromUTF8(argv[0]));
    const auto loaded = std::chrono::steady_clock::now();
    if (bytes < 0)
    {
        std::fprintf(stderr, "vtrun store: cannot open %s\n", argv[0]);
        return 1;
    }
    // A count of zero is ambiguous: with an error text the load has failed, without one the file
    // is taken as empty and still goes on to be indexed and get its line of figures.
    if (bytes == 0 && store.GetLoadError().isNotEmpty())
    {
        std::fprintf(stderr, "vtrun store: %s: %s\n", argv[0], store.GetLoadError().toRawUTF8());
        return 1;
    }
    const int lines = store.BuildIndex();
    const auto indexed = std::chrono::steady_clock::now();
    const double loadMs = std::chrono::duration<double, std::milli>(loaded - start).count();
    // The index time runs from the mark taken right after the load, so it also covers the two
    // result checks above, not BuildIndex alone.
    const double indexMs = std::chrono::duration<double, std::milli>(indexed - loaded).count();
    std::printf("lines=%d bytes=%lld blocks=%d load_ms=%.3f index_ms=%.3f\n", lines,
                static_cast<long long>(store.GetTotalSize()), store.GetBlockCount(), loadMs, indexMs);
    return 0;
}
}
