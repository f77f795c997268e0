// Work that other threads hand to the engine thread: it touches the
// interpreter, which only the engine thread may change while it runs.
#include "motion/engine/MotionEngine.h"
#include "motion/engine/EngineSettings.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <algorithm>

struct MotionEngine::QueuedTask
{
    std::function<void()> work;
    juce::WaitableEvent done;
};

bool MotionEngine::RunOnEngineThread(std::function<void()> task, int timeoutMs, bool withdrawLate)
{
    if (!task) return true;
    if (juce::Thread::getCurrentThreadId() == getThreadId() || !isThreadRunning())
    {
        task();
        plannerSettingsStale = true;
        PublishModal();
        return true;
    }
    auto queued = std::make_shared<QueuedTask>();
    queued->work = std::move(task);
    {
        std::lock_guard<std::mutex> g(taskLock);
        tasks.push_back(queued);
        tasksQueued.store(true, std::memory_order_release);
    }
    if (queued->done.wait((double) timeoutMs)) return true;
    if (!withdrawLate) return false;
    {
        std::lock_guard<std::mutex> g(taskLock);
        const auto it = std::find(tasks.begin(), tasks.end(), queued);
        if (it != tasks.end())
        {
            tasks.erase(it);
            tasksQueued.store(!tasks.empty(), std::memory_order_relaxed);
            return false;
        }
    }
    // Begun: it is the loop's now and will be made; tasks are short, so its
    // end is near.
    queued->done.wait((double) timeoutMs);
    return true;
}

bool MotionEngine::ChangeOutputsNow(const std::function<void(ModalState&)>& change, int timeoutMs)
{
    return RunOnEngineThread(
        [this, change] {
            if (Interpreter::InterpreterInstance != nullptr)
                change(Interpreter::InterpreterInstance->state.modal);
            modalTrail.ChangeAll(change);
        },
        timeoutMs);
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
        t->work();
    // Before anyone is told: a caller that changed the settings or the modal
    // state has its change taken (planner record, GetModalState) as soon as
    // its call returns.
    if (!now.empty())
    {
        plannerSettingsStale = true;
        PublishModal();
    }
    for (const auto& t : now)
        t->done.signal();
}

PlannerSettings& MotionEngine::PlannerRecord()
{
    static PlannerSettings record;
    return record;
}

void MotionEngine::HandOverPlannerSettings()
{
    PlannerSettings& record = PlannerRecord();
    if (plannerSettingsStale.exchange(false) || interp->GetState() == MotionCmd::StateIdle)
        // Whole fields: an override may be stored into the value meanwhile.
        record = EnginePlannerSettings::Snapshot();
    else
        record.TakeLive(EnginePlannerSettings::Current());
}
