#include "import/gerber/GerberHeapReserve.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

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
    if (b <= a) return;
    // The blocks' headers were written before the advice, on small pages:
    // the stretch is made of large pages now (their contents kept), and
    // pages the heap hands back later come again as large ones. Refused
    // advice (an older system, large pages off) leaves small pages.
    void* at = reinterpret_cast<void*>(a);
    madvise(at, b - a, MADV_HUGEPAGE);
    madvise(at, b - a, MADV_COLLAPSE);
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
    heldBytes = bytes;
}

void GerberHeapReserve::Release()
{
    for (void* b : held) std::free(b);
    held.clear();
    heldBytes = 0;
}
