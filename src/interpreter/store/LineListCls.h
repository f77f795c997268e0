#pragma once
// The program store: the text of a G-code program (or any line-oriented text
// the interpreter runs) kept as a few large blocks of bytes, plus an index of
// line records so that line i is reached in constant time.
//
// Text is stored exactly as read, never decoded; GetLineText converts on
// demand. Text appended with AddLine becomes visible to readers only after the
// next BuildIndex. A load into an empty store indexes its lines as it reads
// them; they too become visible with the next BuildIndex.
//
// Threads: BuildIndex, Clear and CopyFrom take the write lock; the loads and
// AddLine take it only around appending a finished block; GetText, WriteToFile
// and the input stream take the read lock. GetLine, GetLineText, CopyLine,
// GetLineCount and GetBlock take no lock: a reader on another thread than the
// writer holds GetLock()'s read lock while it walks lines. A load of a large
// file faults in its fresh memory on a thread of its own (PageWarmer), ended
// and joined before the load returns.

#include "interpreter/store/LineRecord.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

class PageWarmer;

namespace Interpreter
{
class LineListCls
{
public:
    // The block size of the program store. A store built with smaller blocks
    // holds the same lines and index; only the cut between blocks differs.
    static constexpr int blockBulkSize = 262144;    // bytes read before looking for a line end
    static constexpr int blockSlack = 512;          // room past the mark for the line that crosses it
    static constexpr int blockAllocSize = blockBulkSize + blockSlack;
    // The longest text one block may hold, and so the longest line any store
    // takes, whatever its block size.
    static constexpr int blockTextLimit = blockAllocSize - 1;
    static_assert(blockAllocSize <= LineRecord::offsetLimit, "a line record holds any offset and length in a block");
    static constexpr int smallestBlockSize = 16;
    static constexpr int recordsPerPage = 32768;
    static constexpr int fileNameSize = 4096;

    /// `blockSize`: the bytes a block is filled with before it closes at the
    /// next line end, between smallestBlockSize and blockBulkSize.
    explicit LineListCls(int blockSize = blockBulkSize);
    ~LineListCls();
    LineListCls(const LineListCls&) = delete;
    LineListCls& operator=(const LineListCls&) = delete;

    juce::ReadWriteLock& GetLock() { return lock; }
    int GetBlockSize() const { return bulkSize; }

    const wchar_t* GetFileName() const { return fileName[0] != 0 ? fileName : nullptr; }
    void SetFileName(const wchar_t* name);
    /// Marks the text as work no file holds (typed in the editor, pasted):
    /// the file name goes, and `origin` (empty: none) remembers the file it
    /// was edited from. Clear ends the mark, as does SetFileName with a name.
    void MarkUnsaved(const juce::String& origin);
    bool IsUnsaved() const { return unsaved.load(std::memory_order_acquire); }
    juce::String GetUnsavedOrigin() const;
    int64_t GetTotalSize() const { return totalSize; }
    int GetLineCount() const { return lineCount.load(std::memory_order_acquire); }
    /// Inline: the interpreter and the preview builder ask for a line record
    /// several times for every line they run.
    LineRecord* GetLine(int i) const
    {
        if (i < 0 || i >= lineCount) return nullptr;
        return recordPages[static_cast<size_t>(i / recordsPerPage)] + (i % recordsPerPage);
    }
    juce::String GetLineText(int i, int codePage = programCodePage) const;
    /// Copies line i and a terminating zero into `buffer` of `size` bytes and
    /// returns the line's full length; a line that does not fit is cut to
    /// size - 1 bytes, so a result >= size tells the caller the line is too long.
    /// -1 and an empty buffer when i is out of range. Inline: the interpreter
    /// copies every line it runs.
    int CopyLine(int i, char* buffer, int size) const
    {
        if (buffer == nullptr || size <= 0) return -1;
        buffer[0] = 0;
        const LineRecord* r = GetLine(i);
        if (r == nullptr) return -1;
        const int n = r->length < size - 1 ? r->length : size - 1;
        CopyBytes(buffer, blocks[static_cast<size_t>(r->block)] + r->offset, n);
        buffer[n] = 0;
        return r->length;
    }
    int GetBlockCount() const { return static_cast<int>(blocks.size()); }
    const char* GetBlock(int k, int& length) const;
    /// How many lines from line `first` on (at most `most`) define nothing
    /// for the interpreter's pre-scan: of their first `limit` bytes, after
    /// blanks and tabs, the first is a byte above ' ' and below 0x7E other
    /// than "O", "o" and "%"; or they are blank and no longer than `limit`.
    /// `worded` becomes true when one of them is not blank. The count ends
    /// at the first other line and at a line whose record does not fit its block.
    int CountPlainLines(int first, int most, int limit, bool& worded) const;

    /// Appends the file's text as blocks and closes the file: the byte count,
    /// 0 on failure (store cleared, GetLoadError tells why), -1 without a file.
    int LoadFromFile(FILE* file);
    int LoadFromPath(const juce::String& path);
    int LoadFromWidePath(const wchar_t* path);
    int LoadFromMemory(const void* data, int64_t size, const wchar_t* name);

    /// Appends the bytes and a line feed: length + 1, or 0 when the line is
    /// refused (too long, or holding a NUL byte; the store keeps its text).
    int AddLine(int length, const char* bytes);
    int AddLineString(const juce::String& text, int codePage = programCodePage);
    int AddLineWide(const wchar_t* text, int codePage = programCodePage);
    int AddFormattedLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// Closes the open block and rebuilds every line record: the line count,
    /// its negation when the calling thread was asked to exit, 0 on failure.
    /// When no text came since the last complete build, the records stay as
    /// they are and only the vertex ranges hung on them are dropped.
    int BuildIndex();

    juce::String GetText(int blockLimit, int codePage = programCodePage) const;
    int WriteToFile(FILE* file) const;
    int SaveToFile(const wchar_t* path) const;
    void CopyFrom(const LineListCls& other);
    /// Exchanges the whole text, index, vertex ranges, file name and unsaved
    /// mark with `other`, which must have the same block size (false, and
    /// nothing exchanged, when it has not). A program is read into a store
    /// of its own and taken over only once it is whole, so one that cannot be
    /// read leaves the loaded program as it was.
    bool SwapContents(LineListCls& other);
    void Clear();

    /// A vertex range for the preview builder to hang on a line record. The
    /// store owns it: ranges are kept in large blocks and freed all together
    /// when the index is rebuilt or the store is cleared. Null when no memory
    /// is left. Called only by the one thread that fills the attachments.
    LineVertexRange* NewRange(int firstVertex, int vertexCount);
    /// The memory the next NewRange calls fill, made now (the first block of
    /// ranges for a new index) so that another thread can fault it in ahead;
    /// `bytes` its size. Null, and nothing made, when no memory is left; null
    /// for a block too small to be mapped. Same thread as NewRange.
    void* ReserveRanges(size_t& bytes);
    /// Bytes held by the blocks of ranges (benchmarks).
    size_t GetRangeMemorySize() const { return rangeBytes; }

    /// Why the last load or append failed (empty after a success).
    const juce::String& GetLoadError() const { return loadError; }

    static constexpr int programCodePage = 1252;

    class InputStream;

private:
    struct Region { char* data; size_t reserved; };
    /// What indexing found in a block for the pre-scan: its lines
    /// [firstLine, endLine), the longest of them, and whether any byte of it
    /// could make one of them other than plain (see CountPlainLines).
    struct BlockScan { int firstLine; int endLine; int longest; bool special; };

    /// memcpy for the few tens of bytes of a program line: overlapping
    /// moves of 16, 8, 4 or single bytes, none outside the n bytes at either
    /// end. (The compiler otherwise inlines a string move here, whose start
    /// costs more than the whole copy of a line.)
    static void CopyBytes(char* to, const char* from, int n)
    {
        if (n >= 16)
        {
            int k = 0;
            for (; k + 16 < n; k += 16) Move<16>(to + k, from + k);
            Move<16>(to + n - 16, from + n - 16);
        }
        else if (n >= 8) { Move<8>(to, from); Move<8>(to + n - 8, from + n - 8); }
        else if (n >= 4) { Move<4>(to, from); Move<4>(to + n - 4, from + n - 4); }
        else if (n > 0) { to[0] = from[0]; to[n / 2] = from[n / 2]; to[n - 1] = from[n - 1]; }
    }
    template <int bytes> static void Move(char* to, const char* from)
    {
        struct Chunk { char b[bytes]; };
        Chunk c;
        std::memcpy(&c, from, bytes);
        std::memcpy(to, &c, bytes);
    }

    bool AppendClosedBlock(char* block, int length, bool inRegion = false);
    /// Why AppendClosedBlock refused a block.
    juce::String AppendFailure() const;
    void ReserveTextRegion(int64_t textBytes);
    void TrimTextRegion();
    int CountIndexedLines() const;
    bool CloseOpenBlock();
    bool IndexBlock(int blockIndex, int& count);
    bool ReserveRecords(int lines);
    bool AddRecordRoom(int64_t records);
    LineRecord* NewRecord();
    void StartLoadIndex();
    void IndexLoadedBlock(int64_t textBytes);
    void WarmLoad(bool first, int64_t textBytes);
    void StopWarming();
    bool GrowOpenBlock(int need);
    void FreeRecords();
    void FreeRanges();
    void DetachRanges();
    void Fail(const juce::String& why);
    int CountLinesBefore(int blockIndex, int offsetInBlock) const;
    bool WriteBlocks(FILE* file) const;
    int LoadBlockFromFile(FILE* file, bool& ended, int64_t textBytes);

    const int bulkSize;
    const int allocSize;   // what a block being read takes before its line runs on past the slack
    mutable juce::ReadWriteLock lock;
    std::vector<char*> blocks;
    std::vector<int> blockLengths;
    // Read without the lock by the pipe's queries and the window while the
    // preview builder indexes a new program.
    std::atomic<int> lineCount { 0 };
    // Blocks whose lines the records hold; -1 while a build is unfinished.
    int indexedBlocks = 0;
    std::vector<LineRecord*> recordPages;
    // Text of large loads lives in a few big regions; blocks carved from them
    // are not freed one by one. The records live in a few regions too, each
    // of whole pages but the last: a build that counted its lines takes one
    // region of exactly that many records.
    std::vector<Region> textRegions;
    std::vector<bool> blockInRegion;
    // Per block as its lines were last indexed; a block without an entry (or
    // indexed otherwise) has its lines judged one by one.
    std::vector<BlockScan> blockScans;
    char* regionCursor = nullptr;
    size_t regionLeft = 0;
    struct RecordRegion { char* data; size_t reserved; int first; };   // first: its first record's number
    std::vector<RecordRegion> recordRegions;
    int recordRoom = 0;   // records the pages hold
    // A load into an empty store indexes each block as it reads it, while
    // the block's text is still in the cache; the records wait, unseen by
    // readers, for BuildIndex to publish them. -1 when none wait.
    int loadIndexBlocks = -1;
    int loadIndexLines = 0;
    int64_t loadIndexExpected = 0;   // the lines the first block foretold
    // Faults in the pages of a large load's text and index ahead of it;
    // stopped before any of that memory is given back.
    std::unique_ptr<PageWarmer> warmer;
    // The block AddLine fills closes at `openLimit` bytes; its buffer grows
    // towards that as lines come, so a short text costs what it holds.
    char* openBlock = nullptr;
    int openFill = 0;
    int openCapacity = 0;
    int openLimit = 0;
    // Vertex ranges: a line's list used to be a malloc per node, twice its
    // size again in allocator overhead on a million-line preview.
    static constexpr int firstRangeBlock = 1024;
    static constexpr int largestRangeBlock = 65536;
    std::vector<Region> rangeBlocks;
    int rangeBlockSize = 0;
    int rangeBlockFill = 0;
    size_t rangeBytes = 0;
    wchar_t fileName[fileNameSize] = {};
    std::atomic<bool> unsaved { false };
    juce::String unsavedOrigin;   // under `lock`
    int64_t totalSize = 0;
    juce::String loadError;
};

/// Reads a store's closed blocks end to end (the profile backup copies the
/// loaded program through it). Never reads across a block boundary in one call.
class LineListCls::InputStream : public juce::InputStream
{
public:
    explicit InputStream(LineListCls* store) : store(store) {}
    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read(void* buffer, int count) override;
    juce::int64 getPosition() override { return store != nullptr ? position : -1; }
    bool setPosition(juce::int64 pos) override;

private:
    LineListCls* store;
    juce::int64 position = 0;
    // Where the last read ended: the next read in order starts its search
    // there, so reading the whole store costs one pass over its blocks, not
    // one pass per read. Taken only while the store still has the shape it
    // had then.
    int lastBlock = 0;
    juce::int64 lastBlockStart = 0;
    int lastBlockCount = -1;
    juce::int64 lastTotalSize = -1;
};
}
