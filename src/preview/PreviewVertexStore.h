#pragma once
// The previewed path: vertices in fixed chunks of 32768, so each chunk is one
// allocation the renderer can use in place; chunks never move and are freed
// only all together.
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
    /// Frees every chunk.
    void Clear();
    void Swap(PreviewVertexStore& other) { chunks.swap(other.chunks); std::swap(count, other.count); }
    /// Bytes held by the chunks and the chunk array.
    size_t GetMemorySize() const;

private:
    bool AddChunk();

    std::vector<PreviewVertex*> chunks;
    int count = 0;
};
