#include "interpreter/store/LineListCls.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/store/BigBuffer.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/text/WideFile.h"
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <sys/stat.h>

namespace Interpreter
{
LineListCls::LineListCls(int blockSize)
    : bulkSize(std::clamp(blockSize, smallestBlockSize, blockBulkSize)), allocSize(bulkSize + blockSlack)
{
}

LineListCls::~LineListCls()
{
    Clear();
}

void LineListCls::SetFileName(const wchar_t* name)
{
    fileName[0] = 0;
    if (name == nullptr) return;
    std::wcsncpy(fileName, name, fileNameSize - 1);
    fileName[fileNameSize - 1] = 0;
}

juce::String LineListCls::GetLineText(int i, int codePage) const
{
    const LineRecord* r = GetLine(i);
    if (r == nullptr) return {};
    return InterpText::BytesToString(blocks[static_cast<size_t>(r->block)] + r->offset, r->length, codePage);
}

int LineListCls::CopyLine(int i, char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0) return -1;
    buffer[0] = 0;
    const LineRecord* r = GetLine(i);
    if (r == nullptr) return -1;
    const int n = std::min(r->length, size - 1);
    std::memcpy(buffer, blocks[static_cast<size_t>(r->block)] + r->offset, static_cast<size_t>(n));
    buffer[n] = 0;
    return r->length;
}

const char* LineListCls::GetBlock(int k, int& length) const
{
    length = 0;
    if (k < 0 || k >= GetBlockCount()) return nullptr;
    length = blockLengths[static_cast<size_t>(k)];
    return blocks[static_cast<size_t>(k)];
}

bool LineListCls::AppendClosedBlock(char* block, int length, bool inRegion)
{
    const juce::ScopedWriteLock sl(lock);
    if (blocks.size() >= static_cast<size_t>(LineRecord::blockLimit))
    {
        if (!inRegion) std::free(block);
        return false;
    }
    try
    {
        // Room first, so that the three lists never differ in length.
        if (blocks.size() == blocks.capacity())
        {
            const size_t room = std::max<size_t>(16, blocks.capacity() * 2);
            blocks.reserve(room);
            blockLengths.reserve(room);
            blockInRegion.reserve(room);
        }
    }
    catch (const std::bad_alloc&)
    {
        if (!inRegion) std::free(block);
        return false;
    }
    blocks.push_back(block);
    blockLengths.push_back(length);
    blockInRegion.push_back(inRegion);
    return true;
}

juce::String LineListCls::AppendFailure() const
{
    return blocks.size() >= static_cast<size_t>(LineRecord::blockLimit) ? "Program is too large" : "Out of memory";
}

void LineListCls::ReserveTextRegion(int64_t textBytes)
{
    regionCursor = nullptr;
    regionLeft = 0;
    if (textBytes < static_cast<int64_t>(BigBuffer::mapThreshold)) return;
    // Every block adds its terminating zero; one block's worth of slack lets
    // the last block be read in place whatever its length.
    const size_t need = static_cast<size_t>(textBytes) + static_cast<size_t>(textBytes / bulkSize) + 2 + static_cast<size_t>(allocSize);
    size_t reserved = 0;
    char* data = BigBuffer::Allocate(need, reserved);
    if (data == nullptr) return;
    try { textRegions.push_back(Region{ data, reserved }); }
    catch (const std::bad_alloc&) { BigBuffer::Release(data, reserved); return; }
    regionCursor = data;
    regionLeft = need;
}

// The region was sized for the worst case; the memory behind the last block
// is given back so that a program costs its text and no more.
void LineListCls::TrimTextRegion()
{
    if (regionCursor != nullptr && !textRegions.empty())
    {
        const Region& r = textRegions.back();
        BigBuffer::TrimTail(r.data, r.reserved, static_cast<size_t>(regionCursor - r.data));
    }
    regionCursor = nullptr;
    regionLeft = 0;
}

void LineListCls::Fail(const juce::String& why)
{
    Clear();
    loadError = why;
}

int LineListCls::CountLinesBefore(int blockIndex, int offsetInBlock) const
{
    int lines = 0;
    for (int k = 0; k <= blockIndex && k < GetBlockCount(); ++k)
    {
        const char* b = blocks[static_cast<size_t>(k)];
        const int end = k == blockIndex ? offsetInBlock : blockLengths[static_cast<size_t>(k)];
        lines += static_cast<int>(std::count(b, b + end, '\n'));
    }
    return lines;
}

// Reads one block: the next block-size bytes, then on up to and including the
// next line feed. 1 when a block was appended, 0 on failure.
int LineListCls::LoadBlockFromFile(FILE* file, bool& ended)
{
    bool inRegion = regionLeft >= static_cast<size_t>(allocSize);
    // Bytes the block may take, its final zero included.
    size_t capacity = inRegion ? regionLeft : static_cast<size_t>(allocSize);
    char* block = inRegion ? regionCursor : static_cast<char*>(std::malloc(capacity));
    if (block == nullptr) { Fail("Out of memory"); return 0; }
    auto drop = [&] { if (!inRegion) std::free(block); };
    int length = static_cast<int>(std::fread(block, 1, static_cast<size_t>(bulkSize), file));
    ended = length < bulkSize;
    if (!ended)
    {
        // Finish the line that crosses the mark, so a block holds whole lines.
        int c = 0;
        while (block[length - 1] != '\n' && (c = getc_unlocked(file)) != EOF)
        {
            if (length >= blockTextLimit)
            {
                const int line = CountLinesBefore(GetBlockCount() - 1, blockLengths.empty() ? 0 : blockLengths.back())
                               + static_cast<int>(std::count(block, block + length, '\n')) + 1;
                drop();
                Fail(juce::String("Line ") + juce::String(line) + " is too long");
                return 0;
            }
            if (static_cast<size_t>(length) + 1 >= capacity)
            {
                // Small blocks take a long line as the default size does: the
                // block grows (out of the region into memory of its own).
                const size_t grown = std::min(std::max(capacity * 2, static_cast<size_t>(4096)),
                                              static_cast<size_t>(blockTextLimit) + 1);
                char* bigger = static_cast<char*>(inRegion ? std::malloc(grown) : std::realloc(block, grown));
                if (bigger == nullptr) { drop(); Fail("Out of memory"); return 0; }
                if (inRegion) std::memcpy(bigger, block, static_cast<size_t>(length));
                block = bigger;
                capacity = grown;
                inRegion = false;
            }
            block[length++] = static_cast<char>(c);
        }
        if (c == EOF) ended = true;
        else
        {
            c = getc_unlocked(file);
            if (c == EOF) ended = true; else ungetc(c, file);
        }
    }
    if (std::ferror(file)) { drop(); Fail("Read error"); return 0; }

    // A NUL byte would end the block's lines early and silently drop the text
    // behind it: refuse the file and say where.
    if (const char* nul = static_cast<const char*>(std::memchr(block, 0, static_cast<size_t>(length))))
    {
        const int line = CountLinesBefore(GetBlockCount() - 1, blockLengths.empty() ? 0 : blockLengths.back())
                       + static_cast<int>(std::count(static_cast<const char*>(block), nul, '\n')) + 1;
        drop();
        Fail(juce::String("Line ") + juce::String(line) + " holds a NUL byte");
        return 0;
    }
    char* closed = block;
    if (inRegion)
    {
        regionCursor += length + 1;
        regionLeft -= static_cast<size_t>(length) + 1;
    }
    else if ((closed = static_cast<char*>(std::realloc(block, static_cast<size_t>(length) + 1))) == nullptr)
    {
        std::free(block);
        Fail("Out of memory");
        return 0;
    }
    closed[length] = 0;
    totalSize += length;
    if (!AppendClosedBlock(closed, length, inRegion)) { Fail(AppendFailure()); return 0; }
    return 1;
}

int LineListCls::LoadFromFile(FILE* file)
{
    if (file == nullptr) return -1;
    loadError = {};
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) ReserveTextRegion(st.st_size);
    flockfile(file);
    const int64_t before = totalSize;
    bool ended = false;
    int ok = 1;
    while (ok != 0 && !ended)
        ok = LoadBlockFromFile(file, ended);
    funlockfile(file);
    std::fclose(file);
    TrimTextRegion();
    if (ok == 0) return 0;
    const int64_t loaded = totalSize - before;
    totalSize = loaded;
    return static_cast<int>(std::min<int64_t>(loaded, INT32_MAX));
}

int LineListCls::LoadFromPath(const juce::String& path)
{
    SetFileName(reinterpret_cast<const wchar_t*>(path.toUTF32().getAddress()));
    return LoadFromFile(OpenFileForMode(path.toRawUTF8(), "rb"));
}

int LineListCls::LoadFromWidePath(const wchar_t* path)
{
    SetFileName(path);
    return LoadFromFile(OpenWideFile(path, "rb"));
}

int LineListCls::LoadFromMemory(const void* data, int64_t size, const wchar_t* name)
{
    Clear();
    if (data == nullptr || size <= 0) return 0;
    const char* bytes = static_cast<const char*>(data);
    // A NUL ends the text only when nothing but NULs follows it (a C string's
    // terminator); text behind a NUL would otherwise vanish without a word.
    int64_t end = size;
    if (const char* nul = static_cast<const char*>(std::memchr(bytes, 0, static_cast<size_t>(size))))
    {
        end = nul - bytes;
        for (int64_t i = end; i < size; ++i)
            if (bytes[i] != 0)
            {
                const int line = static_cast<int>(std::count(bytes, nul, '\n')) + 1;
                Fail(juce::String("Line ") + juce::String(line) + " holds a NUL byte");
                return 0;
            }
    }
    ReserveTextRegion(end);
    int64_t pos = 0;
    while (pos < end || (pos == 0 && end == 0))
    {
        int64_t take = std::min<int64_t>(bulkSize, end - pos);
        if (take == bulkSize && bytes[pos + take - 1] != '\n')
        {
            // Carry on to the end of the line that crosses the mark.
            const char* lf = static_cast<const char*>(
                std::memchr(bytes + pos + take, '\n', static_cast<size_t>(end - pos - take)));
            take = lf != nullptr ? (lf - (bytes + pos)) + 1 : end - pos;
        }
        if (take > blockTextLimit)
        {
            const int line = static_cast<int>(std::count(bytes, bytes + pos + bulkSize, '\n')) + 1;
            Fail(juce::String("Line ") + juce::String(line) + " is too long");
            return 0;
        }
        const bool inRegion = regionLeft >= static_cast<size_t>(take) + 1;
        char* block = inRegion ? regionCursor : static_cast<char*>(std::malloc(static_cast<size_t>(take) + 1));
        if (block == nullptr) { Fail("Out of memory"); return 0; }
        std::memcpy(block, bytes + pos, static_cast<size_t>(take));
        block[take] = 0;
        if (inRegion) { regionCursor += take + 1; regionLeft -= static_cast<size_t>(take) + 1; }
        if (!AppendClosedBlock(block, static_cast<int>(take), inRegion)) { Fail(AppendFailure()); return 0; }
        pos += take;
        if (end == 0) break;
    }
    TrimTextRegion();
    if (name != nullptr) SetFileName(name);
    totalSize = end;
    return static_cast<int>(std::min<int64_t>(end, INT32_MAX));
}

bool LineListCls::CloseOpenBlock()
{
    if (openBlock != nullptr && openFill == 0)
    {
        // An empty open block holds no line; appending it would only add an
        // empty block for readers of the blocks to walk over.
        std::free(openBlock);
        openBlock = nullptr;
        openCapacity = 0;
    }
    if (openBlock != nullptr)
    {
        char* shrunk = static_cast<char*>(std::realloc(openBlock, static_cast<size_t>(openFill) + 1));
        if (shrunk == nullptr) return false;
        shrunk[openFill] = 0;
        openBlock = nullptr;
        const int fill = openFill;
        openFill = 0;
        openCapacity = 0;
        if (!AppendClosedBlock(shrunk, fill)) return false;
    }
    return true;
}

// Doubling from a page: a program of a few lines costs a few kilobytes, a
// long one copies each byte about once more than it would in a buffer of
// full size.
bool LineListCls::GrowOpenBlock(int need)
{
    if (need <= openCapacity) return true;
    const int capacity = std::max(need, std::min(openLimit, std::max(4096, openCapacity * 2)));
    char* grown = static_cast<char*>(std::realloc(openBlock, static_cast<size_t>(capacity)));
    if (grown == nullptr) return false;
    openBlock = grown;
    openCapacity = capacity;
    return true;
}

int LineListCls::AddLine(int length, const char* bytes)
{
    loadError = {};
    if (length < 0 || (length > 0 && bytes == nullptr)) return 0;
    if (length > blockTextLimit)
    {
        loadError = "Line is too long";
        return 0;
    }
    if (length > 0 && std::memchr(bytes, 0, static_cast<size_t>(length)) != nullptr)
    {
        loadError = "Line holds a NUL byte";
        return 0;
    }
    // The line, its line feed and the block's final zero must all fit: a long
    // line never lands past the end of a partly filled block.
    if (openFill > 0 && openFill + length + 2 > openLimit)
        if (!CloseOpenBlock()) { Fail(AppendFailure()); return 0; }
    if (openFill == 0) openLimit = std::max(allocSize, length + 2);
    if (!GrowOpenBlock(openFill + length + 2)) { Fail("Out of memory"); return 0; }
    if (length > 0) std::memcpy(openBlock + openFill, bytes, static_cast<size_t>(length));
    openBlock[openFill + length] = '\n';
    openFill += length + 1;
    if (openFill > bulkSize - 1)
        if (!CloseOpenBlock()) { Fail(AppendFailure()); return 0; }
    totalSize += length + 1;
    return length + 1;
}

int LineListCls::AddLineString(const juce::String& text, int codePage)
{
    // The whole text, however long: a cut line would run differently from what
    // was asked for.
    const size_t room = text.getNumBytesAsUTF8() * 2 + 16;
    std::vector<char> buffer(room);
    const int n = InterpText::StringToBytes(text, buffer.data(), static_cast<int>(room), codePage);
    return AddLine(n, buffer.data());
}

int LineListCls::AddLineWide(const wchar_t* text, int codePage)
{
    if (text == nullptr) return AddLine(0, "");
    const size_t room = std::wcslen(text) * 6 + 16;
    std::vector<char> buffer(room);
    const int n = InterpText::WideToBytes(text, buffer.data(), static_cast<int>(room), codePage);
    return AddLine(n, buffer.data());
}

int LineListCls::AddFormattedLine(const char* format, ...)
{
    // A buffer of the caller's own stack: the motion-engine and importer
    // threads format lines at the same time.
    char line[511];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0) return 0;
    if (n >= static_cast<int>(sizeof(line)))
    {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        va_start(args, format);
        std::vsnprintf(big.data(), big.size(), format, args);
        va_end(args);
        return AddLine(n, big.data());
    }
    return AddLine(n, line);
}

// The index of `lines` records in one allocation sized to them: a short
// program costs a few records, not a page of 32,768.
bool LineListCls::ReserveRecords(int lines)
{
    if (lines <= 0) return true;
    recordRegion.data = BigBuffer::Allocate(sizeof(LineRecord) * static_cast<size_t>(lines), recordRegion.reserved);
    if (recordRegion.data == nullptr) return false;
    recordRegionPages = (lines + recordsPerPage - 1) / recordsPerPage;
    recordRegionRecords = lines;
    return true;
}

LineRecord* LineListCls::NewRecord()
{
    const int n = lineCount.load(std::memory_order_relaxed);
    const int page = n / recordsPerPage;
    // The region's last page is only as long as the region: a record past it
    // has no room there.
    if (page < recordRegionPages && n >= recordRegionRecords) return nullptr;
    if (page >= static_cast<int>(recordPages.size()))
    {
        auto* p = page < recordRegionPages
            ? reinterpret_cast<LineRecord*>(recordRegion.data) + static_cast<size_t>(page) * recordsPerPage
            : static_cast<LineRecord*>(std::malloc(sizeof(LineRecord) * recordsPerPage));
        if (p == nullptr) return nullptr;
        try { recordPages.push_back(p); }
        catch (const std::bad_alloc&) { if (page >= recordRegionPages) std::free(p); return nullptr; }
    }
    lineCount.store(n + 1, std::memory_order_release);
    return recordPages[static_cast<size_t>(page)] + (n % recordsPerPage);
}

LineVertexRange* LineListCls::NewRange(int firstVertex, int vertexCount)
{
    if (rangeBlockFill == rangeBlockSize)
    {
        // A preview hangs about one range on every line: the first block
        // takes that many, so a large program wastes no block tail. It is a
        // big buffer, taken whole at once rather than page by page as ranges
        // come.
        int size = rangeBlocks.empty() ? std::max(firstRangeBlock, GetLineCount())
                                       : std::min(2 * rangeBlockSize, largestRangeBlock);
        Region block{ nullptr, 0 };
        block.data = BigBuffer::Allocate(sizeof(LineVertexRange) * static_cast<size_t>(size), block.reserved);
        if (block.data == nullptr && size > firstRangeBlock)
        {
            size = firstRangeBlock;
            block.data = BigBuffer::Allocate(sizeof(LineVertexRange) * static_cast<size_t>(size), block.reserved);
        }
        if (block.data == nullptr) return nullptr;
        try { rangeBlocks.push_back(block); }
        catch (const std::bad_alloc&) { BigBuffer::Release(block.data, block.reserved); return nullptr; }
        rangeBlockSize = size;
        rangeBlockFill = 0;
        rangeBytes += sizeof(LineVertexRange) * static_cast<size_t>(size);
    }
    auto* slot = reinterpret_cast<LineVertexRange*>(rangeBlocks.back().data) + rangeBlockFill++;
    return new (slot) LineVertexRange{ firstVertex, vertexCount, nullptr };
}

void LineListCls::FreeRanges()
{
    for (const Region& block : rangeBlocks) BigBuffer::Release(block.data, block.reserved);
    rangeBlocks.clear();
    rangeBlockSize = 0;
    rangeBlockFill = 0;
    rangeBytes = 0;
}

void LineListCls::FreeRecords()
{
    // The records go with their pages and the ranges with their blocks: no
    // walk over a million lines to free node after node.
    FreeRanges();
    for (size_t k = static_cast<size_t>(recordRegionPages); k < recordPages.size(); ++k) std::free(recordPages[k]);
    recordPages.clear();
    BigBuffer::Release(recordRegion.data, recordRegion.reserved);
    recordRegion = Region{ nullptr, 0 };
    recordRegionPages = 0;
    recordRegionRecords = 0;
    lineCount = 0;
    indexedBlocks = 0;
}

bool LineListCls::IndexBlock(int k, juce::Thread* thread, bool& stopped)
{
    const char* b = blocks[static_cast<size_t>(k)];
    const int len = blockLengths[static_cast<size_t>(k)];
    int start = 0;
    while (start < len)
    {
        if (thread != nullptr && (lineCount & 4095) == 0 && thread->threadShouldExit()) { stopped = true; return true; }
        LineRecord* r = NewRecord();
        if (r == nullptr) return false;
        const char* lf = static_cast<const char*>(std::memchr(b + start, '\n', static_cast<size_t>(len - start)));
        const int end = lf != nullptr ? static_cast<int>(lf - b) : len;
        int length = end - start;
        if (lf != nullptr && length > 0 && b[end - 1] == '\r') --length;
        *r = LineRecord{ k, start, length, nullptr };
        start = end + 1;
    }
    return true;
}

int LineListCls::CountIndexedLines() const
{
    int64_t lines = 0;
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        const char* b = blocks[static_cast<size_t>(k)];
        const int len = blockLengths[static_cast<size_t>(k)];
        // memchr, not a loop over every byte: a program of megabytes has
        // lines of tens of bytes.
        for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(b + len - p)))) != nullptr; ++p)
            ++lines;
        if (len > 0 && b[len - 1] != '\n') ++lines;
    }
    return static_cast<int>(std::min<int64_t>(lines, INT32_MAX));
}

void LineListCls::DetachRanges()
{
    if (rangeBlocks.empty()) return;
    const int lines = lineCount.load(std::memory_order_relaxed);
    for (int i = 0; i < lines; ++i)
        recordPages[static_cast<size_t>(i / recordsPerPage)][i % recordsPerPage].attachment = nullptr;
    FreeRanges();
}

int LineListCls::BuildIndex()
{
    const juce::ScopedWriteLock sl(lock);
    if (openBlock != nullptr && !CloseOpenBlock()) { Fail(AppendFailure()); return 0; }
    if (indexedBlocks == GetBlockCount())
    {
        // Nothing was added since the last build (the program window indexes
        // a file it opens, the preview builder once more before it runs): the
        // lines are where they were, only the builder's ranges go.
        DetachRanges();
        return lineCount;
    }
    FreeRecords();
    indexedBlocks = -1;
    // One allocation for the whole index (pages of their own if that fails).
    ReserveRecords(CountIndexedLines());
    juce::Thread* thread = juce::Thread::getCurrentThread();
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        if (thread != nullptr && thread->threadShouldExit()) return -lineCount;
        bool stopped = false;
        if (!IndexBlock(k, thread, stopped)) { Fail("Out of memory"); return 0; }
        if (stopped) return -lineCount;
    }
    BigBuffer::TrimTail(recordRegion.data, recordRegion.reserved, sizeof(LineRecord) * static_cast<size_t>(lineCount));
    indexedBlocks = GetBlockCount();
    return lineCount;
}

juce::String LineListCls::GetText(int blockLimit, int codePage) const
{
    const juce::ScopedReadLock sl(lock);
    juce::String text;
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        if (k >= blockLimit)
        {
            text << "ERROR: MEMORY LIMIT";
            break;
        }
        text << InterpText::BytesToString(blocks[static_cast<size_t>(k)], blockLengths[static_cast<size_t>(k)], codePage);
    }
    return text;
}

bool LineListCls::WriteBlocks(FILE* file) const
{
    const juce::ScopedReadLock sl(lock);
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        const size_t n = static_cast<size_t>(blockLengths[static_cast<size_t>(k)]);
        if (std::fwrite(blocks[static_cast<size_t>(k)], 1, n, file) != n) return false;
    }
    return true;
}

int LineListCls::WriteToFile(FILE* file) const
{
    if (file == nullptr) return -1;
    bool ok = WriteBlocks(file);
    if (std::fclose(file) != 0) ok = false;
    return ok ? 0 : -1;
}

int LineListCls::SaveToFile(const wchar_t* path) const
{
    // The old file stays until the whole new text is on disk: a full disk or
    // a crash never leaves the user's program cut short.
    AtomicFileWriter out(path);
    if (out.Stream() == nullptr) return -1;
    const bool written = WriteBlocks(out.Stream());
    return out.Commit() && written ? 0 : -1;
}

void LineListCls::CopyFrom(const LineListCls& other)
{
    if (&other == this) return;
    const juce::ScopedWriteLock sl(lock);
    const juce::ScopedReadLock sr(other.lock);
    Clear();
    auto dup = [](const char* src, size_t n, size_t capacity) {
        char* p = static_cast<char*>(std::calloc(1, capacity));
        if (p != nullptr && n > 0) std::memcpy(p, src, n);
        return p;
    };
    for (int k = 0; k < other.GetBlockCount(); ++k)
    {
        const int n = other.blockLengths[static_cast<size_t>(k)];
        char* p = dup(other.blocks[static_cast<size_t>(k)], static_cast<size_t>(n), static_cast<size_t>(n) + 1);
        if (p == nullptr || !AppendClosedBlock(p, n)) { Fail(p == nullptr ? juce::String("Out of memory") : AppendFailure()); return; }
    }
    if (other.openBlock != nullptr)
    {
        openBlock = dup(other.openBlock, static_cast<size_t>(other.openFill), static_cast<size_t>(other.openCapacity));
        if (openBlock == nullptr) { Fail("Out of memory"); return; }
        openFill = other.openFill;
        openCapacity = other.openCapacity;
        openLimit = other.openLimit;
    }
    ReserveRecords(other.lineCount);
    for (int i = 0; i < other.lineCount; ++i)
    {
        LineRecord* r = NewRecord();
        if (r == nullptr) { Fail("Out of memory"); return; }
        *r = *other.GetLine(i);
        r->attachment = nullptr;
    }
    indexedBlocks = other.indexedBlocks;
    std::memcpy(fileName, other.fileName, sizeof(fileName));
    totalSize = other.totalSize;
}

void LineListCls::Clear()
{
    const juce::ScopedWriteLock sl(lock);
    FreeRecords();
    for (size_t k = 0; k < blocks.size(); ++k)
        if (!blockInRegion[k]) std::free(blocks[k]);
    blocks.clear();
    blockLengths.clear();
    blockInRegion.clear();
    for (const Region& r : textRegions) BigBuffer::Release(r.data, r.reserved);
    textRegions.clear();
    regionCursor = nullptr;
    regionLeft = 0;
    std::free(openBlock);
    openBlock = nullptr;
    openFill = 0;
    openCapacity = 0;
    openLimit = 0;
    fileName[0] = 0;
    totalSize = 0;
    loadError = {};
}
}
