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

// With chunks faulted in ahead the path is the same; the blocks mapped ahead
// and never used are given back by the trim, and the store still grows.
TEST(PreviewVertexStore, ChunksFaultedInAheadKeepThePathAndTheTrimDropsTheBlocksAhead)
{
    constexpr int c = PreviewVertexStore::chunkSize;
    const size_t block = 4 * sizeof(PreviewVertex) * c;
    if (!PageWarmer::SpareProcessor()) GTEST_SKIP() << "one processor: no thread is started";
    PageWarmer prefault;
    ASSERT_TRUE(prefault.Start());
    PreviewVertexStore store;
    store.SetPrefault(&prefault);
    // Eight chunks fill two blocks; the chunks ahead of the last lie in a third.
    AppendMarked(store, 7 * c + 5);
    EXPECT_EQ(store.GetMappedSize(), 3 * block);
    store.SetPrefault(nullptr);
    prefault.Stop();
    ExpectMarks(store);
    store.TrimTail();
    EXPECT_EQ(store.GetMappedSize(), 2 * block);
    ExpectMarks(store);
    AppendMarked(store, 2 * c);
    EXPECT_EQ(store.GetMappedSize(), 3 * block);
    ExpectMarks(store);
}

// A store emptied into another gives it its memory: the next path is written
// where the old one was, every vertex starting at zero, and grows beyond it.
TEST(PreviewVertexStore, RecycledMemoryTakesTheNextPathZeroedAndInPlace)
{
    constexpr int c = PreviewVertexStore::chunkSize;
    PreviewVertexStore old;
    AppendMarked(old, 4 * c + 9);
    old.TrimTail();
    int n = 0;
    const PreviewVertex* firstChunk = old.GetChunk(0, n);
    const PreviewVertex* fifthChunk = old.GetChunk(4, n);
    const size_t mapped = old.GetMappedSize();

    PreviewVertexStore next;
    next.Recycle(old);
    EXPECT_EQ(old.GetCount(), 0);
    EXPECT_EQ(old.GetMappedSize(), 0u);
    EXPECT_EQ(next.GetMappedSize(), mapped);
    // Past the old path's end too: memory the trim gave back.
    AppendMarked(next, 9 * c);
    ExpectMarks(next);
    EXPECT_EQ(next.GetChunk(0, n), firstChunk);
    EXPECT_EQ(next.GetChunk(4, n), fifthChunk);

    // A store that holds vertices does not take memory: the other's is freed.
    PreviewVertexStore third;
    AppendMarked(third, 3);
    third.Recycle(next);
    EXPECT_EQ(next.GetMappedSize(), 0u);
    EXPECT_EQ(third.GetCount(), 3);
    ExpectMarks(third);
}
