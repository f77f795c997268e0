/*
 * Runs numbered jobs on helper threads and the calling thread together, all drawing from one index
 * counter under a mutex. Run publishes the job and wakes the helpers, each thread takes indices in
 * Take until none is left, and Run returns once those begun have ended. Prepare, called before a
 * run, has helpers reserve heap room on their own threads and does not wait for them.
 */
#include "import/gerber/GerberPassCrew.h"
#include <system_error>

GerberPassCrew::GerberPassCrew(size_t helpers)
{
    threads.reserve(helpers);
    for (size_t k = 0; k < helpers; ++k)
    {
        try
        {
            threads.emplace_back([this, k] { Loop(k); });
        }
        catch (const std::system_error&)
        {
            break;   // no more threads to be had: fewer do the work
        }
    }
}

GerberPassCrew::~GerberPassCrew()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
}

void GerberPassCrew::Prepare(size_t helpers, size_t vertices)
{
    if (threads.empty() || helpers == 0) return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++prepareGeneration;
        prepareCount = helpers;
        prepareVertices = vertices;
    }
    wake.notify_all();
}

void GerberPassCrew::Run(size_t jobs, const std::function<void(size_t)>& fn)
{
    if (jobs == 0) return;
    std::unique_lock<std::mutex> lock(mutex);
    job = &fn;
    next = 0;
    count = jobs;
    failure = nullptr;
    ++jobGeneration;
    lock.unlock();
    wake.notify_all();
    lock.lock();
    Take(lock);
    // Helpers that took an index finish it; none takes one after this.
    finished.wait(lock, [this] { return busy == 0 && next >= count; });
    // Cleared under the lock, so that a helper waking late finds no job and never calls through a
    // pointer to the caller's function after Run has returned.
    job = nullptr;
    count = 0;
    next = 0;
    const std::exception_ptr failed = failure;
    failure = nullptr;
    lock.unlock();
    if (failed) std::rethrow_exception(failed);
}

void GerberPassCrew::Take(std::unique_lock<std::mutex>& lock)
{
    while (job != nullptr && next < count)
    {
        const size_t k = next++;
        const std::function<void(size_t)>* fn = job;
        // Counted before the lock is dropped: otherwise Run could see no index left and nobody
        // busy, and return while this one still runs.
        ++busy;
        lock.unlock();
        std::exception_ptr failed;
        try
        {
            (*fn)(k);
        }
        catch (...)
        {
            failed = std::current_exception();
        }
        lock.lock();
        // With 5 jobs, a throw in index 1 while index 2 runs sets next from 3 to 5: index 2
        // finishes, 3 and 4 never start, and Run rethrows the first failure kept.
        if (failed)
        {
            if (!failure) failure = failed;
            next = count;   // the indices not yet begun are skipped
        }
        --busy;
    }
    if (busy == 0) finished.notify_all();
}

void GerberPassCrew::Loop(size_t index)
{
    // The room stays held until the helper ends, with the crew: the passes
    // are grown in it.
    GerberHeapReserve room;
    unsigned seenPrepare = 0, seenJob = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        wake.wait(lock, [&] { return closing || prepareGeneration != seenPrepare || jobGeneration != seenJob; });
        if (closing) break;
        // Looked at before the job, so a helper with both pending has its room before it takes an
        // index.
        if (prepareGeneration != seenPrepare)
        {
            seenPrepare = prepareGeneration;
            if (index >= prepareCount) continue;
            const size_t vertices = prepareVertices;
            lock.unlock();
            try
            {
                room.ReserveFor(vertices);
            }
            catch (...)
            {
                // Less room only makes the pass pay its page faults.
            }
            lock.lock();
            continue;
        }
        seenJob = jobGeneration;
        Take(lock);
    }
    lock.unlock();
}
