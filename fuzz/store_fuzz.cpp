// The program store and the line reader: the input is loaded as a program
// (from memory and through a C file), indexed, walked through every reader,
// rebuilt line by line with AddLine, and each line is read on an interpreter
// freshly initialised for the input.
//
// The first byte is a mode. Bits 0, 6 and 7 all set repeat the rest until it
// runs past the 262,144-byte mark of a block (inputs are small otherwise, and
// the block boundaries would never be reached). Bit 1 reads the lines in
// machine mode. Bits 2, 3 and 4 add the comparisons with a load through a C
// file, with a store built by AddLine and with a copy (each costs blocks of a
// quarter megabyte, which the sanitizer maps and clears: done for every input
// they would halve the rate). Bit 5 reads the input stream byte by byte.
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Interpreter::LineListCls;

constexpr int maxLinesRead = 300;

/// Lines as the index must show them: split at line feeds, a carriage return
/// before a line feed dropped, text after the last line feed a line of its
/// own. Views into `text`, which outlives them.
struct Lines
{
    const std::string& text;
    std::vector<std::pair<size_t, size_t>> spans;     // offset, length
    size_t size() const { return spans.size(); }
    std::string operator[](size_t i) const { return text.substr(spans[i].first, spans[i].second); }
};

Lines ExpectedLines(const std::string& text)
{
    Lines lines{ text, {} };
    size_t start = 0;
    while (start < text.size())
    {
        const size_t lf = text.find('\n', start);
        if (lf == std::string::npos) { lines.spans.emplace_back(start, text.size() - start); break; }
        size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.spans.emplace_back(start, end - start);
        start = lf + 1;
    }
    return lines;
}

/// Whether line i of the store holds exactly `length` bytes equal to `bytes`.
bool LineIs(const LineListCls& store, int i, const char* bytes, size_t length)
{
    const LineRecord* r = store.GetLine(i);
    Fuzz::Check(r != nullptr, "GetLine of an indexed line is null");
    int blockLength = 0;
    const char* block = store.GetBlock(r->block, blockLength);
    Fuzz::Check(block != nullptr, "a record names a block that does not exist");
    Fuzz::Check(r->offset >= 0 && r->length >= 0 && r->offset + r->length <= blockLength, "a record runs past its block");
    return static_cast<size_t>(r->length) == length && std::memcmp(block + r->offset, bytes, length) == 0;
}

void CheckLines(const LineListCls& store, const Lines& expected, const char* what)
{
    Fuzz::Check(store.GetLineCount() == static_cast<int>(expected.size()), what);
    for (int i = 0; i < store.GetLineCount(); ++i)
    {
        const auto& span = expected.spans[static_cast<size_t>(i)];
        Fuzz::Check(LineIs(store, i, expected.text.data() + span.first, span.second), what);
    }
    Fuzz::Check(store.GetLine(store.GetLineCount()) == nullptr && store.GetLine(-1) == nullptr, "GetLine out of range");
}

std::string AllBlocks(const LineListCls& store)
{
    std::string all;
    for (int k = 0; k < store.GetBlockCount(); ++k)
    {
        int length = 0;
        const char* b = store.GetBlock(k, length);
        all.append(b, static_cast<size_t>(length));
    }
    return all;
}

/// The stream gives the blocks' bytes in order, piece by piece, and no more.
void CheckInputStream(LineListCls& store, size_t piece)
{
    LineListCls::InputStream in(&store);
    Fuzz::Check(in.getTotalLength() == store.GetTotalSize(), "input stream length");
    static char buffer[4096];
    int k = 0, blockLength = 0;
    const char* block = store.GetBlockCount() > 0 ? store.GetBlock(0, blockLength) : nullptr;
    int inBlock = 0;
    int64_t total = 0;
    for (;;)
    {
        const int n = in.read(buffer, static_cast<int>(piece));
        if (n <= 0) break;
        total += n;
        Fuzz::Check(total <= store.GetTotalSize(), "input stream reads past the text");
        for (int i = 0; i < n; ++i)
        {
            while (block != nullptr && inBlock == blockLength && ++k < store.GetBlockCount())
            {
                block = store.GetBlock(k, blockLength);
                inBlock = 0;
            }
            Fuzz::Check(block != nullptr && inBlock < blockLength && block[inBlock] == buffer[i],
                        "input stream differs from the blocks");
            ++inBlock;
        }
    }
    Fuzz::Check(total == store.GetTotalSize(), "input stream ends before the text");
}

/// The same text loaded through a C file must give the same blocks (a file
/// with a NUL byte is refused, so only texts without one are compared).
void CheckFileLoad(const std::string& text, const LineListCls& fromMemory, bool memoryOk)
{
    if (text.empty() || text.find('\0') != std::string::npos) return;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (f == nullptr) return;
    LineListCls store;
    const int n = store.LoadFromFile(f);
    Fuzz::Check((n > 0) == memoryOk, "file and memory loads disagree on success");
    if (n > 0) Fuzz::Check(AllBlocks(store) == AllBlocks(fromMemory), "file and memory loads give different blocks");
}

/// The lines appended one by one index as the loaded text does.
void CheckAddLine(const Lines& expected, const std::string& text)
{
    LineListCls store;
    std::vector<std::string> appended;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        std::string line = expected[i];
        if (store.AddLine(static_cast<int>(line.size()), line.data()) != static_cast<int>(line.size()) + 1)
            Fuzz::Violation("AddLine refused a line of a loaded text");
        // A carriage return at the very end of the text was no line end when
        // loaded; with AddLine's line feed behind it, it becomes one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        appended.push_back(line);
    }
    Fuzz::Check(store.GetLineCount() == 0, "appended lines visible before BuildIndex");
    Fuzz::Check(store.BuildIndex() == static_cast<int>(appended.size()), "BuildIndex count after AddLine");
    Fuzz::Check(store.GetLineCount() == static_cast<int>(appended.size()), "AddLine store differs from the loaded text");
    for (size_t i = 0; i < appended.size(); ++i)
        Fuzz::Check(LineIs(store, static_cast<int>(i), appended[i].data(), appended[i].size()),
                    "AddLine store differs from the loaded text");
    (void) text;
}

void ReadEveryLine(LineListCls& store, bool machineMode)
{
    // Built once (a third of a megabyte, and the sanitizer maps and clears
    // every allocation that big); Init returns it to its fresh state.
    static const std::unique_ptr<Interpreter::InterpCls> interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(&store, nullptr, nullptr);
    interp->setup.machineMode = machineMode;
    char line[Interpreter::InterpCls::lineBufferSize];
    const int count = std::min(store.GetLineCount(), maxLinesRead);
    for (int i = 0; i < count; ++i)
    {
        const int length = store.CopyLine(i, line, sizeof(line));
        Fuzz::Check(length == store.GetLine(i)->length, "CopyLine length");
        Fuzz::Check(std::strlen(line) <= sizeof(line) - 1, "CopyLine terminator");
        interp->state.levels[0].lineCounter = i;
        interp->ReadLine(line, false);
        (void) store.GetLineText(i);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const unsigned mode = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((mode & 0xC1) == 0xC1 && !text.empty())
    {
        const size_t target = LineListCls::blockBulkSize + 2 * text.size() + 1;
        std::string big;
        big.reserve(target + text.size());
        while (big.size() < target) big += text;
        text.swap(big);
    }

    LineListCls store;
    const int loaded = store.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), L"fuzz.nc");
    const bool ok = store.GetLoadError().isEmpty();
    if ((mode & 4) != 0) CheckFileLoad(text, store, ok && loaded > 0);
    const int lines = store.BuildIndex();
    if (!ok)
    {
        Fuzz::Check(loaded == 0 && lines == 0 && store.GetBlockCount() == 0, "a failed load left text behind");
        return 0;
    }
    // Trailing NUL bytes end a memory text; text after a NUL is refused.
    const std::string visible = text.substr(0, std::min(text.size(), std::strlen(text.c_str())));
    Fuzz::Check(loaded == static_cast<int>(visible.size()), "load count");
    const Lines expected = ExpectedLines(visible);
    CheckLines(store, expected, "indexed lines differ from the text");
    CheckInputStream(store, (mode & 32) != 0 && store.GetTotalSize() <= 4096 ? 1 : 4096);
    // Text conversion costs most with big texts and is the same for every
    // block: done for one-block texts only.
    if (store.GetBlockCount() == 1)
    {
        (void) store.GetText(40);
        (void) store.GetText(0);
    }

    if ((mode & 16) != 0)
    {
        LineListCls copy;
        copy.CopyFrom(store);
        CheckLines(copy, expected, "CopyFrom differs from its source");
    }
    if ((mode & 8) != 0) CheckAddLine(expected, visible);
    ReadEveryLine(store, (mode & 2) != 0);
    return 0;
}
