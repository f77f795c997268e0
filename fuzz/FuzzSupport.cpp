/*
 * Carries a raw fuzz input to the code under test and stops the process when a check on the result
 * fails. Input can first grow a small input to a large one, governed by a process-wide limit that
 * is read from the environment on first use and can be replaced later, so a new limit affects only
 * inputs built after it. Other helpers pass bytes on as text, scratch files or memory streams.
 * Choices come from hashes of the input, so the same bytes and limit take the same path again.
 */
#include "FuzzSupport.h"
#include "command/settings/SettingsHandOut.h"
#include "core/CodePage.h"
#include "motion/engine/MachineInterpreter.h"
#include "interpreter/reader/GCodeTables.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <unordered_set>

namespace Fuzz
{
void InitOnce()
{
    static const bool done = [] {
        // Keeps the dot as decimal mark in C number parsing and printing.
        std::setlocale(LC_ALL, "C");
        InitCodeTables();
        // Log and status lines would only slow the fuzzer down.
        struct Quiet final : LogSink
        {
            void AddLogLine(const std::string&, bool) override {}
            void ShowStatusText(const std::string&) override {}
        };
        // Static because LogSinkInstance keeps its address after the lambda returns.
        static Quiet quiet;
        LogSinkInstance = &quiet;
        SettingsData::Load();
        SettingsHandOut::HandOut();
        return true;
    }();
    (void) done;
}

// Ends at the first zero byte: 'G', '1', 0, 'X' gives "G1". The input has no terminator of its
// own, so the search is bounded by size.
std::string Text(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    return std::string(bytes, strnlen(bytes, size));
}

juce::File ScratchFolder()
{
    // Never destroyed: the exit handler that removes the folder runs after
    // the destructors of function statics made before it was registered.
    static const juce::File* folder = [] {
        const juce::File shm("/dev/shm");
        const juce::File base = shm.isDirectory() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
        // The process id keeps fuzzers running in parallel out of each other's files.
        auto* f = new juce::File(base.getChildFile("vt-fuzz-" + juce::String(static_cast<int>(::getpid()))));
        f->createDirectory();
        // abort runs no exit handlers, so after a violation the folder stays on disk.
        std::atexit([] { ScratchFolder().deleteRecursively(); });
        return f;
    }();
    return *folder;
}

void WriteFile(const juce::File& file, const void* bytes, size_t size)
{
    FILE* f = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (f == nullptr) Violation("a scratch file cannot be written");
    if (size > 0) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
}

// An unreadable file gives the same empty string as an empty one.
std::string Bytes(const juce::File& file)
{
    juce::MemoryBlock m;
    if (!file.loadFileAsData(m)) return {};
    return std::string(static_cast<const char*>(m.getData()), m.getSize());
}

// The stream reads the caller's bytes in place: they must outlive it, and the caller closes it.
FILE* ReadStream(const void* bytes, size_t size)
{
    // fmemopen takes no empty buffer.
    FILE* f = size > 0 ? fmemopen(const_cast<void*>(bytes), size, "rb") : std::fopen("/dev/null", "rb");
    if (f == nullptr) Violation("a memory stream cannot be opened");
    return f;
}

WriteStream::WriteStream() : stream(open_memstream(&buffer, &length))
{
    if (stream == nullptr) Violation("a memory stream cannot be opened");
}

WriteStream::~WriteStream()
{
    if (stream != nullptr) std::fclose(stream);
    std::free(buffer);
}

// The stream brings buffer and length up to date only on a flush or close, so it is closed first
// and takes no more writes. A second call returns the same text.
std::string WriteStream::Text()
{
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
    return buffer != nullptr ? std::string(buffer, length) : std::string();
}

// True for about one input in 32, when the low five bits of the hash are zero; an empty input
// gives false.
bool ThroughFile(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return (h & 31) == 0;
}

namespace
{
size_t& Limit()
{
    static size_t limit = ParseLargeLimit(std::getenv("VT_FUZZ_LARGE"));
    return limit;
}

uint64_t Hash(const uint8_t* data, size_t size)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    // The low bits of an FNV hash follow the last bytes closely: mixed, so
    // that every choice below depends on the whole input.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
}

// Returns 0 for text without a leading number, which callers take as off or invalid. "256K" gives
// 262144, a plain "4096" is bytes, and a bare "1" means switched on, at 4 MB.
size_t ParseLargeLimit(const char* text)
{
    if (text == nullptr || *text == 0) return 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text) return 0;
    size_t bytes = static_cast<size_t>(n);
    if (*end == 'K' || *end == 'k') bytes <<= 10;
    else if (*end == 'M' || *end == 'm') bytes <<= 20;
    else if (n == 1) bytes = size_t(4) << 20;
    // Beyond 64 MB a run does little but copy.
    return std::min(bytes, size_t(64) << 20);
}

size_t LargeLimit()
{
    return Limit();
}

void SetLargeLimit(size_t bytes)
{
    Limit() = bytes;
}

// The first keep bytes are never part of the repeated run. An input that is not grown stays in the
// caller's memory; a grown one lives in this object.
Input::Input(const uint8_t* data, size_t size, size_t keep) : bytes(data), length(size)
{
    const size_t limit = LargeLimit();
    keep = std::min(keep, size);
    if (limit == 0 || size == keep || size >= limit) return;
    const uint64_t h = Hash(data, size);
    // Sizes from the limit down by halves to a 512th of it, and one input in
    // ten as it is: a run meets big files most and small ones too.
    const unsigned shift = static_cast<unsigned>(h % 10);
    if (shift == 9) return;
    // With a 4 MB limit, shifts 0 to 8 give targets from 4 MB down to 16 KB, but never less than
    // the input already has.
    const size_t target = std::max(limit >> shift, size);
    const uint8_t* body = data + keep;
    const size_t bodySize = size - keep;
    // The run to repeat, [from, to) in the body.
    size_t from = 0, to = 0;
    if ((h >> 8) % 4 == 0)
    {
        from = static_cast<size_t>((h >> 10) % bodySize);
        // from lies inside the body, so the modulus is at least 1 and the run holds 1 to 64 bytes
        // without passing the end.
        to = from + 1 + static_cast<size_t>((h >> 40) % std::min<size_t>(bodySize - from, 64));
    }
    else
    {
        std::vector<size_t> starts { 0 };
        // A line feed at the very end opens no further line, so no run is empty: "A\nB\n" gives
        // the starts 0 and 2.
        for (size_t i = 0; i + 1 < bodySize; ++i)
            if (body[i] == '\n') starts.push_back(i + 1);
        const size_t lines = starts.size();
        const size_t first = static_cast<size_t>((h >> 10) % lines);
        const size_t count = 1 + static_cast<size_t>((h >> 40) % std::min<size_t>(lines - first, 16));
        from = starts[first];
        to = first + count < lines ? starts[first + count] : bodySize;
    }
    const size_t run = to - from;
    // Rounds up past the target by at most one run: size 100, target 16384 and run 30 give 543
    // repeats and 16390 bytes.
    const size_t repeats = (target - size) / run + 1;
    grown.reserve(size + repeats * run);
    grown.insert(grown.end(), data, body + to);
    for (size_t i = 0; i < repeats; ++i) grown.insert(grown.end(), body + from, body + to);
    grown.insert(grown.end(), body + to, data + size);
    bytes = grown.data();
    length = grown.size();
}

// Does not return; callers rely on this and use their pointers right after the check.
void Violation(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
}

void Fuzz::CheckProgram(const std::vector<std::string>& lines, size_t minLines)
{
    // minLines must be at least 1, as only the size test keeps front() and back() off an empty
    // list.
    Check(lines.size() >= minLines && lines.front() == "%" && lines.back() == "%", "not framed by %");
    for (const std::string& l : lines)
    {
        Check(l.size() <= 511, "a program line is longer than 511 characters");
        Check(l.find('\n') == std::string::npos, "a program line holds a line feed");
        // Comment lines are left out because ordinary words such as "info" contain "inf".
        if (!l.empty() && l[0] != ';' && l[0] != '(')
            Check(l.find("nan") == std::string::npos && l.find("inf") == std::string::npos, "a number is not finite");
    }
}

namespace Fuzz
{
namespace
{
void CheckLogLine(const std::string& message)
{
    Check(juce::CharPointer_UTF8::isValidString(message.c_str(), (int) message.size()), "a log line is not UTF-8");
    const juce::String shown = CodePage::FileBytesToString(message.data(), message.size());
    // Decoding and encoding again must give back the same bytes.
    Check(shown.toStdString() == message, "a log line does not show as written");
}
}

void CheckLineNotRead(const char* file, int number, const std::string& text)
{
    CheckLogLine(MachineInterpreter::LineNotReadMessage(file, number, text));
}

void CheckKeptLines(const char* file, bool tools, const KeptTableLines& kept)
{
    std::unordered_set<std::string> checked;
    for (const KeptTableLines::Line& l : kept.All())
    {
        // Grown inputs repeat lines many times, so each text is checked only at its first
        // occurrence, its line order included.
        if (!checked.insert(l.text).second) continue;
        if (l.supersededEntry >= 0)
        {
            Check(l.laterNumber > l.number, "a line is overridden by one before it");
            CheckLogLine(MachineInterpreter::DefinedAgainMessage(file, tools, l));
        }
        else
            CheckLineNotRead(file, l.number, l.text);
    }
}
}
