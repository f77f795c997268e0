#include "preview/PreviewPointPipe.h"

PreviewPointPipe::PreviewPointPipe()
{
    // Left uninitialised: every slot is written before it is read, and a
    // short program touches only the first pages of the first batch.
    for (Batch& b : batches) b.points.reset(new Point[batchSize]);
}

void PreviewPointPipe::Publish()
{
    std::unique_lock<std::mutex> g(mutex);
    batches[current].count = fill;
    ++published;
    if (abandoned) consumed = published;
    changed.notify_all();
    // The next batch to fill is free once the consumer is done with it.
    changed.wait(g, [this] { return published - consumed < batchCount; });
    current = static_cast<int>(published % batchCount);
    fill = 0;
}

void PreviewPointPipe::Close()
{
    if (fill > 0) Publish();
    const std::lock_guard<std::mutex> g(mutex);
    closed = true;
    changed.notify_all();
}

const PreviewPointPipe::Point* PreviewPointPipe::Take(int& n)
{
    std::unique_lock<std::mutex> g(mutex);
    changed.wait(g, [this] { return consumed < published || closed; });
    if (consumed == published)
    {
        n = 0;
        return nullptr;
    }
    const Batch& b = batches[consumed % batchCount];
    n = b.count;
    return b.points.get();
}

void PreviewPointPipe::Done()
{
    const std::lock_guard<std::mutex> g(mutex);
    ++consumed;
    changed.notify_all();
}

void PreviewPointPipe::Abandon()
{
    const std::lock_guard<std::mutex> g(mutex);
    abandoned = true;
    consumed = published;
    changed.notify_all();
}
