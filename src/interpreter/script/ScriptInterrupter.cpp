/*
 * Keeps a table of the script entries now running and interrupts their threads by signal. Register
 * puts an entry in a slot; Signal finds the slots that match a request and signals their threads
 * until these entries are gone or time runs out; Handler, on the signalled thread, picks that
 * thread's deepest entry and jumps out through Leave. The request must be set before the signal is
 * sent, since Handler ignores an entry for which Wanted is false.
 */
#include "interpreter/script/ScriptInterrupter.h"
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <link.h>
#include <mutex>
#include <thread>
#include <ucontext.h>

namespace
{
constexpr int slotCount = 64;
constexpr int maxRanges = 4;

// Registered entries. The handler reads them without a lock; everything else
// changes or walks them under `registryLock`, so that a thread found here is
// still inside its entry (and alive) while it is being signalled.
std::atomic<ScriptInterrupter::Entry*> slots[slotCount];
std::mutex registryLock;

// Executable ranges of the engine library, found once.
struct CodeRange { uintptr_t begin, end; };
CodeRange ranges[maxRanges];
int rangeCount = 0;
std::once_flag installOnce;

int FindEngineCode(dl_phdr_info* info, size_t, void*)
{
    // If no loaded object matches, `rangeCount` stays 0, InEngineCode answers false, and scripts
    // end only at the polled checks.
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libduktape") == nullptr) return 0;
    for (int i = 0; i < info->dlpi_phnum && rangeCount < maxRanges; ++i)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        ranges[rangeCount++] = { begin, begin + segment.p_memsz };
    }
    return 1;
}
}

int ScriptInterrupter::SignalNumber()
{
    return SIGRTMIN + 6;
}

void ScriptInterrupter::Install()
{
    std::call_once(installOnce, [] {
        // The ranges are filled before the handler is installed and not changed afterwards, so
        // Handler can read them without a lock.
        dl_iterate_phdr(&FindEngineCode, nullptr);
        struct sigaction action {};
        action.sa_sigaction = &ScriptInterrupter::Handler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SignalNumber(), &action, nullptr);
    });
}

bool ScriptInterrupter::InEngineCode(void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    const auto pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    for (int i = 0; i < rangeCount; ++i)
        if (pc >= ranges[i].begin && pc < ranges[i].end) return true;
    return false;
}

void ScriptInterrupter::Handler(int, siginfo_t*, void* context)
{
    // The interrupted code may be about to read errno, so it is put back when the handler returns.
    const int savedErrno = errno;
    const pthread_t self = pthread_self();
    Entry* innermost = nullptr;
    for (auto& slot : slots)
    {
        Entry* e = slot.load(std::memory_order_acquire);
        if (e != nullptr && pthread_equal(e->thread, self) && (innermost == nullptr || e->depth > innermost->depth))
            innermost = e;
    }
    if (innermost != nullptr && Wanted(*innermost) && InEngineCode(context))
        Leave(*innermost, Stopped);
    errno = savedErrno;
}

bool ScriptInterrupter::Register(Entry& entry)
{
    Install();
    entry.thread = pthread_self();
    std::lock_guard<std::mutex> lock(registryLock);
    // Depth counts over all heaps on the thread: with depths 1 and 2 registered, the new entry
    // gets 3.
    int depth = 1;
    int free = -1;
    for (int i = 0; i < slotCount; ++i)
    {
        const Entry* e = slots[i].load(std::memory_order_relaxed);
        if (e == nullptr) { if (free < 0) free = i; continue; }
        if (pthread_equal(e->thread, entry.thread) && e->depth >= depth) depth = e->depth + 1;
    }
    entry.depth = depth;
    if (free < 0) return false;
    // Release order publishes the filled-in entry; it pairs with the acquire load in Handler,
    // which may run right after.
    slots[free].store(&entry, std::memory_order_release);
    return true;
}

void ScriptInterrupter::Unregister(Entry& entry)
{
    std::lock_guard<std::mutex> lock(registryLock);
    for (auto& slot : slots)
        if (slot.load(std::memory_order_relaxed) == &entry) slot.store(nullptr, std::memory_order_release);
}

bool ScriptInterrupter::Request(const std::atomic<bool>* stop, int timeoutMs)
{
    return Signal(stop, nullptr, timeoutMs);
}

bool ScriptInterrupter::RequestLeave(Entry& entry, int timeoutMs)
{
    entry.leave.store(true);
    return Signal(nullptr, &entry, timeoutMs);
}

// Signals the threads of the entries with this stop request (or the one
// entry), every millisecond until none is registered any more.
bool ScriptInterrupter::Signal(const std::atomic<bool>* stop, const Entry* only, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const pthread_t self = pthread_self();
    for (;;)
    {
        bool running = false;
        {
            std::lock_guard<std::mutex> lock(registryLock);
            for (auto& slot : slots)
            {
                const Entry* e = slot.load(std::memory_order_relaxed);
                if (e == nullptr || (only != nullptr ? e != only : e->stop != stop)) continue;
                // The caller's own entries end at their next check; waiting
                // for them here would wait for ourselves.
                if (pthread_equal(e->thread, self)) continue;
                running = true;
                pthread_kill(e->thread, SignalNumber());
            }
        }
        if (!running) return true;
        // Tested after a round of signals, so a timeout of 0 still sends one round.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The lock is free during the sleep, so that Unregister can empty the slot being waited
        // for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ScriptInterrupter::Leave(Entry& entry, Reason reason)
{
    // sigsetjmp returns just 1, so the reason travels in the entry. The jump also restores the
    // signal mask saved there, which unblocks the signal when leaving from Handler.
    entry.reason = reason;
    siglongjmp(entry.jump, 1);
}
