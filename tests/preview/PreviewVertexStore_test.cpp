#include "preview/PreviewVertexStore.h"
#include <gtest/gtest.h>

namespace
{
/// Appends `n` vertices, each checked to start at zero and then marked with
/// its index, so a later overlap or lost chunk shows in the marks.
void AppendMarked(PreviewVertexStore& store, int n)
{
    for (int k = 0; k < n; ++k)
    {
        PreviewVertex* v = store.Append();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->x, 0.0f);
        ASSERT_EQ(v->line, 0);
        ASSERT_EQ(v->length, 0.0f);
        v->line = store.GetCount() - 1;
        v->length = 1.0f;
    }
}

void ExpectMarks(const PreviewVertexStore& store)
{
    for (int i = 0; i < store.GetCount(); ++i)
    {
        ASSERT_EQ(store.Get(i)->line, i);
        ASSERT_EQ(store.Get(i)->length, 1.0f);
    }
}
}

// Chunks are cut from blocks of several; a path longer than one block, a trim
// in the middle of a chunk and growth after it keep every vertex where it was,
// and new vertices still start at zero (also in the memory the trim gave back).
TEST(PreviewVertexStore, GrowsPastABlockAndAfterATrimWithZeroedVerticesInPlace)
{
    constexpr int c = PreviewVertexStore::chunkSize;
    PreviewVertexStore store;
    AppendMarked(store, 5 * c + 7);
    ASSERT_EQ(store.GetChunkCount(), 6);
    store.TrimTail();
    ExpectMarks(store);
    AppendMarked(store, 3 * c);
    ASSERT_EQ(store.GetCount(), 8 * c + 7);
    ASSERT_EQ(store.GetChunkCount(), 9);
    ExpectMarks(store);
    int n = 0;
    EXPECT_EQ(store.GetChunk(8, n), store.Get(8 * c));
    EXPECT_EQ(n, 7);
    EXPECT_GE(store.GetMemorySize(), sizeof(PreviewVertex) * 9 * c);

    PreviewVertexStore other;
    other.Swap(store);
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.Get(0), nullptr);
    ExpectMarks(other);
    // The emptied store starts over with zeroed vertices of its own.
    AppendMarked(store, c + 1);
    ExpectMarks(store);
    ExpectMarks(other);
    other.Clear();
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(other.GetChunkCount(), 0);
}
