/*
 * Runs one worker over a ring of page ranges that callers fill under the mutex. The worker
 * advances the front range by one step while locked, then populates that step unlocked, so callers
 * wait only for bookkeeping. Stop empties the ring and joins; a later Start can reuse the object.
 */
#include "preview/PreviewPrefault.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14; older headers lack the name
#endif

bool PreviewPrefault::Start()
{
    // Assigning to a joinable std::thread would call std::terminate.
    if (thread.joinable()) return true;
    {
        const std::lock_guard<std::mutex> g(mutex);
        stopping = false;
        head = 0;
        queued = 0;
    }
    try
    {
        thread = std::thread([this] { Run(); });
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

void PreviewPrefault::Stop()
{
    if (!thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> g(mutex);
        stopping = true;
        queued = 0;
    }
    wake.notify_one();
    thread.join();
}

void PreviewPrefault::Request(void* begin, size_t bytes)
{
    // Whole pages only: the pages at either end may hold other data.
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, begin 5000 and 10000 bytes give from 8192 and to 12288: one page.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) / page * page;
    if (begin == nullptr || to <= from) return;
    {
        const std::lock_guard<std::mutex> g(mutex);
        if (!thread.joinable() || stopping || unsupported || queued == queueLength) return;
        queue[(head + queued) % queueLength] = { reinterpret_cast<char*>(from), to - from };
        ++queued;
    }
    wake.notify_one();
}

void PreviewPrefault::Run()
{
    std::unique_lock<std::mutex> g(mutex);
    for (;;)
    {
        wake.wait(g, [this] { return stopping || queued > 0; });
        if (stopping) return;
        Region& r = queue[head];
        const size_t n = std::min(r.bytes, stepBytes);
        char* const at = r.begin;
        // The region is advanced before unlocking: once it is popped, Request may overwrite the
        // slot r refers to.
        r.begin += n;
        r.bytes -= n;
        if (r.bytes == 0)
        {
            head = (head + 1) % queueLength;
            --queued;
        }
        g.unlock();
        // Fails only for a kernel without the call (EINVAL) or no memory left;
        // either way the writer faults the pages in itself, as without us.
        const bool ok = madvise(at, n, MADV_POPULATE_WRITE) == 0;
        // errno is read before relocking, which could overwrite it.
        const int error = ok ? 0 : errno;
        g.lock();
        if (error == EINVAL)
        {
            // Start leaves this flag set, so a restarted thread still gets no requests.
            unsupported = true;
            queued = 0;
        }
    }
}
