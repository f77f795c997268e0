#include "import/gerber/GerberHeapReserve.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace
{
/// Below the heap's threshold for blocks of their own mapping (128 KiB at
/// the least), so that every block comes from the heap.
constexpr size_t blockBytes = size_t{ 96 } << 10;
/// The size of a large page: the advice covers whole ones only.
constexpr uintptr_t largePage = uintptr_t{ 2 } << 20;
/// Blocks that follow one another in memory lie this close (the heap's
/// header between them).
constexpr uintptr_t headerRoom = 64;

void AdviseLargePages(uintptr_t from, uintptr_t to)
{
    const uintptr_t a = (from + largePage - 1) & ~(largePage - 1);
    const uintptr_t b = to & ~(largePage - 1);
    // Refused advice (no large pages on this system) leaves small pages.
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
}
}

void GerberHeapReserve::ReserveFor(size_t vertices)
{
    const size_t bytes = std::min(maxBytes, vertices > maxBytes / bytesPerVertex ? maxBytes : vertices * bytesPerVertex);
    if (bytes < minBytes || bytes <= heldBytes) return;
    Release();
    std::vector<void*> blocks;
    blocks.reserve(bytes / blockBytes + 1);
    for (size_t n = 0; n < bytes; n += blockBytes)
    {
        void* b = std::malloc(blockBytes);
        if (b == nullptr) break;   // less room, no harm
        blocks.push_back(b);
    }
    // Stretches of blocks that follow one another: each gets the advice and
    // keeps its first block.
    uintptr_t start = 0, end = 0;
    for (void* b : blocks)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(b);
        if (start != 0 && at >= end && at <= end + headerRoom)
        {
            end = at + blockBytes;
            continue;
        }
        if (start != 0) AdviseLargePages(start, end);
        start = at;
        end = at + blockBytes;
        held.push_back(b);
    }
    if (start != 0) AdviseLargePages(start, end);
    size_t h = 0;
    for (void* b : blocks)
    {
        if (h < held.size() && held[h] == b) ++h;
        else std::free(b);
    }
    // The pages the blocks touched were small ones, mapped before the
    // advice: handed back, they come again as large pages.
    malloc_trim(0);
    heldBytes = bytes;
}

void GerberHeapReserve::Release()
{
    for (void* b : held) std::free(b);
    held.clear();
    heldBytes = 0;
}
