#include "preview/PreviewPointPipe.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Far more bytes than the large ring holds, at 32 to 96 bytes a point.
constexpr int manyPoints = 600000;

double FromBits(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

/// Point i of a stream where X, Y and Z move at every point, the other axes
/// now and then, feed and kind seldom; with the values a change test by
/// value would get wrong (a signed zero after a zero, NaN payloads, an
/// unchanged NaN) and kinds outside the usual ones.
PreviewPointPipe::Point PointAt(int i)
{
    PreviewPointPipe::Point p{};
    for (int k = 0; k < 9; ++k)
        p.position.axis[k] = k < 3 || i % 97 < 3 ? 0.25 * i * (k + 1) : 0.0;
    if (i % 1013 == 1) p.position.axis[1] = -0.0;
    if (i % 1013 == 2) p.position.axis[3] = -0.0;   // after a 0 of the same axis
    if (i % 2027 < 2) p.position.axis[2] = FromBits(0x7ff8000000001234ull + static_cast<uint64_t>(i % 2027));
    if (i % 4099 < 3) p.position.axis[8] = FromBits(0xfff0000000000001ull);   // the same NaN three times
    p.feed = static_cast<double>(i / 1000) * 60.0;
    p.kind = i % 50000 == 7 ? INT_MIN : i % 50000 == 8 ? INT_MAX : i % 50000 == 9 ? -1 : 2 + (i / 500) % 5;
    p.line = i % 3 == 0 ? i : -i;
    return p;
}

void Produce(PreviewPointPipe& pipe, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const PreviewPointPipe::Point p = PointAt(i);
        pipe.Push(p.line, p.position, p.kind, p.feed);
    }
    pipe.Close();
}

bool SameBits(const PreviewPointPipe::Point& a, const PreviewPointPipe::Point& b)
{
    for (int k = 0; k < 9; ++k)
        if (Bits(a.position.axis[k]) != Bits(b.position.axis[k])) return false;
    return Bits(a.feed) == Bits(b.feed) && a.kind == b.kind && a.line == b.line;
}
}

// In either ring, more points than all batches hold at once, the last batch
// partly filled; and streams shorter than the batches a waiting consumer is
// woken for, which only the end hands over: the consumer gets every point
// once, in order and bit for bit, whatever the two threads' timing, and then
// the end.
TEST(PreviewPointPipe, DeliversEveryPointInOrderAcrossReusedBatches)
{
    const int counts[] = { manyPoints, 1000, 1 };
    for (const int ring : { PreviewPointPipe::smallRing, PreviewPointPipe::largeRing })
    {
        for (const int count : counts)
        {
            PreviewPointPipe pipe(ring);
            ASSERT_EQ(pipe.GetBatchCount(), ring);
            std::thread producer([&] { Produce(pipe, count); });
            int received = 0, wrong = 0, batches = 0;
            while (pipe.Take())
            {
                ++batches;
                while (const PreviewPointPipe::Point* p = pipe.Next())
                {
                    if (!SameBits(*p, PointAt(received)) && wrong++ == 0) ADD_FAILURE() << "point " << received;
                    ++received;
                }
                pipe.Done();
            }
            producer.join();
            EXPECT_EQ(received, count);
            EXPECT_EQ(wrong, 0);
            if (count == manyPoints)
            {
                EXPECT_GT(batches, 3 * ring);
            }
            // Read to the end, the pipe stays at its end.
            EXPECT_FALSE(pipe.Take());
            EXPECT_EQ(pipe.Next(), nullptr);
        }
    }
}

// A consumer that gives up (out of memory, cancelled) never leaves the
// producer waiting for room, however much it still sends.
TEST(PreviewPointPipe, AProducerGoesOnAfterTheConsumerGaveUp)
{
    PreviewPointPipe pipe;
    std::thread producer([&] { Produce(pipe, manyPoints); });
    ASSERT_TRUE(pipe.Take());
    EXPECT_NE(pipe.Next(), nullptr);
    pipe.Abandon();
    producer.join();
}

TEST(PreviewPointPipe, AnEmptyStreamEndsAtOnce)
{
    PreviewPointPipe pipe;
    pipe.Close();
    EXPECT_FALSE(pipe.Take());
    EXPECT_EQ(pipe.Next(), nullptr);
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
            while (pipe.Take())
            {
                while (const PreviewPointPipe::Point* p = pipe.Next()) sum += p->line;
                if (giveUp && sum > 1000)
                {
                    pipe.Abandon();
                    return;
                }
                pipe.Done();
            }
        });
        AxisVec at;
        at.SetZero();
        for (int i = 0; i < manyPoints; ++i)
        {
            at.axis[0] = i;
            pipe.Push(i, at, 3, 100.0);
        }
        pipe.Drain();
        if (!giveUp) EXPECT_EQ(sum, static_cast<long long>(manyPoints) * (manyPoints - 1) / 2);
        else EXPECT_GT(sum, 1000);
        consumer.join();
    }
}
