// The program store and the line reader: the input is loaded as a program
// (from memory and through a C file), indexed, walked through every reader,
// rebuilt line by line with AddLine, and each line is read on an interpreter
// freshly initialised for the input.
//
// The first byte is a mode. Bits 0, 6 and 7 choose the stores' block size,
// from 16 bytes to 4 KB: small blocks put every input across many block
// boundaries, where a store of the product's size would need a quarter
// megabyte of text in front of the input to reach one (the stores hold the
// same lines whatever their block size, which the unit tests check). Bit 1
// reads the lines in machine mode. Bits 2, 3 and 4 add the comparisons with a
// load through a C file, with a store built by AddLine and with a copy. Bit 5
// reads the input stream byte by byte.
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include <algorithm>
#include <climits>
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

/// Every block but the last ends at the first line feed at or past the
/// block-size mark; the last ends there too, or at the text's end.
void CheckBlockCuts(const LineListCls& store)
{
    const int size = store.GetBlockSize();
    for (int k = 0; k < store.GetBlockCount(); ++k)
    {
        int length = 0;
        const char* block = store.GetBlock(k, length);
        const bool last = k == store.GetBlockCount() - 1;
        Fuzz::Check(length > 0 || store.GetBlockCount() == 1, "an empty block");
        Fuzz::Check(last || length >= size, "a block closed before the mark");
        if (length < size) continue;
        const char* lf = static_cast<const char*>(std::memchr(block + size - 1, '\n', static_cast<size_t>(length - size + 1)));
        Fuzz::Check(lf == block + length - 1 || (last && lf == nullptr), "a block runs past the line end after the mark");
    }
}

/// Whether two stores hold the same blocks, byte for byte.
bool SameBlocks(const LineListCls& a, const LineListCls& b)
{
    if (a.GetBlockCount() != b.GetBlockCount()) return false;
    for (int k = 0; k < a.GetBlockCount(); ++k)
    {
        int la = 0, lb = 0;
        const char* ba = a.GetBlock(k, la);
        const char* bb = b.GetBlock(k, lb);
        if (la != lb || std::memcmp(ba, bb, static_cast<size_t>(la)) != 0) return false;
    }
    return true;
}

/// The stream gives the text's bytes in order, piece by piece, never a
/// piece across a block's end, and no more.
void CheckInputStream(LineListCls& store, const std::string& text, size_t piece)
{
    LineListCls::InputStream in(&store);
    Fuzz::Check(in.getTotalLength() == store.GetTotalSize(), "input stream length");
    Fuzz::Check(store.GetTotalSize() == static_cast<int64_t>(text.size()), "store size differs from the text");
    static char buffer[4096];
    int k = 0, blockLength = 0;
    if (store.GetBlockCount() > 0) store.GetBlock(0, blockLength);
    size_t inBlock = 0, total = 0;
    for (;;)
    {
        const int n = in.read(buffer, static_cast<int>(piece));
        if (n <= 0) break;
        Fuzz::Check(total + static_cast<size_t>(n) <= text.size(), "input stream reads past the text");
        Fuzz::Check(std::memcmp(buffer, text.data() + total, static_cast<size_t>(n)) == 0,
                    "input stream differs from the text");
        total += static_cast<size_t>(n);
        while (inBlock == static_cast<size_t>(blockLength) && ++k < store.GetBlockCount())
        {
            store.GetBlock(k, blockLength);
            inBlock = 0;
        }
        inBlock += static_cast<size_t>(n);
        Fuzz::Check(inBlock <= static_cast<size_t>(blockLength), "an input stream read crosses a block's end");
    }
    Fuzz::Check(total == text.size(), "input stream ends before the text");
}

/// The same text loaded through a C file must give the same blocks (a file
/// with a NUL byte is refused, so only texts without one are compared).
void CheckFileLoad(const std::string& text, const LineListCls& fromMemory, bool memoryOk)
{
    if (text.empty() || text.find('\0') != std::string::npos) return;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (f == nullptr) return;
    LineListCls store(fromMemory.GetBlockSize());
    const int n = store.LoadFromFile(f);
    Fuzz::Check((n > 0) == memoryOk, "file and memory loads disagree on success");
    if (n > 0) Fuzz::Check(SameBlocks(store, fromMemory), "file and memory loads give different blocks");
}

/// The lines appended one by one index as the loaded text does.
void CheckAddLine(const Lines& expected, int blockSize)
{
    LineListCls store(blockSize);
    const size_t count = expected.size();
    for (size_t i = 0; i < count; ++i)
    {
        const auto& span = expected.spans[i];
        if (store.AddLine(static_cast<int>(span.second), expected.text.data() + span.first) != static_cast<int>(span.second) + 1)
            Fuzz::Violation("AddLine refused a line of a loaded text");
    }
    Fuzz::Check(store.GetLineCount() == 0, "appended lines visible before BuildIndex");
    Fuzz::Check(store.BuildIndex() == static_cast<int>(count), "BuildIndex count after AddLine");
    for (size_t i = 0; i < count; ++i)
    {
        const auto& span = expected.spans[i];
        size_t length = span.second;
        // A carriage return at the very end of the text was no line end when
        // loaded; with AddLine's line feed behind it, it becomes one.
        if (length > 0 && expected.text[span.first + length - 1] == '\r') --length;
        Fuzz::Check(LineIs(store, static_cast<int>(i), expected.text.data() + span.first, length),
                    "AddLine store differs from the loaded text");
    }
}

void ReadEveryLine(LineListCls& store, int first, bool machineMode)
{
    // Built once (a third of a megabyte, and the sanitizer maps and clears
    // every allocation that big); Init returns it to its fresh state.
    static const std::unique_ptr<Interpreter::InterpCls> interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(&store, nullptr, nullptr);
    interp->setup.machineMode = machineMode;
    char line[Interpreter::InterpCls::lineBufferSize];
    const int end = std::min(store.GetLineCount(), first + maxLinesRead);
    for (int i = first; i < end; ++i)
    {
        const int length = store.CopyLine(i, line, sizeof(line));
        Fuzz::Check(length == store.GetLine(i)->length, "CopyLine length");
        Fuzz::Check(std::strlen(line) <= sizeof(line) - 1, "CopyLine terminator");
        interp->state.levels[0].lineCounter = i;
        interp->ReadLine(line, false);
        (void) store.GetLineText(i);
    }
}

constexpr int blockSizes[8] = { 16, 32, 64, 128, 256, 512, 1024, 4096 };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size == 0) return 0;
    const unsigned mode = data[0];
    static std::string text;
    const Fuzz::Input in(data, size, 1);
    text.assign(in.chars() + 1, in.size() - 1);
    const int blockSize = blockSizes[(mode & 1) | (mode >> 5 & 6)];

    LineListCls store(blockSize);
    Fuzz::Check(store.GetBlockSize() == blockSize, "the store's block size");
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
    text.resize(strnlen(text.c_str(), text.size()));
    const std::string& visible = text;
    Fuzz::Check(loaded == static_cast<int>(visible.size()), "load count");
    const Lines expected = ExpectedLines(visible);
    CheckLines(store, expected, "indexed lines differ from the text");
    CheckBlockCuts(store);
    CheckInputStream(store, visible, (mode & 32) != 0 && store.GetTotalSize() <= 4096 ? 1 : 4096);
    (void) store.GetText(2);
    (void) store.GetText(INT_MAX);

    if ((mode & 16) != 0)
    {
        LineListCls copy(blockSize);
        copy.CopyFrom(store);
        CheckLines(copy, expected, "CopyFrom differs from its source");
    }
    if ((mode & 8) != 0) CheckAddLine(expected, blockSize);
    ReadEveryLine(store, 0, (mode & 2) != 0);
    return 0;
}
