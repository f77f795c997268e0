#include "preview/PreviewPointPipe.h"
#include "interpreter/store/BigBuffer.h"
#include <new>

PreviewPointPipe::PreviewPointPipe(int ring) : batchCount(ring == largeRing ? largeRing : smallRing)
{
    // One big buffer, left uninitialised (every slot is written before it is
    // read): taken page by page, the batches cost hundreds of page faults.
    static_assert(sizeof(Point) % alignof(Point) == 0, "points follow each other aligned");
    static_assert(sizeof(Point) * batchSize * smallRing <= BigBuffer::mapThreshold, "the small ring fits in one huge page");
    static_assert(sizeof(Point) * batchSize * largeRing <= 2 * BigBuffer::mapThreshold, "the large ring fits in two");
    // Asked for in whole huge pages, so that it is mapped rather than taken
    // from the heap page by page.
    const size_t pages = batchCount == largeRing ? 2 : 1;
    memory = BigBuffer::Allocate(pages * BigBuffer::mapThreshold, memoryReserved);
    if (memory == nullptr) throw std::bad_alloc();
    for (int k = 0; k < batchCount; ++k)
        batches[k].points = reinterpret_cast<Point*>(memory) + static_cast<size_t>(k) * batchSize;
}

PreviewPointPipe::~PreviewPointPipe()
{
    BigBuffer::Release(memory, memoryReserved);
}

void PreviewPointPipe::Publish()
{
    std::unique_lock<std::mutex> g(mutex);
    batches[current].count = fill;
    ++published;
    if (abandoned) consumed = published;
    if (published - consumed >= wakeBatches) readable.notify_one();
    // The next batch to fill is free once the consumer is done with it.
    writable.wait(g, [this] { return published - consumed < batchCount; });
    current = static_cast<int>(published % batchCount);
    fill = 0;
}

void PreviewPointPipe::Close()
{
    if (fill > 0) Publish();
    const std::lock_guard<std::mutex> g(mutex);
    closed = true;
    readable.notify_one();
}

const PreviewPointPipe::Point* PreviewPointPipe::Take(int& n)
{
    std::unique_lock<std::mutex> g(mutex);
    readable.wait(g, [this] { return consumed < published || closed; });
    if (consumed == published)
    {
        n = 0;
        return nullptr;
    }
    const Batch& b = batches[consumed % batchCount];
    n = b.count;
    return b.points;
}

void PreviewPointPipe::Drain()
{
    Close();
    std::unique_lock<std::mutex> g(mutex);
    writable.wait(g, [this] { return consumed == published; });
}

void PreviewPointPipe::Done()
{
    const std::lock_guard<std::mutex> g(mutex);
    ++consumed;
    if (published - consumed <= batchCount - wakeBatches || (closed && consumed == published)) writable.notify_one();
}

void PreviewPointPipe::Abandon()
{
    const std::lock_guard<std::mutex> g(mutex);
    abandoned = true;
    consumed = published;
    writable.notify_one();
}
