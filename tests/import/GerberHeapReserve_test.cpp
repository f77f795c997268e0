// The heap room made before a large run of the polygon library: it holds
// only the head of each stretch while it lasts, and gives everything back.
#include "import/gerber/GerberHeapReserve.h"
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
size_t InUse() { return mallinfo2().uordblks; }
}

TEST(GerberHeapReserve, HoldsTheHeadsOfItsStretchesOnlyAndGivesThemBack)
{
    const size_t before = InUse();
    {
        GerberHeapReserve room;
        // About 60 MB of room for 200,000 vertices.
        room.ReserveFor(200000);
        EXPECT_LT(InUse(), before + (size_t{ 2 } << 20));
        // The room serves the allocations that follow, and stays usable.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int k = 0; k < 20000; ++k)
        {
            blocks.emplace_back(new char[1000]);
            blocks.back()[999] = static_cast<char>(k);
        }
        EXPECT_EQ(blocks[12345][999], static_cast<char>(12345));
        // The list's own buffer too: after earlier large blocks the heap
        // serves it, not a mapping of its own.
        std::vector<std::unique_ptr<char[]>>().swap(blocks);
        room.Release();
        EXPECT_LT(InUse(), before + (size_t{ 64 } << 10));
        // A second reserve after the release works the same.
        room.ReserveFor(200000);
        EXPECT_LT(InUse(), before + (size_t{ 2 } << 20));
    }
    EXPECT_LT(InUse(), before + (size_t{ 64 } << 10));
}

TEST(GerberHeapReserve, ASmallRunGetsNoRoom)
{
    const size_t before = InUse();
    GerberHeapReserve room;
    room.ReserveFor(GerberHeapReserve::minBytes / GerberHeapReserve::bytesPerVertex - 1);
    EXPECT_LT(InUse(), before + (size_t{ 16 } << 10));
    room.ReserveFor(0);
    EXPECT_LT(InUse(), before + (size_t{ 16 } << 10));
}
