// Immediate records (spindle, coolant and outputs sent outside the ring), jog
// requests, and the way back to where a program paused after a jog there.
#include <algorithm>
#include <cmath>
#include <functional>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/Axis.h"
#include "core/AxisVec.h"
#include "core/TranslationTable.h"
#include "core/Units.h"
#include "interpreter/InterpCls.h"
#include "motion/engine/EngineSettings.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"

namespace
{
bool FirmwareAccepted()
{
    return ControllerStateInstance != nullptr && ControllerStateInstance->Snapshot().firmwareAccepted;
}

uint32_t NowMs()
{
    return juce::Time::getMillisecondCounter();
}
}

// The planner reads the overrides every step on the engine thread from the
// value handed in; the settings keep them through the report, told first so
// that a hand-out after it hands the new factor in again.
void MotionEngine::SetFeedOverride(double factor)
{
    const double f = std::clamp(factor, 0.01, 2.5);
    if (EngineSettingsReport* report = EngineSettings::Reports::Get()) report->FeedOverride(f);
    EnginePlannerSettings::StoreOverride(&PlannerSettings::speedFeedOverride, f);
}

void MotionEngine::SetTraverseOverride(double factor)
{
    const double f = std::clamp(factor, 0.01, 2.5);
    if (EngineSettingsReport* report = EngineSettings::Reports::Get()) report->TraverseOverride(f);
    EnginePlannerSettings::StoreOverride(&PlannerSettings::speedTraverseOverride, f);
}

void MotionEngine::PushImmediate(MotionCmd::Data* record)
{
    if (record == nullptr)
        return;
    const ControllerStatus s = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot() : ControllerStatus();
    if (! s.firmwareAccepted || s.openTime == 0)
    {
        delete record;
        return;
    }
    std::lock_guard<std::recursive_mutex> g(immediateLock);
    immediateList.push_back({ record, s.openTime });
    ++immediatePending;
}

void MotionEngine::ProcessImmediate()
{
    if (immediatePending == 0)
        return;
    // Taken out whole, so a controller slow to make room never keeps the
    // pushing thread waiting on the lock.
    std::vector<ImmediateRecord> records;
    {
        std::lock_guard<std::recursive_mutex> g(immediateLock);
        records.swap(immediateList);
        immediatePending = 0;
    }
    static const double noPosition[9] = {};
    // After one record failed the rest are dropped with it: they were meant
    // for the same controller, and each could wait out its own time-out.
    int64_t lostOn = 0;
    for (const ImmediateRecord& r : records)
    {
        switch (r.record->type)
        {
            case MotionCmd::Begin: case MotionCmd::MoveTraverse: case MotionCmd::MoveLine:
            case MotionCmd::MoveArc: case MotionCmd::Jog: case MotionCmd::Probe:
                break;
            default:
                if (lostOn == 0 && ! exitRequested && ! Output(r.openTime, -1, r.record, noPosition, false))
                    lostOn = r.openTime;
                break;
        }
        delete r.record;
    }
    // Under a run the connection check reports the disconnection once; an
    // idle engine has nobody else to say the records never went out.
    if (lostOn != 0 && GetState() == EngineIdle && ! exitRequested && lossSaidFor != lostOn)
    {
        // Said once: the connection check says nothing more of this loss.
        if (ControllerLost(lostOn)) lossSaidFor = lostOn;
        ShowAlertWindowAsync(false, Translation::Tr("Error"), ControllerLost(lostOn) ? "Controller disconnected!"
                                                                         : "Connection with controller failed.");
    }
}

void MotionEngine::ClearImmediate()
{
    std::lock_guard<std::recursive_mutex> g(immediateLock);
    for (const ImmediateRecord& r : immediateList)
        delete r.record;
    immediateList.clear();
    immediatePending = 0;
}

bool MotionEngine::Jog(int32_t bits, double speed)
{
    std::unique_lock<std::recursive_mutex> g(jogLock);
    if (bits == 0)
        jogReleaseNeeded = false;
    else if (jogReleaseNeeded)
        return false;
    if (inputJogActive || mpgJogActive || GetCtrlAbort() != 0 || ! FirmwareAccepted())
        return false;
    // A program running or held (not standing at its own pause) has no jog
    // to steer: the request moves nothing and must not read as a jog under
    // way, nor leave bits that a later stop takes for a key held through it.
    if (bits != 0 && JogRefusal() != nullptr)
        return false;
    jogBits = bits;
    // A stop asked for on another thread since the test above wins.
    if (bits != 0 && jogReleaseNeeded)
    {
        jogBits = 0;
        return false;
    }
    jogSpeed = std::max(speed, 0.01);
    jogKeepAlive = NowMs();
    if (bits != 0 && GetState() == EngineRunning && GetInterpolatorState() == MotionCmd::StateProgramPause
        && pauseReached)
    {
        // Not held while the engine thread emits: it takes the lock in its turns.
        const double at = jogSpeed;
        g.unlock();
        MotionCmd::Data jog;
        jog.type = MotionCmd::Jog;
        jog.line = -1;
        EmitAtPause(at, [this, jog](Interpreter::InterpCls& in) mutable {
            in.exec.Cmd_Raw(jog);
            buffer.FlushHeld();
        });
        return true;
    }
    StartJog(bits);
    return true;
}

bool MotionEngine::StartJog(int32_t bits)
{
    if (bits == 0)
        return false;
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr)
        return false;
    MotionCmd::Data jog;
    jog.type = MotionCmd::Jog;
    jog.line = -1;
    if (GetState() == EngineIdle)
    {
        std::lock_guard<std::recursive_mutex> s(startLock);
        if (GetState() != EngineIdle || in->Init(nullptr, &in->setup, in) != 0)
            return false;
        in->SetMotionCallback(this, MotionCallback);
        textRun = true;
        in->setup.codeTextRun = true;
        if (in->exec.Cmd_Program_Begin() != 0 || in->exec.Cmd_Raw(jog) != 0)
            return false;
        buffer.FlushHeld();
        jogRepause = true;
        runOpenTime = ControllerStateInstance->GetOpenTime();
        directRun = true;
        SetState(EngineDirect);
        RefreshCommandsForJog();
        return true;
    }
    return false;
}

const char* MotionEngine::JogRefusal() const
{
    if (inputJogActive || mpgJogActive)
        return "Can not jog while a jog from the controller's inputs or the handwheel runs.";
    if (! FirmwareAccepted())
        return "Can not jog: Firmware version is not correct!";
    if (GetCtrlAbort() != 0)
        return "Can not jog while the controller reports an abort.";
    if (jogReleaseNeeded)
        return "Jog keys held through a stop or a pause do nothing: release them and press again.";
    if (jogBits != 0 || stepHold)
        return nullptr;
    const int32_t st = GetState();
    if (st == EngineIdle)
        return nullptr;
    // A jog outside a program still slowing down or ending (its key let go
    // and pressed again): the request carries it on, or the key's next
    // repeat starts it again once the engine is at rest. Nothing refuses it.
    if (directRun && st != EngineStarting && st != EngineRunning)
        return nullptr;
    if (st == EngineRunning)
    {
        const int32_t s = GetInterpolatorState();
        if (s == MotionCmd::StateProgramPause && pauseReached)
            return nullptr;
        // A jog of the pause still slows down (its key let go and pressed
        // again): the planner follows the key's direction on, or the next
        // repeat jogs from the pause it comes back to.
        if (jogRepause)
            return nullptr;
        if (s == MotionCmd::StatePaused || MotionCtrl::IsPaused(GetCtrl()))
            return "Can not jog during a hold (Pause). Stop the program to jog, or jog at a program pause "
                   "(M0, M1, single step): the resume then first takes the machine back to where the program "
                   "paused, at the jog speed.";
    }
    return "Can not jog while the machine is running.";
}

namespace
{
// The step's move, from where the interpreter stands.
void EmitStepMove(Interpreter::InterpCls& in, const AxisVec& dir, double distance, double speed)
{
    AxisVec target = in.state.WorkPosition;
    for (int i = 0; i < 9; ++i)
        if (AxisVec::IsSetValue(dir.axis[i]))
            target.axis[i] += dir.axis[i] * distance;
    if (Units::IsInch(in.state.modal.units))
        for (int i = 0; i < 9; ++i)
            if (Axis::IsLinear(i))
                target.axis[i] = Units::MmToInch(target.axis[i]);
    in.exec.Cmd_MoveLine(-1, -1, target, false, AxisVec::Nan(), AxisVec::Nan(), speed, AxisVec::Nan());
}
}

bool MotionEngine::JogStep(int32_t bits, double distance, double speed)
{
    std::unique_lock<std::recursive_mutex> g(jogLock);
    if (stepHold || GetCtrlAbort() != 0 || jogBits != 0 || ! FirmwareAccepted())
        return false;
    const AxisVec dir = AxisVec::FromJogBits((uint32_t) bits);
    if (! AxisVec::AnyFinite(&dir))
        return false;
    distance = std::max(distance, 0.001);
    speed = std::max(speed, 0.01);
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr)
        return false;
    if (GetState() != EngineIdle)
    {
        if (! (GetState() == EngineRunning && GetInterpolatorState() == MotionCmd::StateProgramPause && pauseReached))
            return false;
        // Held for this step already, so no other step starts meanwhile; the
        // lock is not, as the engine thread takes it in its turns.
        stepHold = true;
        g.unlock();
        const bool sent = EmitAtPause(speed, [&](Interpreter::InterpCls& at) {
            EmitStepMove(at, dir, distance, speed);
            at.exec.Cmd_Pause(-1, false);
        });
        g.lock();
        stepHold = sent;
        if (sent)
            jogKeepAlive = NowMs();
        return sent;
    }
    std::lock_guard<std::recursive_mutex> s(startLock);
    if (in->Init(nullptr, &in->setup, in) != 0)
        return false;
    in->SetMotionCallback(this, MotionCallback);
    // A step jog outside a program is a code text of its own.
    in->setup.codeTextRun = true;
    if (in->exec.Cmd_Program_Begin() != 0)
        return false;
    textRun = true;
    EmitStepMove(*in, dir, distance, speed);
    in->exec.Cmd_StopAndSync(-1);
    runOpenTime = ControllerStateInstance->GetOpenTime();
    directRun = true;
    SetState(EngineDirect);
    jogRepause = true;
    stepHold = true;
    jogKeepAlive = NowMs();
    RefreshCommandsForJog();
    return true;
}

bool MotionEngine::EmitAtPause(double speed, const std::function<void(Interpreter::InterpCls&)>& emit)
{
    // A run's interpreter is the engine thread's: the jog is emitted there,
    // between two of its steps, and only once the pause has settled (its
    // synchronisation and a jog's restart before it done), or the restart
    // would free the jog's records and run over what it changed. At the
    // pause the program's records after it keep their slots (and lines).
    enum { Waiting, Sent, Refused } outcome = Waiting;
    const uint32_t since = NowMs();
    while (outcome == Waiting)
    {
        const bool ran = RunOnEngineThread(
            [&] {
                if (! (GetState() == EngineRunning && interp->GetState() == MotionCmd::StateProgramPause && pauseReached))
                    outcome = Refused;
                else if (! syncPending && ! positionsChanged && ! restartPending)
                {
                    Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
                    {
                        std::lock_guard<std::recursive_mutex> j(jogLock);
                        NotePauseForJog(in, speed);
                    }
                    emit(in);
                    jogRepause = true;
                    outcome = Sent;
                }
            },
            jogAtPauseWaitMs, true);
        // On the engine thread (a handwheel step) nothing settles meanwhile.
        const bool onEngine = juce::Thread::getCurrentThreadId() == getThreadId() || ! isThreadRunning();
        if (! ran || (outcome == Waiting && (onEngine || NowMs() - since > (uint32_t) jogAtPauseWaitMs)))
            return false;
        if (outcome == Waiting)
            juce::Thread::sleep(1);
    }
    if (outcome != Sent)
        return false;
    SetCtrlPauseEnd();
    return true;
}

void MotionEngine::RefreshCommandsForJog()
{
    // A jog starts from a key, a button or an input without a command: the
    // commands that stop it (Stop, Pause on the toolbar) are told it runs.
    if (MotionEngineHostInstance != nullptr)
        MotionEngineHostInstance->RefreshCommands();
}

void MotionEngine::DropJogForStop()
{
    // Cleared before the lock too: the planner and the window read the bits
    // without waiting, and a jog request holding the lock may be slow.
    jogBits = 0;
    std::lock_guard<std::recursive_mutex> g(jogLock);
    jogBits = 0;
    jogSpeed = 0;
    jogReleaseNeeded = true;
}

void MotionEngine::JogKeepAlive()
{
    std::lock_guard<std::recursive_mutex> g(jogLock);
    jogKeepAlive = NowMs();
}

int32_t MotionEngine::GetJogDir(double* speed)
{
    std::lock_guard<std::recursive_mutex> g(jogLock);
    if (speed != nullptr)
        *speed = jogSpeed;
    return jogBits;
}

void MotionEngine::NotePauseForJog(const Interpreter::InterpCls& in, double speed)
{
    // The program stands still at its pause, so its position is where the
    // machine stopped; later jogs at the same pause start from where the
    // earlier ones ended and change nothing of it.
    if (! pauseReturnPending)
    {
        pauseReturn.machine = in.state.PlannedPosition;
        pauseReturnPending = true;
    }
    pauseReturn.speed = speed;
}

bool MotionEngine::ReturnToPause()
{
    PauseReturn back;
    {
        std::lock_guard<std::recursive_mutex> g(jogLock);
        if (! pauseReturnPending || insertedCodeRuns)
            return false;
        back = pauseReturn;
        pauseReturnPending = false;
    }
    // The jogs at this pause are over: a later synchronisation of the run
    // (a probe, a dialog) must not take itself for one and pause the program.
    jogRepause = false;
    Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
    InterpState& st = in.state;
    // A G88 stops at the hole's bottom for the operator to take the tool out
    // by hand: its line goes on from wherever the tool was left.
    if (st.cycleResume.pending)
        return false;
    const AxisVec from = st.PlannedPosition;
    AxisVec to = back.machine;
    to.FillUnset(from);
    constexpr double same = 1e-9;
    bool moved = false;
    for (int i = 0; i < 9; ++i)
        moved = moved || std::fabs(to.axis[i] - from.axis[i]) > same;
    if (! moved)
        return false;

    // Z rises first to the higher of the two heights, the other axes go back
    // at that height, and Z comes down last: the way back never runs lower
    // through the work than the tool stood at either end. Each leg ends at
    // rest (a dwell of no time), so no corner blend starts a leg before the
    // one before it has ended, nor the program's next move before the last.
    constexpr int z = 2;
    AxisVec rise = from, across = to;
    rise.axis[z] = across.axis[z] = std::max(from.axis[z], to.axis[z]);
    AxisVec at = from;
    int rc = 0;
    for (const AxisVec* leg : { &rise, &across, &to })
    {
        bool differs = false;
        for (int i = 0; i < 9; ++i)
            differs = differs || std::fabs(leg->axis[i] - at.axis[i]) > same;
        if (! differs || rc != 0)
            continue;
        rc = in.exec.Emitter().MotionCmd_MoveLine(-1, at, *leg, back.speed, AxisVec::Nan());
        MotionCmd::Data rest;
        rest.type = MotionCmd::Delay;
        rest.line = -1;
        rest.delay.seconds = 0;
        rest.delay.syncAfter = 0;
        if (rc == 0)
            rc = in.exec.Cmd_Raw(rest);
        at = *leg;
    }
    if (rc != 0)
    {
        FinishRun(false);
        return true;
    }
    st.PlannedPosition = to;
    st.MachinePosition = to;
    in.lookup.MachineToWork(to, st.WorkPosition, true);
    const bool inch = Units::IsInch(st.modal.units);
    juce::String where;
    for (int i = 0; i < 9; ++i)
        if (std::fabs(to.axis[i] - from.axis[i]) > same)
            where << " " << Axis::LetterText(i)
                  << juce::String(Axis::IsLinear(i) && inch ? Units::MmToInch(st.WorkPosition.axis[i]) : st.WorkPosition.axis[i], 3);
    const juce::String feed = juce::String(60.0 * (inch ? Units::MmToInch(back.speed) : back.speed), inch ? 1 : 0)
                              + (inch ? " in/min" : " mm/min");
    AppServices::LogAdd(Translation::Tr("Jogged at the pause: back to where the program paused (%p) at the jog speed "
                                        "(%f), Z rising first and coming down last; the program then goes on as "
                                        "written.")
                            .replace("%p", where.trim())
                            .replace("%f", feed)
                            .toStdString());
    return true;
}
