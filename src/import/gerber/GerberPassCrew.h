#pragma once
// Threads beside the import thread for the polygon work of one board.
//
// They start before the copper is built and stay until the passes are
// grown, so that they share the element outlines and the making of the
// import thread's room, and then make room on their own heaps for the
// passes while the import thread unites the copper (a pass on a thread of
// its own works in memory nobody touched before, and that first touch costs
// about as much as growing the pass). Each job
// is given out by index: which thread takes which index changes nothing in
// what a job makes.
//
// With no helpers everything runs on the calling thread, in index order.
// Every helper is joined by the destructor, also after a failure.
#include "import/gerber/GerberHeapReserve.h"
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class GerberPassCrew
{
public:
    /// Starts up to `helpers` threads (fewer when the system gives fewer).
    explicit GerberPassCrew(size_t helpers);
    ~GerberPassCrew();
    GerberPassCrew(const GerberPassCrew&) = delete;
    GerberPassCrew& operator=(const GerberPassCrew&) = delete;

    size_t Helpers() const { return threads.size(); }

    /// The first `helpers` helpers make room for a pass over `vertices`
    /// input vertices on their own heaps; returns at once.
    void Prepare(size_t helpers, size_t vertices);
    /// fn(k) for every k below `jobs`, each once, on this thread and the
    /// helpers; returns when all are done and rethrows the first failure
    /// (the indices not yet begun are then skipped).
    void Run(size_t jobs, const std::function<void(size_t)>& fn);

private:
    void Loop(size_t index);
    /// Takes indices of the running job until none is left; `lock` holds
    /// the mutex on entry and on return.
    void Take(std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    bool closing = false;
    // Room asked for: a generation, how many helpers, for how many vertices.
    unsigned prepareGeneration = 0;
    size_t prepareCount = 0, prepareVertices = 0;
    // The job running: a generation, the next index, the count, the helpers still in it.
    unsigned jobGeneration = 0;
    const std::function<void(size_t)>* job = nullptr;
    size_t next = 0, count = 0, busy = 0;
    std::exception_ptr failure;
};
