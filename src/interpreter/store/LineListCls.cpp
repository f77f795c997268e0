#include "interpreter/store/LineListCls.h"
#include "interpreter/text/AtomicFileWriter.h"
#include "interpreter/store/BigBuffer.h"
#include "core/PageWarmer.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/text/WideFile.h"
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Interpreter
{
namespace
{
#if defined(__SSE2__)
/// Bit i set where p[i] is a line feed, for the 32 bytes at p.
inline unsigned LineFeedMask(const char* p)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf)))
         | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf))) << 16;
}

/// For the pre-scan, the bytes that could make a line other than plain: a
/// control byte other than the line feed (a tab too, rare enough to judge its
/// lines one by one), a byte above 0x7D, "O", "o" or "%". Folded in 16 bytes
/// at a time; Any tells whether one was met.
struct SpecialBytes
{
    __m128i printable = _mm_set1_epi8(-1);   // all ones while every byte was one allowed
    __m128i letters = _mm_setzero_si128();

    void Add(const char* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // 0x20..0x7D: the byte minus 0x20, moved by 0x80, is below 0x5E - 0x80.
        const __m128i inside = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x60)), _mm_set1_epi8(0x5E - 0x80));
        printable = _mm_and_si128(printable, _mm_or_si128(inside, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        letters = _mm_or_si128(letters, _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('o')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('%'))));
    }
    bool Any() const
    {
        return _mm_movemask_epi8(_mm_andnot_si128(letters, printable)) != 0xFFFF;
    }
};
#endif

inline bool IsSpecial(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\n') || u > 0x7D || u == 'O' || u == 'o' || u == '%';
}

// A record's place packed as the compiler packs its bit-fields, from the
// lowest bit up (the x86-64 ABI's order), and written whole: set field by
// field, the record is first read back from the fresh memory it goes to.
inline void WriteRecord(LineRecord* out, uint64_t blockBits, int offset, int length)
{
    static_assert(LineRecord::blockLimit == 1 << 23 && LineRecord::offsetLimit == 1 << 19, "fields of 24, 20 and 20 bits");
    const uint64_t place = blockBits | static_cast<uint64_t>(offset) << 24 | static_cast<uint64_t>(length) << 44;
    std::memcpy(static_cast<void*>(out), &place, sizeof place);
    out->attachment = nullptr;
}

int64_t CountLineFeeds(const char* b, size_t length)
{
    int64_t lines = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 32 <= length; i += 32) lines += __builtin_popcount(LineFeedMask(b + i));
#endif
    for (; i < length; ++i) lines += b[i] == '\n';
    return lines;
}
}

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
    // The text is now that file's.
    if (fileName[0] != 0) unsaved.store(false, std::memory_order_release);
}

juce::String LineListCls::GetLineText(int i, int codePage) const
{
    const LineRecord* r = GetLine(i);
    if (r == nullptr) return {};
    return InterpText::BytesToString(blocks[static_cast<size_t>(r->block)] + r->offset, r->length, codePage);
}

const char* LineListCls::GetBlock(int k, int& length) const
{
    length = 0;
    if (k < 0 || k >= GetBlockCount()) return nullptr;
    length = blockLengths[static_cast<size_t>(k)];
    return blocks[static_cast<size_t>(k)];
}

int LineListCls::CountPlainLines(int first, int most, int limit, bool& worded) const
{
    const int lines = std::min<int64_t>(static_cast<int64_t>(first) + most, GetLineCount());
    int i = std::max(first, 0);
    int cached = -1;
    const char* block = nullptr;
    int blockLength = 0;
    int plainEnd = -1;   // the end of the cached block's lines when all are plain
    while (i < lines)
    {
        // The records of one page in a row.
        const LineRecord* page = recordPages[static_cast<size_t>(i / recordsPerPage)];
        const int pageEnd = std::min(lines, (i / recordsPerPage + 1) * recordsPerPage);
        for (; i < pageEnd; ++i)
        {
            const LineRecord& r = page[i % recordsPerPage];
            const int k = r.block;
            if (k != cached)
            {
                if (k < 0 || k >= GetBlockCount()) return i - first;
                cached = k;
                block = blocks[static_cast<size_t>(k)];
                blockLength = blockLengths[static_cast<size_t>(k)];
                // A block whose every byte may stand in a plain line and
                // whose lines are all short enough holds only plain lines.
                plainEnd = -1;
                if (static_cast<size_t>(k) < blockScans.size())
                {
                    const BlockScan& scan = blockScans[static_cast<size_t>(k)];
                    if (!scan.special && scan.longest <= limit && scan.firstLine <= i && i < scan.endLine)
                        plainEnd = scan.endLine;
                }
            }
            // The rest of such a block at once, once a worded line has been
            // seen (blank lines alone would leave `worded` as it is).
            if (worded && plainEnd > i)
            {
                i = std::min(plainEnd, lines);
                break;
            }
            const int offset = r.offset, length = r.length;
            if (block == nullptr || offset < 0 || length < 0 || offset + length > blockLength) return i - first;
            const char* p = block + offset;
            const int end = std::min(length, limit);
            int j = 0;
            while (j < end && (p[j] == ' ' || p[j] == '\t')) ++j;
            if (j == end)
            {
                if (length > end) return i - first;   // blank as far as looked at, but cut
                continue;
            }
            const char c = p[j];
            if (c <= ' ' || c > 0x7D || c == 'O' || c == 'o' || c == '%') return i - first;
            worded = true;
        }
    }
    return i - first;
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
    StopWarming();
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
int LineListCls::LoadBlockFromFile(FILE* file, bool& ended, int64_t textBytes)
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
    IndexLoadedBlock(textBytes);
    return 1;
}

int LineListCls::LoadFromFile(FILE* file)
{
    if (file == nullptr) return -1;
    loadError = {};
    struct stat st {};
    int64_t textBytes = 0;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) textBytes = st.st_size;
    ReserveTextRegion(textBytes);
    StartLoadIndex();
    flockfile(file);
    const int64_t before = totalSize;
    bool ended = false;
    int ok = 1;
    for (bool first = true; ok != 0 && !ended; first = false)
    {
        ok = LoadBlockFromFile(file, ended, textBytes);
        if (ok != 0 && !ended) WarmLoad(first, textBytes);
    }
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
    StartLoadIndex();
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
        IndexLoadedBlock(end);
        pos += take;
        if (pos < end) WarmLoad(pos == take, end);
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
    return lines <= 0 || AddRecordRoom(lines);
}

// Room for `records` more records, in a region of their own. Pages are whole
// but in a region of less than one page; such a short page grows by moving
// to a larger region, which only records no reader can see yet may do.
bool LineListCls::AddRecordRoom(int64_t records)
{
    const int partial = recordRoom % recordsPerPage;
    if (partial != 0
        && (lineCount.load(std::memory_order_relaxed) > recordRoom - partial || recordRegions.empty()
            || recordRegions.back().first != recordRoom - partial))
        return false;
    const int first = recordRoom - partial;
    int64_t count = records + partial;
    if (count >= recordsPerPage) count = (count + recordsPerPage - 1) / recordsPerPage * recordsPerPage;
    count = std::min<int64_t>(count, INT_MAX - static_cast<int64_t>(first));
    if (count <= partial) return false;
    RecordRegion region{ nullptr, 0, first };
    region.data = BigBuffer::Allocate(sizeof(LineRecord) * static_cast<size_t>(count), region.reserved);
    if (region.data == nullptr) return false;
    const size_t pages = static_cast<size_t>((count + recordsPerPage - 1) / recordsPerPage);
    try
    {
        recordRegions.reserve(recordRegions.size() + 1);
        recordPages.reserve(recordPages.size() + pages);
    }
    catch (const std::bad_alloc&)
    {
        BigBuffer::Release(region.data, region.reserved);
        return false;
    }
    auto* base = reinterpret_cast<LineRecord*>(region.data);
    if (partial != 0)
    {
        std::memcpy(static_cast<void*>(base), recordPages.back(), sizeof(LineRecord) * static_cast<size_t>(partial));
        BigBuffer::Release(recordRegions.back().data, recordRegions.back().reserved);
        recordRegions.pop_back();
        recordPages.pop_back();
    }
    recordRegions.push_back(region);
    for (size_t p = 0; p < pages; ++p) recordPages.push_back(base + p * recordsPerPage);
    recordRoom = static_cast<int>(first + count);
    return true;
}

LineRecord* LineListCls::NewRecord()
{
    const int n = lineCount.load(std::memory_order_relaxed);
    if (n == recordRoom && !AddRecordRoom(recordsPerPage)) return nullptr;
    lineCount.store(n + 1, std::memory_order_release);
    return recordPages[static_cast<size_t>(n / recordsPerPage)] + (n % recordsPerPage);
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
    StopWarming();
    // The records go with their regions and the ranges with their blocks: no
    // walk over a million lines to free node after node.
    FreeRanges();
    recordPages.clear();
    for (const RecordRegion& r : recordRegions) BigBuffer::Release(r.data, r.reserved);
    recordRegions.clear();
    recordRoom = 0;
    lineCount = 0;
    indexedBlocks = 0;
    loadIndexBlocks = -1;
    loadIndexLines = 0;
}

// Writes the records of block k's lines from record `count` on and advances
// `count`; false when no memory is left for them. The line feeds are found
// 32 bytes at a time: a program of megabytes has lines of tens of bytes.
bool LineListCls::IndexBlock(int k, int& count)
{
    const char* b = blocks[static_cast<size_t>(k)];
    const int len = blockLengths[static_cast<size_t>(k)];
    const uint64_t blockBits = static_cast<uint64_t>(k) & 0xffffff;
    const int firstLine = count;
    int n = count;
    int start = 0;
    int longest = 0;
    bool special = false;
    LineRecord* out = nullptr;
    LineRecord* end = nullptr;
    auto add = [&](int length, int next) {
        if (out == end)
        {
            if (n == recordRoom && !AddRecordRoom(std::max(recordsPerPage, n / 4))) return false;
            const int page = n / recordsPerPage;
            out = recordPages[static_cast<size_t>(page)] + n % recordsPerPage;
            end = out + (std::min<int64_t>(static_cast<int64_t>(page + 1) * recordsPerPage, recordRoom) - n);
        }
        WriteRecord(out++, blockBits, start, length);
        longest = std::max(longest, length);
        ++n;
        start = next;
        return true;
    };
    // A carriage return before the line feed is no part of the line.
    auto line = [&](int lf) {
        const int length = lf - start;
        return add(length > 0 && b[lf - 1] == '\r' ? length - 1 : length, lf + 1);
    };
    int i = 0;
    bool ok = true;
#if defined(__SSE2__)
    SpecialBytes bytes;
    for (; ok && i + 32 <= len; i += 32)
    {
        bytes.Add(b + i);
        bytes.Add(b + i + 16);
        for (unsigned mask = LineFeedMask(b + i); ok && mask != 0; mask &= mask - 1)
            ok = line(i + __builtin_ctz(mask));
    }
    special = bytes.Any();
#endif
    for (; ok && i < len; ++i)
    {
        special = special || IsSpecial(b[i]);
        if (b[i] == '\n') ok = line(i);
    }
    if (ok && start < len) ok = add(len - start, len);   // the last line, without a line feed
    count = n;
    if (ok)
    {
        try
        {
            if (blockScans.size() <= static_cast<size_t>(k)) blockScans.resize(static_cast<size_t>(k) + 1, BlockScan{ 0, 0, 0, true });
            blockScans[static_cast<size_t>(k)] = BlockScan{ firstLine, n, longest, special };
        }
        catch (const std::bad_alloc&)
        {
            // Without an entry the block's lines are judged one by one.
        }
    }
    return ok;
}

int LineListCls::CountIndexedLines() const
{
    int64_t lines = 0;
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        const char* b = blocks[static_cast<size_t>(k)];
        const int len = blockLengths[static_cast<size_t>(k)];
        lines += CountLineFeeds(b, static_cast<size_t>(len));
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

void LineListCls::StartLoadIndex()
{
    if (!blocks.empty() || openBlock != nullptr) return;
    {
        const juce::ScopedWriteLock sl(lock);
        FreeRecords();
    }
    loadIndexBlocks = 0;
}

// Indexes the block a load has just appended. `textBytes`: what the whole
// load is expected to bring (0 when unknown).
void LineListCls::IndexLoadedBlock(int64_t textBytes)
{
    const int k = GetBlockCount() - 1;
    if (loadIndexBlocks < 0) return;
    if (loadIndexBlocks != k) { FreeRecords(); return; }
    if (recordRoom == 0)
    {
        // The first block tells how long the lines are: room for as many as
        // the whole text holds at that rate and a little more, so that a
        // program of like lines takes one region.
        const int len = blockLengths[static_cast<size_t>(k)];
        const int64_t lines = CountLineFeeds(blocks[static_cast<size_t>(k)], static_cast<size_t>(len)) + 1;
        const int64_t expected = textBytes > len && len > 0 ? lines * textBytes / len : lines;
        loadIndexExpected = expected;
        AddRecordRoom(expected + expected / 16 + 16);
    }
    int count = loadIndexLines;
    if (!IndexBlock(k, count))
    {
        // BuildIndex counts the lines first and tries again.
        FreeRecords();
        return;
    }
    loadIndexLines = count;
    loadIndexBlocks = k + 1;
}

// A large load starts the warmer once its first block has sized the index,
// and tells it after every block how far it has come. The text is warmed
// ahead as far as it goes; the index, sized by an estimate that may be far
// too large, only `indexLead` bytes ahead of the loader.
void LineListCls::WarmLoad(bool first, int64_t textBytes)
{
    static constexpr size_t indexLead = size_t(8) << 20;
    if (regionCursor == nullptr || textRegions.empty()) return;
    const Region& text = textRegions.back();
    const size_t textDone = static_cast<size_t>(regionCursor - text.data);
    char* records = nullptr;
    size_t recordBytes = 0, recordsDone = 0;
    if (loadIndexBlocks > 0 && !recordRegions.empty() && recordRegions.front().reserved != 0)
    {
        // As far as the lines the first block foretold, not the margin
        // behind them: what the load does not reach is given back unused.
        const RecordRegion& r = recordRegions.front();
        records = r.data;
        recordBytes = std::min(r.reserved, sizeof(LineRecord) * static_cast<size_t>(loadIndexExpected)) / PageWarmer::stepBytes
                    * PageWarmer::stepBytes;
        recordsDone = std::min(recordBytes, sizeof(LineRecord) * static_cast<size_t>(loadIndexLines));
    }
    if (first)
    {
        const size_t textSize = std::min(textDone + regionLeft, static_cast<size_t>(std::max<int64_t>(textBytes, 0)));
        // Nothing past the huge page the loader is in: no thread for that.
        const auto beyond = [](size_t done, size_t size) {
            return size > (done + PageWarmer::stepBytes - 1) / PageWarmer::stepBytes * PageWarmer::stepBytes;
        };
        if (!beyond(textDone, textSize) && !beyond(recordsDone, recordBytes)) return;
        if (warmer == nullptr) warmer.reset(new (std::nothrow) PageWarmer);
        if (warmer == nullptr || warmer->IsRunning() || !warmer->Start()) return;
        warmer->Request(text.data, textSize, textDone, 0);
        warmer->Request(records, recordBytes, recordsDone, indexLead);
    }
    else if (warmer != nullptr && warmer->IsRunning())
    {
        warmer->Reached(regionCursor);
        if (records != nullptr) warmer->Reached(records + recordsDone);
    }
}

void LineListCls::StopWarming()
{
    if (warmer != nullptr) warmer->Stop();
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
    juce::Thread* thread = juce::Thread::getCurrentThread();
    if (loadIndexBlocks == GetBlockCount())
    {
        // The load indexed every block it read, and nothing came after it.
        if (!recordRegions.empty())
        {
            const RecordRegion& r = recordRegions.back();
            BigBuffer::TrimTail(r.data, r.reserved, sizeof(LineRecord) * static_cast<size_t>(loadIndexLines - r.first));
        }
        loadIndexBlocks = -1;
        indexedBlocks = GetBlockCount();
        lineCount.store(loadIndexLines, std::memory_order_release);
        return thread != nullptr && thread->threadShouldExit() ? -loadIndexLines : loadIndexLines;
    }
    FreeRecords();
    indexedBlocks = -1;
    // One allocation for the whole index (pages of their own if that fails).
    ReserveRecords(CountIndexedLines());
    int count = 0;
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        if (thread != nullptr && thread->threadShouldExit()) return -lineCount;
        if (!IndexBlock(k, count)) { Fail("Out of memory"); return 0; }
        lineCount.store(count, std::memory_order_release);
    }
    if (!recordRegions.empty())
    {
        const RecordRegion& r = recordRegions.back();
        BigBuffer::TrimTail(r.data, r.reserved, sizeof(LineRecord) * static_cast<size_t>(count - r.first));
    }
    indexedBlocks = GetBlockCount();
    return lineCount;
}

juce::String LineListCls::GetText(int blockLimit, int codePage) const
{
    const juce::ScopedReadLock sl(lock);
    // Joined once at the end: appending block by block measures the whole
    // text again at every append, which made a large program's text cost
    // time in the square of its blocks.
    juce::StringArray parts;
    for (int k = 0; k < GetBlockCount(); ++k)
    {
        if (k >= blockLimit)
        {
            parts.add("ERROR: MEMORY LIMIT");
            break;
        }
        parts.add(InterpText::BytesToString(blocks[static_cast<size_t>(k)], blockLengths[static_cast<size_t>(k)], codePage));
    }
    return parts.joinIntoString({});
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
    unsaved.store(other.unsaved.load());
    unsavedOrigin = other.unsavedOrigin;
    totalSize = other.totalSize;
}

bool LineListCls::SwapContents(LineListCls& other)
{
    if (&other == this) return true;
    if (other.bulkSize != bulkSize) return false;
    const juce::ScopedWriteLock mine(lock);
    const juce::ScopedWriteLock theirs(other.lock);
    StopWarming();
    other.StopWarming();
    blocks.swap(other.blocks);
    blockLengths.swap(other.blockLengths);
    const int lines = lineCount.load(std::memory_order_acquire);
    lineCount.store(other.lineCount.load(std::memory_order_acquire), std::memory_order_release);
    other.lineCount.store(lines, std::memory_order_release);
    std::swap(indexedBlocks, other.indexedBlocks);
    recordPages.swap(other.recordPages);
    textRegions.swap(other.textRegions);
    blockInRegion.swap(other.blockInRegion);
    blockScans.swap(other.blockScans);
    std::swap(regionCursor, other.regionCursor);
    std::swap(regionLeft, other.regionLeft);
    recordRegions.swap(other.recordRegions);
    std::swap(recordRoom, other.recordRoom);
    std::swap(loadIndexBlocks, other.loadIndexBlocks);
    std::swap(loadIndexLines, other.loadIndexLines);
    std::swap(loadIndexExpected, other.loadIndexExpected);
    std::swap(openBlock, other.openBlock);
    std::swap(openFill, other.openFill);
    std::swap(openCapacity, other.openCapacity);
    std::swap(openLimit, other.openLimit);
    rangeBlocks.swap(other.rangeBlocks);
    std::swap(rangeBlockSize, other.rangeBlockSize);
    std::swap(rangeBlockFill, other.rangeBlockFill);
    std::swap(rangeBytes, other.rangeBytes);
    std::swap(fileName, other.fileName);
    const bool wasUnsaved = unsaved.load(std::memory_order_acquire);
    unsaved.store(other.unsaved.load(std::memory_order_acquire), std::memory_order_release);
    other.unsaved.store(wasUnsaved, std::memory_order_release);
    std::swap(unsavedOrigin, other.unsavedOrigin);
    std::swap(totalSize, other.totalSize);
    std::swap(loadError, other.loadError);
    return true;
}

void LineListCls::Clear()
{
    const juce::ScopedWriteLock sl(lock);
    StopWarming();
    FreeRecords();
    for (size_t k = 0; k < blocks.size(); ++k)
        if (!blockInRegion[k]) std::free(blocks[k]);
    blocks.clear();
    blockLengths.clear();
    blockInRegion.clear();
    blockScans.clear();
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
    unsaved.store(false, std::memory_order_release);
    unsavedOrigin = {};
    totalSize = 0;
    loadError = {};
}

void LineListCls::MarkUnsaved(const juce::String& origin)
{
    const juce::ScopedWriteLock sl(lock);
    fileName[0] = 0;
    unsavedOrigin = origin;
    unsaved.store(true, std::memory_order_release);
}

juce::String LineListCls::GetUnsavedOrigin() const
{
    const juce::ScopedReadLock sl(lock);
    return unsavedOrigin;
}
}
