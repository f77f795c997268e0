#include "preview/PreviewPointPipe.h"
#include "interpreter/store/BigBuffer.h"
#include <new>

PreviewPointPipe::PreviewPointPipe(int ring) : batchCount(ring == largeRing ? largeRing : smallRing)
{
    static_assert(batchBytes * smallRing == BigBuffer::mapThreshold, "the small ring is one huge page");
    static_assert(batchBytes * largeRing == 2 * BigBuffer::mapThreshold, "the large ring is two");
    static_assert(batchBytes % 64 == 0, "batches start on cache lines of their own");
    // One big buffer, left uninitialised (every byte is written before it is
    // read): taken page by page, the batches cost hundreds of page faults.
    // Asked for in whole huge pages, so that it is mapped rather than taken
    // from the heap page by page.
    memory = BigBuffer::Allocate(batchBytes * static_cast<size_t>(batchCount), memoryReserved);
    if (memory == nullptr) throw std::bad_alloc();
    for (int k = 0; k < batchCount; ++k)
        batches[k].data = reinterpret_cast<unsigned char*>(memory) + static_cast<size_t>(k) * batchBytes;
    StartBatch();
}

PreviewPointPipe::~PreviewPointPipe()
{
    BigBuffer::Release(memory, memoryReserved);
}

void PreviewPointPipe::StartBatch()
{
    write = batches[currentBatch].data;
    writeEnd = write + batchBytes;
}

void PreviewPointPipe::Publish()
{
    std::unique_lock<std::mutex> g(mutex);
    batches[currentBatch].bytes = static_cast<size_t>(write - batches[currentBatch].data);
    ++published;
    if (abandoned) consumed = published;
    if (published - consumed >= wakeBatches) readable.notify_one();
    // The next batch to fill is free once the consumer is done with it.
    writable.wait(g, [this] { return published - consumed < batchCount; });
    currentBatch = static_cast<int>(published % batchCount);
    StartBatch();
}

void PreviewPointPipe::Close()
{
    if (write != batches[currentBatch].data) Publish();
    const std::lock_guard<std::mutex> g(mutex);
    closed = true;
    readable.notify_one();
}

bool PreviewPointPipe::Take()
{
    std::unique_lock<std::mutex> g(mutex);
    readable.wait(g, [this] { return consumed < published || closed; });
    if (consumed == published)
    {
        readAt = readEnd = nullptr;
        return false;
    }
    const Batch& b = batches[consumed % batchCount];
    readAt = b.data;
    readEnd = b.data + b.bytes;
    return true;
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
