#pragma once
// Hands the interpreter's preview points from the thread that interprets to
// the thread that builds the vertices, in batches and in order, so the two
// overlap: the builder does exactly what it would do with the points one by
// one on the interpreting thread, only later.
//
// A point travels as what changed since the point before: a header (line and
// a mask) and the bit patterns of the changed axes, feed and kind. A typical
// program moves two or three axes a line, so a point takes 24 to 32 bytes
// instead of 88: every byte written here is read back on another processor,
// and the bytes moved between the two were what the pipe cost the
// interpreting thread. Values are copied bit for bit (signed zeros, NaN
// payloads), so the consumer sees exactly the points given.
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
#include <cstdint>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    /// Bytes of one batch: a few thousand points of a typical program.
    static constexpr size_t batchBytes = size_t(64) << 10;
    /// Batches in a ring of one huge page and of two. Every page of the ring
    /// is fresh memory the first time round: one huge page is half what two
    /// cost to clear. Two hold more points for the time the consumer stops,
    /// where the ring's memory can be faulted in ahead (a large build).
    static constexpr int smallRing = 32;
    static constexpr int largeRing = 64;
    /// Batches ready (to read, or free to fill) before a waiting side is woken.
    static constexpr int wakeBatches = 4;
    /// The most a point takes: the header and all eleven values.
    static constexpr size_t maxPointBytes = 8 + 11 * 8;

    /// A ring of `ring` batches (smallRing or largeRing). Throws
    /// std::bad_alloc when the batches cannot be allocated.
    explicit PreviewPointPipe(int ring = smallRing);
    int GetBatchCount() const { return batchCount; }
    ~PreviewPointPipe();
    PreviewPointPipe(const PreviewPointPipe&) = delete;
    PreviewPointPipe& operator=(const PreviewPointPipe&) = delete;

    /// Has the batches' memory faulted in through `p`; the pipe then lives
    /// until p has stopped.
    void FaultIn(PageWarmer& p) { p.Request(memory, batchBytes * static_cast<size_t>(batchCount)); }

    // ---- producer
    /// Sends one point; publishes the batch once another point might not fit.
    void Push(int line, const AxisVec& p, int kind, double feed)
    {
        unsigned char* const head = write;
        unsigned char* v = head + headerBytes;
#if defined(__SSE2__)
        // All eleven compared at once, two to a register; then only the
        // changed values are copied, from `sent`, which now holds them. The
        // compares cost a few instructions where one value after the other
        // cost a chain through the write position; a point changes two or
        // three values, so the copies are few.
        const __m128i w = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p.axis[8])),
                                             _mm_castpd_si128(_mm_set_sd(feed)));
        uint32_t same = 0;
        for (int i = 0; i < 4; ++i)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.axis[2 * i]));
            same |= SamePair(a, 2 * i);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&sent[2 * i]), a);
        }
        same |= SamePair(w, 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&sent[8]), w);
        const uint64_t kindBits = static_cast<uint64_t>(static_cast<int64_t>(kind));
        same |= static_cast<uint32_t>(kindBits == sent[kindField]) << kindField;
        sent[kindField] = kindBits;
        const uint32_t mask = ~same & ((1u << (kindField + 1)) - 1);
        for (uint32_t m = mask; m != 0; m &= m - 1)
        {
            std::memcpy(v, &sent[__builtin_ctz(m)], 8);
            v += 8;
        }
#else
        uint32_t mask = 0;
        for (int k = 0; k < 9; ++k) Put(k, Bits(p.axis[k]), v, mask);
        Put(feedField, Bits(feed), v, mask);
        Put(kindField, static_cast<uint64_t>(static_cast<int64_t>(kind)), v, mask);
#endif
        std::memcpy(head, &line, 4);
        std::memcpy(head + 4, &mask, 4);
        write = v;
        if (static_cast<size_t>(writeEnd - write) < maxPointBytes) Publish();
    }
    /// Publishes the partial batch and ends the stream.
    void Close();
    /// Close, then waits until the consumer has taken and finished every
    /// batch (Done) or gave up (Abandon): whatever the consumer wrote while
    /// doing so is then visible to the producer.
    void Drain();

    // ---- consumer
    /// Takes the next published batch; false once the stream ended and
    /// everything was read. The batch stays the consumer's until Done.
    bool Take();
    /// The next point of the batch taken, or null at its end. The point is
    /// valid until the next call.
    const Point* Next()
    {
        if (readAt == readEnd) return nullptr;
        const unsigned char* at = readAt;
        int32_t line;
        uint32_t mask;
        std::memcpy(&line, at, 4);
        std::memcpy(&mask, at + 4, 4);
        at += headerBytes;
        for (int k = 0; k < 9; ++k)
            if (mask & (1u << k))
            {
                std::memcpy(&current.position.axis[k], at, 8);
                at += 8;
            }
        if (mask & (1u << feedField))
        {
            std::memcpy(&current.feed, at, 8);
            at += 8;
        }
        if (mask & (1u << kindField))
        {
            int64_t kind;
            std::memcpy(&kind, at, 8);
            current.kind = static_cast<int>(kind);
            at += 8;
        }
        current.line = line;
        readAt = at;
        return &current;
    }
    void Done();
    /// The consumer reads no more: a waiting producer goes on, and every
    /// later batch is dropped as soon as it is published.
    void Abandon();

private:
    static constexpr size_t headerBytes = 8;
    static constexpr int feedField = 9;
    static constexpr int kindField = 10;

    struct Batch
    {
        unsigned char* data = nullptr;
        size_t bytes = 0;
    };

    static uint64_t Bits(double v)
    {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
#if defined(__SSE2__)
    /// Bits k and k + 1 set where the two values of `a` have the bits of
    /// sent[k] and sent[k + 1] (compared as bits: signed zeros and NaNs as
    /// any other value).
    uint32_t SamePair(__m128i a, int k) const
    {
        const __m128i e = _mm_cmpeq_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sent[k])));
        const __m128i both = _mm_and_si128(e, _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_movemask_pd(_mm_castsi128_pd(both))) << k;
    }
#endif
    /// Writes the value whether it changed or not (no branch to mispredict:
    /// the room for a whole point is there) and keeps it only when it did.
    void Put(int k, uint64_t bits, unsigned char*& v, uint32_t& mask)
    {
        const bool changed = bits != sent[k];
        std::memcpy(v, &bits, 8);
        v += changed ? 8 : 0;
        mask |= static_cast<uint32_t>(changed) << k;
        sent[k] = bits;
    }
    void Publish();
    void StartBatch();

    // Every batch is cut from one buffer.
    char* memory = nullptr;
    size_t memoryReserved = 0;
    int batchCount = smallRing;
    Batch batches[largeRing];
    // Producer only, written at every point: off the consumer's cache lines.
    alignas(64) unsigned char* write = nullptr;   // the next point's place
    unsigned char* writeEnd = nullptr;            // the end of the batch being filled
    int currentBatch = 0;
    uint64_t sent[11] = {};   // the values as last sent; the consumer starts from the same zeros
    // Consumer only.
    alignas(64) const unsigned char* readAt = nullptr;
    const unsigned char* readEnd = nullptr;
    Point current{};
    // Guarded by mutex.
    alignas(64) std::mutex mutex;
    std::condition_variable readable;   // the consumer waits for batches
    std::condition_variable writable;   // the producer waits for room
    long long published = 0;
    long long consumed = 0;
    bool closed = false;
    bool abandoned = false;
};
