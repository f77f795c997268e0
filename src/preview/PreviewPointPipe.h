#pragma once
// Hands the interpreter's preview points from the thread that interprets to
// the thread that builds the vertices, in batches and in order, so the two
// overlap: the builder does exactly what it would do with the points one by
// one on the interpreting thread, only later.
//
// One producer, one consumer. The producer fills a batch of its own and
// publishes it whole; it waits only while every batch is full and unread, the
// consumer only while none is published. Close ends the stream (the consumer
// then gets the rest and an end); Abandon lets the consumer drop what it
// would read, so a producer never waits on a consumer that gave up.
//
// A side that waits is woken only once several batches are ready for it, not
// at every batch: on a busy machine each wake-up could cost the interpreting
// thread its processor, and waking at every batch cost more than building the
// vertices.
#include "core/AxisVec.h"
#include "core/PageWarmer.h"
#include <condition_variable>
#include <cstddef>
#include <mutex>

class PreviewPointPipe
{
public:
    struct Point
    {
        AxisVec position;
        double feed;
        int line;
        int kind;
    };

    static constexpr int batchSize = 2048;
    /// Batches in a ring of one huge page (the most that fit) and of two.
    /// Every page of the ring is fresh memory the first time round: one huge
    /// page is half what two cost to clear. Two hold more points for the time
    /// the consumer stops at a fresh page of its own, where the ring's memory
    /// can be faulted in ahead (a large build).
    static constexpr int smallRing = 11;
    static constexpr int largeRing = 22;
    /// Batches ready (to read, or free to fill) before a waiting side is woken.
    static constexpr int wakeBatches = 4;

    /// A ring of `ring` batches (smallRing or largeRing). Throws
    /// std::bad_alloc when the batches cannot be allocated.
    explicit PreviewPointPipe(int ring = smallRing);
    int GetBatchCount() const { return batchCount; }
    ~PreviewPointPipe();
    PreviewPointPipe(const PreviewPointPipe&) = delete;
    PreviewPointPipe& operator=(const PreviewPointPipe&) = delete;

    /// Has the batches' memory faulted in through `p`; the pipe then lives
    /// until p has stopped.
    void FaultIn(PageWarmer& p) { p.Request(memory, sizeof(Point) * batchSize * static_cast<size_t>(batchCount)); }

    // ---- producer
    /// The slot for the next point; published by Push.
    Point& Slot() { return batches[current].points[fill]; }
    void Push()
    {
        if (++fill == batchSize) Publish();
    }
    /// Publishes the partial batch and ends the stream.
    void Close();
    /// Close, then waits until the consumer has taken and finished every
    /// batch (Done) or gave up (Abandon): whatever the consumer wrote while
    /// doing so is then visible to the producer.
    void Drain();

    // ---- consumer
    /// The next published batch (n points), or null once the stream ended and
    /// everything was read. The batch stays the consumer's until Done.
    const Point* Take(int& n);
    void Done();
    /// The consumer reads no more: a waiting producer goes on, and every
    /// later batch is dropped as soon as it is published.
    void Abandon();

private:
    struct Batch
    {
        Point* points = nullptr;
        int count = 0;
    };

    void Publish();

    // Every batch is cut from one buffer.
    char* memory = nullptr;
    size_t memoryReserved = 0;
    int batchCount = smallRing;
    Batch batches[largeRing];
    // Producer only, written at every point: off the consumer's cache lines.
    alignas(64) int current = 0;   // the batch being filled
    int fill = 0;
    // Guarded by mutex.
    alignas(64) std::mutex mutex;
    std::condition_variable readable;   // the consumer waits for batches
    std::condition_variable writable;   // the producer waits for room
    long long published = 0;
    long long consumed = 0;
    bool closed = false;
    bool abandoned = false;
};
