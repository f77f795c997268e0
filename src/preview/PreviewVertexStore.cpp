#include "preview/PreviewVertexStore.h"
#include "interpreter/store/BigBuffer.h"
#include <new>

namespace
{
constexpr size_t chunkBytes = sizeof(PreviewVertex) * PreviewVertexStore::chunkSize;
}

void PreviewVertexStore::Clear()
{
    for (const Block& b : blocks) BigBuffer::Release(b.data, b.reserved);
    blocks.clear();
    blocks.shrink_to_fit();
    chunks.clear();
    chunks.shrink_to_fit();
    count = 0;
}

void PreviewVertexStore::Recycle(PreviewVertexStore& from)
{
    if (&from == this) return;
    if (!chunks.empty())
    {
        from.Clear();
        return;
    }
    try
    {
        blocks.reserve(blocks.size() + from.blocks.size());
    }
    catch (const std::bad_alloc&)
    {
        from.Clear();
        return;
    }
    blocks.insert(blocks.end(), from.blocks.begin(), from.blocks.end());
    from.blocks.clear();
    from.Clear();
}

char* PreviewVertexStore::ChunkMemory(size_t c) const
{
    return blocks[c / chunksPerBlock].data + chunkBytes * (c % chunksPerBlock);
}

bool PreviewVertexStore::MapThrough(size_t c)
{
    while (blocks.size() * chunksPerBlock <= c)
    {
        // A block this large is mapped: it comes as zero pages, so the new
        // vertices start at zero without a pass over the memory.
        size_t reserved = 0;
        char* data = BigBuffer::Allocate(chunkBytes * chunksPerBlock, reserved);
        if (data == nullptr) return false;
        if (reserved == 0)
        {
            // Mapping is the rule for this size; malloc'd memory is not zeroed.
            BigBuffer::Release(data, reserved);
            return false;
        }
        try
        {
            blocks.push_back({ data, reserved });
        }
        catch (const std::bad_alloc&)
        {
            BigBuffer::Release(data, reserved);
            return false;
        }
    }
    return true;
}

void PreviewVertexStore::FaultInAhead(size_t c)
{
    // Memory for the chunk ahead is no condition for the one needed now.
    if (prefault != nullptr && MapThrough(c)) prefault->Request(ChunkMemory(c), chunkBytes);
}

void PreviewVertexStore::SetPrefault(PageWarmer* p)
{
    prefault = p;
    for (int k = 0; k < prefaultChunks; ++k) FaultInAhead(chunks.size() + static_cast<size_t>(k));
}

bool PreviewVertexStore::AddChunk()
{
    const size_t c = chunks.size();
    if (!MapThrough(c)) return false;
    try
    {
        chunks.push_back(reinterpret_cast<PreviewVertex*>(ChunkMemory(c)));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    FaultInAhead(c + prefaultChunks);
    return true;
}

void PreviewVertexStore::TrimTail()
{
    // Blocks mapped ahead and never used go whole.
    const size_t usedBlocks = (chunks.size() + chunksPerBlock - 1) / chunksPerBlock;
    while (blocks.size() > usedBlocks)
    {
        BigBuffer::Release(blocks.back().data, blocks.back().reserved);
        blocks.pop_back();
    }
    if (blocks.empty()) return;
    // The newest block holds the last chunks, the last of them filled up to
    // the count.
    const size_t inBlock = chunks.size() - (usedBlocks - 1) * chunksPerBlock;
    const size_t unfilled = chunks.size() * chunkSize - static_cast<size_t>(count);
    const size_t used = chunkBytes * inBlock - sizeof(PreviewVertex) * unfilled;
    const Block& b = blocks.back();
    BigBuffer::TrimTail(b.data, b.reserved, used);
}

size_t PreviewVertexStore::GetMemorySize() const
{
    return chunks.size() * chunkBytes + chunks.capacity() * sizeof(PreviewVertex*) + blocks.capacity() * sizeof(Block);
}

size_t PreviewVertexStore::GetMappedSize() const
{
    return blocks.size() * chunksPerBlock * chunkBytes;
}
