#pragma once
// Faults fresh memory in on a thread of its own, ahead of the thread that
// will write it. On a virtual machine the first write to a fresh page costs
// the kernel (and the hypervisor below it) a page clear, often more than the
// work the writer then does with the page; faulted in here, that cost leaves
// the writer whenever another processor is free.
//
// Faulting in (MADV_POPULATE_WRITE) does not change a byte of the memory, so
// what the writer makes is the same whether a page was faulted in before,
// while or after the writer got there, or not at all: without a thread, or
// once the kernel refuses, requests are dropped and the writer faults its
// pages in itself.
//
// The thread takes one step (a huge page) of each queued region in turn, the
// oldest first: Stop never waits long, and a long region does not hold up a
// short one queued after it. A region may follow its writer (Reached): pages
// the writer has come to are left to it, and a region with a lead is faulted
// in only as far as the writer's place plus the lead, for memory sized by an
// estimate that may be far too large.
//
// Threads: Start, Stop, IsRunning and the destructor on the thread that owns
// the regions; Request and Reached on any thread. The owner keeps every
// requested region mapped until Stop has returned.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class PageWarmer
{
public:
    /// Bytes faulted in per step: one huge page.
    static constexpr size_t stepBytes = size_t(2) << 20;
    static constexpr int queueLength = 8;

    PageWarmer() = default;
    ~PageWarmer() { Stop(); }
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    /// Starts the thread; false (requests are then dropped) when none could
    /// be had, when the kernel has refused to fault in ahead before, or when
    /// the process may run on one processor only: the thread could then only
    /// take turns with the writer, and the turns cost more than they save.
    bool Start();
    /// Ends the thread after at most one more step and waits for it; what is
    /// still queued is dropped. Safe to call again.
    void Stop();
    bool IsRunning() const { return thread.joinable(); }

    /// Queues the whole pages inside [begin, begin + bytes). Dropped when the
    /// thread does not run or the queue is full.
    void Request(void* begin, size_t bytes) { Request(begin, bytes, 0, 0); }
    /// The same for a region whose writer is already `done` bytes into it;
    /// with a `lead`, only the steps that start less than `lead` bytes past
    /// the writer's place are faulted in.
    void Request(void* begin, size_t bytes, size_t done, size_t lead);
    /// The writer of the region that holds the bytes just before `at` has
    /// come as far as `at`.
    void Reached(const void* at);

    /// More than one processor to run on.
    static bool SpareProcessor();

private:
    struct Region
    {
        char* begin;        // whole pages from here
        size_t bytes;
        const char* last;   // the end as requested, to tell whose writer Reached names
        size_t next;        // offset of the next step
        size_t filled;      // offset the writer has reached
        size_t lead;        // 0: none
    };

    void Run();
    /// Moves r.next past what the writer has reached; true when a step is
    /// left to take now.
    static bool HasRoom(Region& r);
    static bool Finished(const Region& r);
    bool AnyRoom();

    std::mutex mutex;
    std::condition_variable wake;
    Region queue[queueLength] = {};   // guarded by mutex, oldest first
    int queued = 0;                   // guarded by mutex
    int turn = 0;                     // guarded by mutex: the region whose step is next
    bool running = false;             // guarded by mutex: requests are taken
    bool stopping = false;            // guarded by mutex
    std::thread thread;
};
