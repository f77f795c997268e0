#pragma once
// The previewed path: vertices in fixed chunks of 32768, so each chunk is one
// allocation the renderer can use in place; chunks never move and are freed
// only all together.
//
// Chunks are cut from mapped blocks of four, aligned for huge pages: a large
// path touches tens of megabytes of fresh memory, and taking it page by page
// cost more than everything else the builder does per vertex.
//
// Threads: not synchronised. The preview builder fills a store of its own on
// its thread and hands it over whole (Swap) under the loader lock.
#include "preview/PreviewVertex.h"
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
        return v;
    }
    /// Gives the memory past the last vertex back to the system; the store
    /// stays as it is and may still grow.
    void TrimTail();
    /// Frees every chunk.
    void Clear();
    void Swap(PreviewVertexStore& other)
    {
        chunks.swap(other.chunks);
        blocks.swap(other.blocks);
        std::swap(count, other.count);
        std::swap(blockFill, other.blockFill);
    }
    /// Bytes held by the chunks and the chunk array.
    size_t GetMemorySize() const;

private:
    static constexpr int chunksPerBlock = 4;   // 6 MB: three huge pages exactly

    struct Block
    {
        char* data;
        size_t reserved;   // as the allocator needs it back
    };

    bool AddChunk();

    std::vector<PreviewVertex*> chunks;
    std::vector<Block> blocks;
    int blockFill = chunksPerBlock;   // chunks handed out of the newest block
    int count = 0;
};
