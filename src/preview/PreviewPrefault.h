#pragma once
// Faults fresh memory in ahead of the threads that will write it, on a thread
// of its own. On some machines the first write to a fresh page costs the
// kernel (and the hypervisor below it) more than the work done with the page:
// a large preview writes tens of megabytes of new vertices, and the builder's
// threads would otherwise stop at every huge page until it is cleared. Here
// the pages are faulted in while the builder still works on the ones before.
//
// Faulting in (MADV_POPULATE_WRITE) does not change a byte of the memory, so
// what is built stays the same whether a region was faulted in before, while
// or after its writer got there, or not at all (an old kernel, no thread to be
// had: requests are then dropped).
//
// Threads: Start, Stop and the destructor on the thread that owns the regions
// (the builder's); Request on any thread. The caller keeps every requested
// region mapped until Stop has returned.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class PreviewPrefault
{
public:
    PreviewPrefault() = default;
    ~PreviewPrefault() { Stop(); }
    PreviewPrefault(const PreviewPrefault&) = delete;
    PreviewPrefault& operator=(const PreviewPrefault&) = delete;

    /// Starts the thread; false when none could be had (requests are dropped).
    bool Start();
    /// Ends the thread after at most one more step of faulting in and waits
    /// for it; requests still queued are dropped. Safe to call again.
    void Stop();
    bool IsRunning() const { return thread.joinable(); }

    /// Queues the whole pages inside [begin, begin + bytes) to be faulted in
    /// after those queued before. Dropped when the thread does not run, the
    /// queue is full or the kernel cannot fault in ahead.
    void Request(void* begin, size_t bytes);

    /// Bytes faulted in per step: one huge page, so Stop never waits long.
    static constexpr size_t stepBytes = size_t(2) << 20;
    static constexpr int queueLength = 8;

private:
    struct Region
    {
        char* begin;
        size_t bytes;
    };

    void Run();

    std::mutex mutex;
    std::condition_variable wake;
    Region queue[queueLength] = {};   // guarded by mutex
    int head = 0;                     // guarded by mutex
    int queued = 0;                   // guarded by mutex
    bool stopping = false;            // guarded by mutex
    bool unsupported = false;         // guarded by mutex: the kernel refused once
    std::thread thread;
};
