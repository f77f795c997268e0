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

/// The whole large pages of from..to: none when the stretch holds none.
bool LargePages(uintptr_t from, uintptr_t to, uintptr_t& a, uintptr_t& b)
{
    a = (from + largePage - 1) & ~(largePage - 1);
    b = to & ~(largePage - 1);
    return b > a;
}

/// Pieces of a stretch that several threads make of large pages, each on its own.
constexpr uintptr_t pieceBytes = uintptr_t{ 8 } << 20;

void AdviseLargePages(uintptr_t from, uintptr_t to, std::vector<GerberHeapReserve::Piece>* later)
{
    uintptr_t a, b;
    if (!LargePages(from, to, a, b)) return;
    // The blocks' headers were written before the advice, on small pages:
    // the stretch is made of large pages now (their contents kept), and
    // pages the heap hands back later come again as large ones. Refused
    // advice (an older system, large pages off) leaves small pages.
    madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
    if (later == nullptr)
    {
        madvise(reinterpret_cast<void*>(a), b - a, MADV_COLLAPSE);
        return;
    }
    for (uintptr_t p = a; p < b; p += pieceBytes) later->push_back(GerberHeapReserve::Piece{ p, std::min(b, p + pieceBytes) });
}
}

void GerberHeapReserve::Collapse(const Piece& piece)
{
    madvise(reinterpret_cast<void*>(piece.from), piece.to - piece.from, MADV_COLLAPSE);
}

void GerberHeapReserve::ReserveFor(size_t vertices, std::vector<Piece>* later)
{
    const size_t bytes = std::min(maxBytes, vertices > maxBytes / bytesPerVertex ? maxBytes : vertices * bytesPerVertex);
    if (bytes < minBytes || bytes <= heldBytes) return;
    Release();
    std::vector<void*> blocks;
    blocks.reserve(bytes / blockBytes + 1);
    spare.reserve(blocks.capacity());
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
        if (start != 0) AdviseLargePages(start, end, later);
        start = at;
        end = at + blockBytes;
        held.push_back(b);
    }
    if (start != 0) AdviseLargePages(start, end, later);
    size_t h = 0;
    for (void* b : blocks)
    {
        if (h < held.size() && held[h] == b) ++h;
        else spare.push_back(b);
    }
    heldBytes = bytes;
    // The pieces are made of large pages while the blocks still hold their
    // pages: room given back to a heap may be handed to the system at once.
    if (later == nullptr) Settle();
}

void GerberHeapReserve::Settle()
{
    for (void* b : spare) std::free(b);
    spare.clear();
}

void GerberHeapReserve::Release()
{
    Settle();
    for (void* b : held) std::free(b);
    held.clear();
    heldBytes = 0;
}
