#pragma once
// Ends a JavaScript run that another thread asked to stop, even one that never
// calls back into native code (`while (true) {}`).
//
// The engine library offers no hook that runs during byte code, so a stop is
// delivered as a signal to the thread that runs the script. The signal handler
// leaves the script (siglongjmp to the guarded entry, ScriptHeap::Enter) only
// when the thread was interrupted inside the engine library's own code: there
// it holds no C library lock and no object of ours with a destructor, because
// the native functions of the script API keep no such object alive across a
// call into the engine. Anywhere else (the C library, the allocator, a native
// function) the handler returns, and the signal is sent again a millisecond
// later; the allocator and the native functions also check the request
// themselves. The heap that was left is never touched again: its owner frees
// its memory block by block (ScriptHeap).
//
// Entries nest when a native function enters another heap on the same thread;
// the handler only ever leaves the innermost one.
//
// Threads: Register and Unregister are called by the thread that runs the
// entry; Request by any thread; the handler runs on the interrupted thread.

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <pthread.h>

class ScriptInterrupter
{
public:
    /// Why an entry was left through its jump buffer.
    enum Reason : int { None = 0, Stopped = 1, Fatal = 2 };

    /// One guarded entry into a script heap, on the stack of the thread that
    /// runs it. `stop` is the stop request of the heap's owner.
    struct Entry
    {
        pthread_t thread;
        int depth = 0;
        const std::atomic<bool>* stop = nullptr;
        std::atomic<bool> leave{ false };   // this entry alone is to end (its thread exits)
        Entry* outer = nullptr;         // the same heap's enclosing entry, if any
        volatile sig_atomic_t reason = None;
        sigjmp_buf jump;
    };

    /// Makes the entry reachable by the signal handler (installed on first
    /// use). False when every slot is taken: the entry then still stops at the
    /// allocator's and the native functions' own checks.
    static bool Register(Entry& entry);
    static void Unregister(Entry& entry);

    /// Signals every other thread that runs an entry with this stop request,
    /// again every millisecond, until no such entry is left or `timeoutMs` has
    /// passed. The caller has already set the request. True when none is left.
    static bool Request(const std::atomic<bool>* stop, int timeoutMs);

    /// Ends the one entry (its `leave` request), signalling its thread as
    /// Request does; from another thread than the entry's.
    static bool RequestLeave(Entry& entry, int timeoutMs);

    /// Whether the entry is to end: its own or its owner's request.
    static bool Wanted(const Entry& entry)
    {
        return entry.leave.load(std::memory_order_relaxed)
            || (entry.stop != nullptr && entry.stop->load(std::memory_order_relaxed));
    }

    /// Leaves `entry` at once (never returns). Only on the entry's own thread.
    [[noreturn]] static void Leave(Entry& entry, Reason reason);

    /// The signal used (a real-time signal the rest of the program leaves alone).
    static int SignalNumber();

private:
    static bool Signal(const std::atomic<bool>* stop, const Entry* only, int timeoutMs);
    static void Install();
    static void Handler(int, siginfo_t*, void* context);
    static bool InEngineCode(void* context);
};
