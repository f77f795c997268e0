// Requests that reach the motion already planned into the motor window: a
// pause or soft stop, and a lower feed override.
#include "motion/motorplan/Interpolator_v2.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>

bool Interpolator_v2::WindowRequest(int ctrl)
{
    if (source->GetCtrlAbort() != 0) return false;
    if (ctrl != MotionCmd::CtrlPauseBegin && ctrl != MotionCmd::CtrlStopSoftBegin) return false;
    if (motorActive == 0 && motor->index <= 1) return false;
    // A jog's points carry no path speed to brake along: the axis planner
    // brakes the jog itself, as it does when the key is released.
    if (axis.planMode == PlanMode::Jog) return false;
    // A pause or soft stop acts on the motion sent, not on the axis
    // planner's, which runs a window ahead: the motors brake along the
    // window's points at once. During a backlash take-up the request waits
    // for its end (or, between windows, the axis planner answers it): the
    // motion never comes to rest with the play half taken up.
    if (! CheckMotorInterpolator()) return false;
    const bool pause = ctrl == MotionCmd::CtrlPauseBegin && source->SetCtrlPause();
    if (! pause && ! (ctrl == MotionCmd::CtrlStopSoftBegin && source->SetCtrlStopSoft())) return false;
    CutWindow();
    if (sendFailed)
    {
        axis.state = MotionCmd::StateErrorConnection;
        started = false;
        return true;
    }
    BrakeWindow(pause ? PlanMode::Pause : PlanMode::StopSoft);
    return true;
}

void Interpolator_v2::FollowFeedOverride()
{
    const double now = axis.settings->speedFeedOverride;
    // Compared again on every step: a change waits for a take-up to end.
    if (std::fabs(now - lastOverride) <= Tolerance::Motion || ! CheckMotorInterpolator()) return;
    const double before = lastOverride;
    lastOverride = now;
    // A higher feed is left to the axis planner: it speeds up from where it
    // is. A lower one is at once a matter of safety: the points not sent yet
    // slow down too, and the axis planner goes on from the lower speed.
    if (! (now > Tolerance::Motion && now < before)) return;
    CutWindow();
    if (sendFailed || motor->index <= 1) return;
    const double ratio = now / before;
    MotorInterpolator& m = *motor;
    for (int n = 1; n < m.index; ++n)
    {
        const MotionCmd::Data* r = RecordOf(m.pointRef[n]);
        // The feed override is for feed moves; rapids keep their speed.
        feedPoint[n] = r != nullptr && (r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveArc);
    }
    m.SlowDown(ratio, feedPoint.get());
    // The axis planner plans on from its own speed: on a feed move that is
    // now the lower one, or its next points would speed the motors up again
    // before it slows down itself. Only where it plans from its speed anew
    // (not while it brings the motion to rest).
    const int mode = axis.planModeSaved;
    const bool replans = mode == PlanMode::Collect || mode == PlanMode::LookAheadOnce || mode == PlanMode::StopAtCursor || mode == PlanMode::PlanAhead || mode == PlanMode::ProgramEnd;
    const MotionCmd::Data* r = axis.curRecord;
    if (replans && r != nullptr && (r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveArc))
        axis.pathSpeed *= ratio;
}

void Interpolator_v2::BrakeWindow(int mode)
{
    MotorInterpolator& m = *motor;
    const int rest = m.BrakeToRest();
    const int last = m.index - 1;
    std::copy(m.pointVel.begin() + rest + 1, m.pointVel.begin() + last + 1, heldSpeeds.begin());
    m.index = rest;
    m.firstInterval = false;
    m.planMode = PlanMode::StopAtCursor;
    m.CalcEndVelocity();
    m.index = 0;
    m.timeTotal = 0.0;
    m.lastIndex = rest;
    windowLast = last;
    windowUpTo = rest;
    windowEntered = 0;
    planMode = mode;
    motorActive = 1;
    windowStepping = true;
}

bool Interpolator_v2::HeldStep(int ctrl)
{
    if (source->GetCtrlAbort() != 0)
    {
        // The motors rest already: the signal ends the run where they stand.
        heldState = 0;
        DropWindow();
        motor->ReSet();
        axis.state = MotionCmd::StateSignal;
        started = false;
        CloseTrace();
        return true;
    }
    if (ctrl == MotionCmd::CtrlPauseEnd)
    {
        if (source->SetCtrlPauseNone()) heldState = 0;
    }
    else if (ctrl == MotionCmd::CtrlStopSoftBegin)
    {
        if (source->SetCtrlStopSoft()) SetState(MotionCmd::StateStopSoft);
    }
    else if (ctrl == MotionCmd::CtrlStopHardBegin || ctrl == MotionCmd::CtrlStopHard)
    {
        source->SetCtrlStopHard();
        SetState(MotionCmd::StateStopHard);
    }
    if (! RunGoesOn(GetState())) CloseTrace();
    return true;
}

int Interpolator_v2::RestsBeforeProgramStop()
{
    const MotorPointRef at = motor->pointRef[0];
    const MotionCmd::Data* main = source->Peek(at.slot);
    const MotionCmd::Data* r = RecordOf(at);
    const auto stopOf = [](const MotionCmd::Data* d) {
        if (d == nullptr) return 0;
        if (d->type == MotionCmd::End) return static_cast<int>(MotionCmd::StateFinish);
        return d->type == MotionCmd::Pause && d->IsSpeedZero() ? static_cast<int>(MotionCmd::StateProgramPause) : 0;
    };
    if (main == nullptr || r == nullptr) return 0;
    if (stopOf(r) != 0) return stopOf(r);
    if (at.exIndex != main->DataExCount() || ! Interpolator_v1::IsMove(r)) return 0;
    // The motors stand on the record's end point.
    for (int i = 0; i < 9; ++i)
        if (std::fabs(axisPosition[i] - r->move.position[i]) > 1e-7) return 0;
    // The next record has been read already, and the program stops there.
    const int size = source->GetBufferSize();
    if (size <= 0) return 0;
    const int next = (at.slot + 1) % size, oldest = source->GetFreeIdx();
    const auto order = [&](int k) { return ((k - oldest) % size + size) % size; };
    if (order(next) >= order(source->GetReadIdx())) return 0;
    return stopOf(source->Peek(next));
}
