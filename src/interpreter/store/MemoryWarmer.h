#pragma once
// Faults in the pages of a load's two big buffers (the text and the index)
// on a thread of its own, ahead of the thread that fills them. Fresh memory
// costs the kernel a page clear on first touch, on a virtual machine more
// than reading the file itself; done here, that cost leaves the loading
// thread whenever another core is free. The warmer only ever makes pages
// present: what the filling thread writes is never changed, whichever of the
// two touches a page first, so the result is the same with or without it.
//
// The thread warms the text ahead of the filler as far as it goes, and the
// index at most `recordLead` bytes ahead of the filler's place in it (the
// index's region is sized by an estimate that may be far too large). It ends
// when both are warm or Stop is called; Stop waits for at most the one chunk
// being warmed. Without a thread (the process may run on one processor only,
// none could be started, or the system cannot populate pages) the load
// simply touches its pages itself.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class MemoryWarmer
{
public:
    static constexpr size_t chunk = size_t(2) << 20;          // one huge page
    static constexpr size_t recordLead = size_t(8) << 20;

    MemoryWarmer() = default;
    ~MemoryWarmer() { Stop(); }
    MemoryWarmer(const MemoryWarmer&) = delete;
    MemoryWarmer& operator=(const MemoryWarmer&) = delete;

    /// Starts the thread over `textBytes` at `text` and `recordBytes` at
    /// `records` (both aligned to `chunk`; either may be empty), the filler
    /// already `textDone` and `recordsDone` bytes into them. False when no
    /// thread could be started.
    bool Start(char* text, size_t textBytes, size_t textDone, char* records, size_t recordBytes, size_t recordsDone);
    bool Running() const { return thread.joinable(); }
    /// How far the filler has come into each buffer.
    void Progress(size_t textDone, size_t recordsDone);
    /// Ends the thread and waits for it; nothing is touched after it returns.
    void Stop();

private:
    void Run();

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex.
    bool stop = false;
    size_t textFilled = 0;
    size_t recordsFilled = 0;
    // The filler's thread only: what it last told.
    size_t textReported = 0;
    size_t recordsReported = 0;
    // Set before the thread starts.
    char* text = nullptr;
    size_t textSize = 0;
    char* records = nullptr;
    size_t recordSize = 0;
};
