#pragma once
// The pipe's lines between the thread that reads the FIFO and the thread that
// handles them. Reading never waits for handling: a line may wait for the
// engine (a "param " line) or for a reader of its answer, and the FIFO must
// still be read meanwhile, or an "estop" written behind a flood of such lines
// would sit unread in it. What waits is bounded by lines and by bytes; a line
// beyond either bound is dropped and counted.
//
// Threads: Push from the reading thread, Pop from the handling thread, Close
// from either or the owner's.
#include <juce_core/juce_core.h>
#include <condition_variable>
#include <deque>
#include <mutex>

class PipeLineQueue
{
public:
    static constexpr size_t lineLimit = 100000;
    static constexpr size_t byteLimit = 16u << 20;

    /// False when the line was dropped: the queue is full or closed.
    bool Push(const juce::String& line);
    /// The next line, waiting at most `timeoutMs` for one; false when none
    /// came or the queue is closed.
    bool Pop(juce::String& line, int timeoutMs);
    /// Wakes a waiting Pop; every later Push and Pop fails.
    void Close();
    /// Lines dropped since the last call (and resets the count).
    size_t TakeDropped();

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<juce::String> lines;
    size_t bytes = 0, dropped = 0;
    bool closed = false;
};
