#include "core/PageWarmer.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14; older headers lack the name
#endif

namespace
{
// A kernel without the call says so once for the whole process.
std::atomic<bool> refused { false };

size_t StepAfter(size_t offset)
{
    return (offset + PageWarmer::stepBytes - 1) / PageWarmer::stepBytes * PageWarmer::stepBytes;
}
}

bool PageWarmer::SpareProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 1;
}

bool PageWarmer::Start()
{
    if (thread.joinable()) return true;
    if (refused.load(std::memory_order_relaxed) || !SpareProcessor()) return false;
    {
        const std::lock_guard<std::mutex> g(mutex);
        stopping = false;
        running = true;
        queued = 0;
        turn = 0;
    }
    try
    {
        thread = std::thread([this] { Run(); });
    }
    catch (const std::exception&)
    {
        const std::lock_guard<std::mutex> g(mutex);
        running = false;
        return false;
    }
    return true;
}

void PageWarmer::Stop()
{
    if (!thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> g(mutex);
        stopping = true;
        running = false;
        queued = 0;
    }
    wake.notify_one();
    thread.join();
}

void PageWarmer::Request(void* begin, size_t bytes, size_t done, size_t lead)
{
    // Whole pages only: the pages at either end may hold other data.
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t at = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t from = (at + page - 1) / page * page;
    const uintptr_t to = (at + bytes) / page * page;
    if (begin == nullptr || to <= from) return;
    {
        const std::lock_guard<std::mutex> g(mutex);
        if (!running || queued == queueLength) return;
        const size_t filled = at + done > from ? at + done - from : 0;
        queue[queued++] = { reinterpret_cast<char*>(from), to - from, static_cast<const char*>(begin) + bytes, 0, filled,
                            lead };
    }
    wake.notify_one();
}

void PageWarmer::Reached(const void* at)
{
    const char* const p = static_cast<const char*>(at);
    bool opened = false;
    {
        const std::lock_guard<std::mutex> g(mutex);
        for (int k = 0; k < queued; ++k)
        {
            Region& r = queue[k];
            if (p <= r.begin || p > r.last) continue;
            // Only a region that waits for its writer needs the thread woken;
            // a writer of small blocks must not wake it for every one.
            const bool had = HasRoom(r);
            r.filled = std::max(r.filled, static_cast<size_t>(p - r.begin));
            opened = r.lead != 0 && !had && HasRoom(r);
            break;
        }
    }
    if (opened) wake.notify_one();
}

bool PageWarmer::HasRoom(Region& r)
{
    // Steps the writer has come to are its own: it touches them itself.
    r.next = std::max(r.next, StepAfter(r.filled));
    const size_t limit = r.lead != 0 ? std::min(r.bytes, r.filled + r.lead) : r.bytes;
    return r.next < limit;
}

bool PageWarmer::Finished(const Region& r)
{
    return r.next >= r.bytes || r.filled >= r.bytes;
}

bool PageWarmer::AnyRoom()
{
    // Regions done with, also those whose writer got to the end first, make
    // room for new ones.
    bool room = false;
    for (int k = 0; k < queued;)
    {
        const bool has = HasRoom(queue[k]);
        if (!has && Finished(queue[k]))
        {
            std::copy(queue + k + 1, queue + queued, queue + k);
            --queued;
            if (turn > k) --turn;
            continue;
        }
        room = room || has;
        ++k;
    }
    return room;
}

void PageWarmer::Run()
{
    std::unique_lock<std::mutex> g(mutex);
    for (;;)
    {
        wake.wait(g, [this] { return stopping || AnyRoom(); });
        if (stopping) return;
        if (turn >= queued) turn = 0;
        while (!HasRoom(queue[turn])) turn = (turn + 1) % queued;
        Region& r = queue[turn];
        const size_t n = std::min(stepBytes, r.bytes - r.next);
        char* const step = r.begin + r.next;
        r.next += n;
        if (Finished(r))
        {
            std::copy(queue + turn + 1, queue + queued, queue + turn);
            --queued;
        }
        else
            ++turn;
        g.unlock();
        // Fails for a kernel without the call (EINVAL) or with no memory
        // left; either way the writers fault their pages in themselves, as
        // without this thread.
        const bool ok = madvise(step, n, MADV_POPULATE_WRITE) == 0;
        const int error = ok ? 0 : errno;
        g.lock();
        if (!ok)
        {
            if (error == EINVAL) refused.store(true, std::memory_order_relaxed);
            queued = 0;
        }
    }
}
