#include "command/pipe/PipeLineQueue.h"
#include <chrono>

namespace
{
size_t SizeOf(const juce::String& line)
{
    return line.getNumBytesAsUTF8() + 1;
}
}

bool PipeLineQueue::Push(const juce::String& line)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (closed) return false;
        if (lines.size() >= lineLimit || bytes + SizeOf(line) > byteLimit)
        {
            ++dropped;
            return false;
        }
        bytes += SizeOf(line);
        lines.push_back(line);
    }
    wake.notify_one();
    return true;
}

bool PipeLineQueue::Pop(juce::String& line, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return closed || !lines.empty(); }))
        return false;
    if (closed) return false;
    line = std::move(lines.front());
    lines.pop_front();
    bytes -= SizeOf(line);
    return true;
}

void PipeLineQueue::Close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        lines.clear();
        bytes = 0;
    }
    wake.notify_all();
}

size_t PipeLineQueue::TakeDropped()
{
    const std::lock_guard<std::mutex> lock(mutex);
    const size_t n = dropped;
    dropped = 0;
    return n;
}
