#include "command/pipe/PipeEngineWait.h"
#include "command/pipe/PipeParameters.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <atomic>
#include <memory>

namespace
{
std::atomic<bool> heldUp { false };
}

namespace PipeEngineWait
{
bool EngineHeldUp()
{
    return heldUp.load();
}

bool Run(const std::function<void()>& given, bool needsResult)
{
    // What the pipe wrote before this line is in place before it runs.
    const std::function<void()> work = [given] {
        PipeParameters::ApplyQueuedWrites();
        given();
    };
    MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr)
    {
        work();
        return true;
    }
    const bool held = heldUp.load();
    if (held && needsResult) return false;
    // Any of these that the engine runs shows it has caught up.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto task = [work, ran] {
        work();
        ran->store(true);
        heldUp.store(false);
    };
    if (engine->RunOnEngineThread(task, held ? 0 : waitMs)) return true;
    heldUp.store(true);
    // The task may have run between the time-out and the line above.
    if (ran->load()) heldUp.store(false);
    return false;
}
}
