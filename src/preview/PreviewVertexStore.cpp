#include "preview/PreviewVertexStore.h"
#include <cstdlib>
#include <new>

void PreviewVertexStore::Clear()
{
    for (PreviewVertex* c : chunks) std::free(c);
    chunks.clear();
    chunks.shrink_to_fit();
    count = 0;
}

bool PreviewVertexStore::AddChunk()
{
    // calloc: a chunk this large comes straight from the system as zero pages,
    // so the new vertices start at zero without a pass over 1.5 MB.
    auto* chunk = static_cast<PreviewVertex*>(std::calloc(chunkSize, sizeof(PreviewVertex)));
    if (chunk == nullptr) return false;
    try
    {
        chunks.push_back(chunk);
    }
    catch (const std::bad_alloc&)
    {
        std::free(chunk);
        return false;
    }
    return true;
}

size_t PreviewVertexStore::GetMemorySize() const
{
    return chunks.size() * chunkSize * sizeof(PreviewVertex) + chunks.capacity() * sizeof(PreviewVertex*);
}
