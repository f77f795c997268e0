#include "preview/PreviewPointPipe.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
constexpr int manyPoints = 3 * PreviewPointPipe::largeRing * PreviewPointPipe::batchSize + 5;

void Produce(PreviewPointPipe& pipe, int n)
{
    for (int i = 0; i < n; ++i)
    {
        PreviewPointPipe::Point& p = pipe.Slot();
        p.position.SetZero();
        p.position.axis[0] = i;
        p.feed = 2.0 * i;
        p.line = i;
        p.kind = 2 + i % 3;
        pipe.Push();
    }
    pipe.Close();
}
}

// In either ring, more points than all batches hold at once, the last batch
// partly filled; and streams shorter than the batches a waiting consumer is
// woken for, which only the end hands over: the consumer gets every point once, in order,
// whatever the two threads' timing, and then the end.
TEST(PreviewPointPipe, DeliversEveryPointInOrderAcrossReusedBatches)
{
    const int counts[] = { manyPoints, (PreviewPointPipe::wakeBatches - 1) * PreviewPointPipe::batchSize + 7, 1 };
    for (const int ring : { PreviewPointPipe::smallRing, PreviewPointPipe::largeRing })
    {
        for (const int count : counts)
        {
            PreviewPointPipe pipe(ring);
            ASSERT_EQ(pipe.GetBatchCount(), ring);
            std::thread producer([&] { Produce(pipe, count); });
            std::vector<int> lines;
            int n = 0;
            while (const PreviewPointPipe::Point* batch = pipe.Take(n))
            {
                EXPECT_GT(n, 0);
                for (int i = 0; i < n; ++i)
                {
                    const int expected = static_cast<int>(lines.size());
                    EXPECT_EQ(batch[i].position.axis[0], expected);
                    EXPECT_EQ(batch[i].feed, 2.0 * expected);
                    EXPECT_EQ(batch[i].kind, 2 + expected % 3);
                    lines.push_back(batch[i].line);
                }
                pipe.Done();
            }
            producer.join();
            ASSERT_EQ(static_cast<int>(lines.size()), count);
            for (int i = 0; i < count; ++i) ASSERT_EQ(lines[static_cast<size_t>(i)], i);
            // Read to the end, the pipe stays at its end.
            EXPECT_EQ(pipe.Take(n), nullptr);
            EXPECT_EQ(n, 0);
        }
    }
}

// A consumer that gives up (out of memory, cancelled) never leaves the
// producer waiting for room, however much it still sends.
TEST(PreviewPointPipe, AProducerGoesOnAfterTheConsumerGaveUp)
{
    PreviewPointPipe pipe;
    std::thread producer([&] { Produce(pipe, manyPoints); });
    int n = 0;
    ASSERT_NE(pipe.Take(n), nullptr);
    pipe.Abandon();
    producer.join();
}

TEST(PreviewPointPipe, AnEmptyStreamEndsAtOnce)
{
    PreviewPointPipe pipe;
    pipe.Close();
    int n = 1;
    EXPECT_EQ(pipe.Take(n), nullptr);
    EXPECT_EQ(n, 0);
}

// Drain returns only once the consumer has finished every batch, so that the
// producer may read what the consumer wrote (the vertex thread's ranges), and
// also when the consumer gave up part way.
TEST(PreviewPointPipe, DrainWaitsForTheConsumerToFinishOrGiveUp)
{
    for (const bool giveUp : { false, true })
    {
        PreviewPointPipe pipe(giveUp ? PreviewPointPipe::smallRing : PreviewPointPipe::largeRing);
        long long sum = 0;   // the consumer's; read by the producer after Drain
        std::thread consumer([&] {
            int n = 0;
            while (const PreviewPointPipe::Point* batch = pipe.Take(n))
            {
                for (int i = 0; i < n; ++i) sum += batch[i].line;
                if (giveUp && sum > 1000)
                {
                    pipe.Abandon();
                    return;
                }
                pipe.Done();
            }
        });
        for (int i = 0; i < manyPoints; ++i)
        {
            PreviewPointPipe::Point& p = pipe.Slot();
            p.line = i;
            pipe.Push();
        }
        pipe.Drain();
        if (!giveUp) EXPECT_EQ(sum, static_cast<long long>(manyPoints) * (manyPoints - 1) / 2);
        else EXPECT_GT(sum, 1000);
        consumer.join();
    }
}
