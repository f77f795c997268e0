#include "interpreter/store/BigBuffer.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>
#include <string>

using Interpreter::LineListCls;

// The room reserved for a preview's ranges is exactly the memory the ranges
// then take, in the block NewRange would have made for the first of them, so
// faulting it in ahead changes nothing the preview builds.
TEST(LineListCls, ReservedRangesAreWhereNewRangePutsTheNextOnes)
{
    // Enough lines for the first block of ranges to be mapped.
    const int lines = static_cast<int>(BigBuffer::mapThreshold / sizeof(LineVertexRange)) + 100;
    std::string text;
    for (int i = 0; i < lines; ++i) text += "G0\n";
    LineListCls store;
    ASSERT_GT(store.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), L"/tmp/r.nc"), 0);
    ASSERT_EQ(store.BuildIndex(), lines);

    size_t bytes = 0;
    void* room = store.ReserveRanges(bytes);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(bytes, sizeof(LineVertexRange) * static_cast<size_t>(lines));
    EXPECT_EQ(store.GetRangeMemorySize(), bytes);
    LineVertexRange* first = store.NewRange(5, 7);
    EXPECT_EQ(static_cast<void*>(first), room);
    EXPECT_EQ(first->firstVertex, 5);
    EXPECT_EQ(first->vertexCount, 7);
    EXPECT_EQ(first->next, nullptr);

    // Asked again, the rest of the block; nothing new is made.
    size_t rest = 0;
    EXPECT_EQ(store.ReserveRanges(rest), static_cast<void*>(first + 1));
    EXPECT_EQ(rest, bytes - sizeof(LineVertexRange));
    EXPECT_EQ(store.GetRangeMemorySize(), bytes);
    EXPECT_EQ(store.NewRange(1, 1), first + 1);

    // A small program's block comes from the heap: nothing to fault in, and
    // its ranges still come as before.
    LineListCls small;
    ASSERT_GT(small.LoadFromMemory("G0\nG1 X1\n", 9, L"/tmp/s.nc"), 0);
    ASSERT_EQ(small.BuildIndex(), 2);
    size_t none = 1;
    EXPECT_EQ(small.ReserveRanges(none), nullptr);
    EXPECT_EQ(none, 0u);
    LineVertexRange* r = small.NewRange(0, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->vertexCount, 2);
}
