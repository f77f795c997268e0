// The output of the motor window and the ends of its windows: what the run
// does once the motors have reached the window's last point depends on what
// the window was stepped for (`planMode`).
#include "motion/motorplan/Interpolator_v2.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/maths/MotionLimits.h"
#include <algorithm>
#include <cstdint>

void Interpolator_v2::SendPosition(bool adv)
{
    MotorInterpolator& m = *motor;
    if (adv)
    {
        if (! Send(m.pointRef[m.arrivalCycle ? m.index - 1 : m.index], m.baseMotor.data())) sendFailed = true;
        return;
    }
    switch (planMode)
    {
    case PlanMode::PlanAhead: EndWindowInMotion(); break;
    case PlanMode::Pause:
    case PlanMode::StopSoft:
    case PlanMode::AbortStop: EndBraking(); break;
    default: EndWindowAtRest(); break;
    }
}

void Interpolator_v2::EndWindowInMotion()
{
    // The rest of the last cycle is spent in the next window: sending the
    // part-way point would put two points less than a cycle apart.
    motor->KeepFrom(windowUpTo, windowLast, windowSpeeds.data() + windowUpTo + 1);
    RestartWindow();
}

void Interpolator_v2::EndWindowAtRest()
{
    MotorInterpolator& m = *motor;
    // At rest the last point is where the motion stands: it goes out, and
    // the next motion starts with a whole cycle.
    if (! std::equal(lastSent, lastSent + 9, m.baseMotor.begin()))
    {
        if (! Send(m.pointRef[m.index], m.baseMotor.data())) sendFailed = true;
        m.step = axis.settings->cycleTime;
    }
    m.ReSet();
    const bool atLimit = planMode == PlanMode::TravelLimit;
    RestartWindow();
    // The limit is reported once the motors rest on it, never before.
    if (atLimit && ! sendFailed) EndAtLimit();
}

void Interpolator_v2::EndAtLimit()
{
    const MotorInterpolator::LimitHit& hit = motor->LastHit();
    const MotionCmd::Data* r = hit.ref.slot >= 0 ? RecordOf(hit.ref) : nullptr;
    motorLimitStop = { hit.motor, hit.side, r != nullptr ? r->line : -1, true };
    // Reported once: the run is over, and whatever the axis planner still
    // hands over is dropped. A limit still pending after this would raise the
    // error again on every later step, also after the engine has finished
    // the run, and the run would never end.
    DropWindow();
    limitStop = false;
    started = false;
    // A probe that reached a limit untripped has not found what it looked
    // for: that is what the run ends with, as at the axis planner's limits.
    axis.state = r != nullptr && MotionLimits::IsProbe(*r) ? MotionCmd::StateErrorProbe : MotionCmd::StateErrorMachineLimit;
}

void Interpolator_v2::RestartWindow()
{
    motor->ringOldest = source->GetFreeIdx();
    motorActive = 0;
    planMode = PlanMode::Collect;
    windowStepping = false;
    // A run that goes on after this (a pause the axis planner took, resumed)
    // takes requests again.
    finishing = false;
    if (! sendFailed) FlushQueued(true);
}

void Interpolator_v2::EndBraking()
{
    MotorInterpolator& m = *motor;
    if (! std::equal(lastSent, lastSent + 9, m.baseMotor.begin()))
        if (! Send(m.pointRef[m.index], m.baseMotor.data())) sendFailed = true;
    m.vel = 0.0;
    m.step = axis.settings->cycleTime;
    const int mode = planMode;
    const MotorPointRef restAt = m.pointRef[m.index];
    motorActive = 0;
    planMode = PlanMode::Collect;
    windowStepping = false;
    if (sendFailed)
    {
        axis.state = MotionCmd::StateErrorConnection;
        started = false;
    }
    else if (mode == PlanMode::Pause)
    {
        // The points not reached stay: the resumed motion goes on along them.
        m.KeepFrom(windowUpTo, windowLast, heldSpeeds.data());
        m.ringOldest = source->GetFreeIdx();
        // At rest right before the program's end there is nothing to hold:
        // the run finishes. Right before the program's own pause, which this
        // planner otherwise passes on at rest, the pause is that one.
        const int stop = RestsBeforeProgramStop();
        if (stop != MotionCmd::StateFinish)
            heldState = stop == MotionCmd::StateProgramPause ? MotionCmd::StateProgramPause : MotionCmd::StatePaused;
    }
    else if (mode == PlanMode::StopSoft)
    {
        m.ReSet();
        axis.state = MotionCmd::StateStopSoft;
        started = false;
    }
    else
        StopOnSignal(restAt);
    if (! RunGoesOn(GetState())) CloseTrace();
}

bool Interpolator_v2::AxisSeesAbort() const
{
    // Also while the motors head for a limit, or for the rest where the axis
    // planner has already ended (at its own limit, say): the controller's
    // signal (a probe that trips on the way) comes from the motion sent, and
    // ends the run there instead of the limit it was heading for.
    return ! started || (motorActive == 0 && motor->index <= 1 && queued.empty());
}

bool Interpolator_v2::WindowAbort(int word)
{
    if (word == 0 || AxisSeesAbort() || planMode == PlanMode::AbortStop) return false;
    if (word > 0)
    {
        // The controller has stopped already: so does the motion, where the
        // last point sent left it.
        StopOnSignal(lastSentRef);
        return true;
    }
    if (Braking())
    {
        // Already coming to rest along the window: it ends on the signal.
        planMode = PlanMode::AbortStop;
        return false;
    }
    // During a backlash take-up the braking waits for its end, as a pause
    // does: the motion never rests with the play half taken up.
    if (! CheckMotorInterpolator()) return false;
    CutWindow();
    if (sendFailed)
    {
        axis.state = MotionCmd::StateErrorConnection;
        started = false;
        CloseTrace();
        return true;
    }
    BrakeWindow(PlanMode::AbortStop);
    return true;
}

void Interpolator_v2::StopOnSignal(const MotorPointRef& at)
{
    const int size = source->GetBufferSize();
    if (size > 0)
    {
        source->SetReadIdx((at.slot + 1) % size);
        source->FreeUnread();
    }
    const MotionCmd::Data* r = RecordOf(at);
    heldState = 0;
    limitStop = false;
    DropWindow();
    motor->ReSet();
    axis.state = r != nullptr && r->expectSignal ? MotionCmd::StateSignal : MotionCmd::StateSignalUnexpected;
    started = false;
    CloseTrace();
}
