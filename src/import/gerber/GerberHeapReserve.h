#pragma once
// Room on this thread's heap for a large run of the polygon library, made
// before the run needs it.
//
// The library allocates hundreds of thousands of small blocks (an edge
// record for every vertex, an output point for every point made), and a
// thread's heap grows under them a page at a time: a system call and a
// page fault for every 4 KiB, which on a large board costs about as much as
// the polygon work itself. The reserve takes the room at once in large
// blocks, has the system back it with large pages (advice the system may
// refuse: nothing depends on it), and gives the blocks back to the heap:
// the library's blocks then land in room that is mapped already. The first
// block of every stretch stays held until the reserve is released, so that
// the heap keeps the stretch: a heap whose room is all free is unmapped at
// once, and its advice with it.
//
// Only the speed changes, never a result: the library asks the heap for the
// same blocks either way.
#include <cstddef>
#include <cstdint>
#include <vector>

class GerberHeapReserve
{
public:
    GerberHeapReserve() = default;
    ~GerberHeapReserve() { Release(); }
    GerberHeapReserve(const GerberHeapReserve&) = delete;
    GerberHeapReserve& operator=(const GerberHeapReserve&) = delete;

    /// A stretch of the heap to be made of large pages.
    struct Piece
    {
        uintptr_t from, to;
    };

    /// Makes room for a run on `vertices` input vertices, unless the room
    /// held is that large already or the run is too small to gain. With
    /// `later`, the room is not made of large pages here: its pieces are
    /// appended there, for Collapse on any threads, and the blocks are all
    /// held until Settle.
    void ReserveFor(size_t vertices, std::vector<Piece>* later = nullptr);
    /// Makes a piece of large pages, its contents kept.
    static void Collapse(const Piece& piece);
    /// Gives the room to the heap, holding only the head of each stretch.
    void Settle();
    /// Gives back the blocks still held.
    void Release();

    /// Room a run of the polygon library takes for each input vertex: an
    /// edge record, about as many output points, the heap's own headers.
    static constexpr size_t bytesPerVertex = 300;
    /// Below this a run gains nothing.
    static constexpr size_t minBytes = size_t{ 8 } << 20;
    /// Beyond this the room stops: a board that needs more pays the page
    /// faults for the rest.
    static constexpr size_t maxBytes = size_t{ 1 } << 30;

private:
    std::vector<void*> held, spare;
    size_t heldBytes = 0;
};
