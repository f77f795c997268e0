// Work that other threads hand to the engine thread: it touches the
// interpreter, which only the engine thread may change while it runs.
#include "motion/engine/MotionEngine.h"

struct MotionEngine::QueuedTask
{
    std::function<void()> work;
    juce::WaitableEvent done;
};

bool MotionEngine::RunOnEngineThread(std::function<void()> task, int timeoutMs)
{
    if (!task) return true;
    if (juce::Thread::getCurrentThreadId() == getThreadId() || !isThreadRunning())
    {
        task();
        return true;
    }
    auto queued = std::make_shared<QueuedTask>();
    queued->work = std::move(task);
    {
        std::lock_guard<std::mutex> g(taskLock);
        tasks.push_back(queued);
        tasksQueued.store(true, std::memory_order_release);
    }
    return queued->done.wait((double) timeoutMs);
}

void MotionEngine::RunQueuedTasks()
{
    if (!tasksQueued.load(std::memory_order_acquire)) return;
    std::vector<std::shared_ptr<QueuedTask>> now;
    {
        std::lock_guard<std::mutex> g(taskLock);
        now.swap(tasks);
        tasksQueued.store(false, std::memory_order_relaxed);
    }
    for (const auto& t : now)
    {
        t->work();
        t->done.signal();
    }
}
