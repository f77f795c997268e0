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
    blockFill = chunksPerBlock;
    count = 0;
}

bool PreviewVertexStore::AddChunk()
{
    if (blockFill == chunksPerBlock)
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
        blockFill = 0;
    }
    try
    {
        chunks.push_back(reinterpret_cast<PreviewVertex*>(blocks.back().data + chunkBytes * static_cast<size_t>(blockFill)));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    ++blockFill;
    return true;
}

void PreviewVertexStore::TrimTail()
{
    if (blocks.empty()) return;
    // The newest block holds the last blockFill chunks, the last of them
    // filled up to the count.
    const size_t unfilled = chunks.size() * chunkSize - static_cast<size_t>(count);
    const size_t used = chunkBytes * static_cast<size_t>(blockFill) - sizeof(PreviewVertex) * unfilled;
    const Block& b = blocks.back();
    BigBuffer::TrimTail(b.data, b.reserved, used);
}

size_t PreviewVertexStore::GetMemorySize() const
{
    return chunks.size() * chunkBytes + chunks.capacity() * sizeof(PreviewVertex*) + blocks.capacity() * sizeof(Block);
}
