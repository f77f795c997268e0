#pragma once
// The previewed path: vertices in fixed chunks of 32768, so each chunk is one
// allocation the renderer can use in place; chunks never move and are freed
// only all together.
//
// Chunks are cut from mapped blocks of four, aligned for huge pages: a large
// path touches tens of megabytes of fresh memory, and taking it page by page
// cost more than everything else the builder does per vertex.
//
// The blocks of a path given up can be kept for the next one (Recycle): a
// rebuilt preview then writes into memory it has already paid for.
//
// With a prefault thread attached, the memory of the next chunks is faulted
// in on that thread while the chunks before are filled (blocks are then mapped
// up to two chunks ahead of the last one handed out).
//
// Threads: not synchronised. The preview builder fills a store of its own on
// its thread and hands it over whole (Swap) under the loader lock.
#include "preview/PreviewVertex.h"
#include "core/PageWarmer.h"
#include <cstddef>
#include <utility>
#include <vector>

class PreviewVertexStore
{
public:
    static constexpr int chunkSize = 32768;

    PreviewVertexStore() = default;
    ~PreviewVertexStore() { Clear(); }
    PreviewVertexStore(const PreviewVertexStore&) = delete;
    PreviewVertexStore& operator=(const PreviewVertexStore&) = delete;

    int GetCount() const { return count; }
    int GetChunkCount() const { return static_cast<int>(chunks.size()); }
    /// Chunk c (0 <= c < GetChunkCount()) and in `n` its filled part.
    PreviewVertex* GetChunk(int c, int& n) const
    {
        n = c < count / chunkSize ? chunkSize : count % chunkSize;
        return chunks[static_cast<size_t>(c)];
    }
    /// Vertex i, null outside 0..count-1.
    PreviewVertex* Get(int i) const
    {
        if (i < 0 || i >= count) return nullptr;
        return chunks[static_cast<size_t>(i / chunkSize)] + i % chunkSize;
    }
    /// A new vertex with every field 0, or null when no chunk could be
    /// allocated (the store is then unchanged).
    PreviewVertex* Append()
    {
        const int slot = count % chunkSize;
        if (slot == 0 && count / chunkSize >= GetChunkCount() && !AddChunk()) return nullptr;
        PreviewVertex* v = chunks[static_cast<size_t>(count / chunkSize)] + slot;
        ++count;
        // Recycled memory holds an old path. Last, so that a caller that then
        // writes every field lets the compiler drop it.
        *v = PreviewVertex{};
        return v;
    }
    /// Faults the chunks after the last one handed out in through `p` ahead
    /// of Append, from now on; null stops it. The store's memory stays mapped
    /// while p may fault it in: Clear and TrimTail only after SetPrefault(null)
    /// and p's Stop.
    void SetPrefault(PageWarmer* p);
    /// Gives the memory past the last vertex back to the system; the store
    /// stays as it is and may still grow.
    void TrimTail();
    /// Frees every chunk.
    void Clear();
    /// Empties `from` and keeps its memory for this store's next chunks when
    /// this store holds no vertices; else frees it.
    void Recycle(PreviewVertexStore& from);
    void Swap(PreviewVertexStore& other)
    {
        chunks.swap(other.chunks);
        blocks.swap(other.blocks);
        std::swap(count, other.count);
    }
    /// Bytes held by the chunks and the chunk array.
    size_t GetMemorySize() const;
    /// Bytes mapped for chunks, those handed out and those kept ahead or
    /// recycled for the next ones.
    size_t GetMappedSize() const;

private:
    static constexpr int chunksPerBlock = 4;   // 6 MB: three huge pages exactly
    /// Chunks faulted in ahead of the one being filled: the thread faulting
    /// them in may fall behind by a huge page now and then without the
    /// builder meeting a fresh page, and at most this much is faulted in for
    /// nothing when the path ends.
    static constexpr int prefaultChunks = 2;

    struct Block
    {
        char* data;
        size_t reserved;   // as the allocator needs it back
    };

    bool AddChunk();
    /// Maps blocks until chunk c has memory; false when none is left.
    bool MapThrough(size_t c);
    char* ChunkMemory(size_t c) const;
    void FaultInAhead(size_t c);

    std::vector<PreviewVertex*> chunks;   // handed out, in order
    std::vector<Block> blocks;            // mapped; may reach past the chunks handed out
    int count = 0;
    PageWarmer* prefault = nullptr;
};
