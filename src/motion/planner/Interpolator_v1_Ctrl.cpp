// Requests from the control and abort words: pause, soft and hard stop, the
// controller's signal, the override refresh, and resuming after a pause.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/SharedOverride.h"
#include "core/Tolerance.h"
#include <cmath>

bool Interpolator_v1::CheckCtrl(MotionCmd::Ctrl ctrl)
{
    const double feedNow = SharedOverride::Load(settings->speedFeedOverride), traverseNow = TraverseOverrideNow();
    bool goOn = false;
    const int s = state;
    if (s == MotionCmd::StateRead || s == MotionCmd::StateInterpolate)
    {
        if ((ctrl == MotionCmd::CtrlPauseBegin || ctrl == MotionCmd::CtrlStopSoftBegin)
            && s == MotionCmd::StateInterpolate && planMode == PlanMode::Jog)
        {
            // A jog has no path to slow down along and no speed on one: it
            // brakes as a released key does, at each axis's jog deceleration,
            // and the request is taken once it is at rest (reading again).
            jogBraking = true;
            goOn = true;
        }
        else if (ctrl == MotionCmd::CtrlPauseBegin || ctrl == MotionCmd::CtrlStopSoftBegin)
        {
            const bool pause = ctrl == MotionCmd::CtrlPauseBegin;
            if (pause ? src->SetCtrlPause() : src->SetCtrlStopSoft())
            {
                if (s == MotionCmd::StateInterpolate && (PlanMode::MaxSpeedAny(planMode)))
                {
                    // Off the programmed path there is no plan to slow down
                    // along: every axis brakes on its own.
                    maxSpeedStopping = pause ? PlanMode::Pause : PlanMode::StopSoft;
                    CheckCtrlAbort(static_cast<unsigned int>(src->GetCtrlAbort()));
                    return false;
                }
                if (s == MotionCmd::StateInterpolate && planMode == PlanMode::Sync)
                {
                    // A synchronised move cannot leave the spindle: it slows
                    // with the stopping spindle instead of on a plan.
                    RequestSyncStop(pause);
                    CheckCtrlAbort(static_cast<unsigned int>(src->GetCtrlAbort()));
                    return false;
                }
                if (s == MotionCmd::StateInterpolate)
                    AnalyzePause();
                if (pauseAllowed)
                {
                    planMode = planModeSaved = pause ? PlanMode::Pause : PlanMode::StopSoft;
                    CalcSpeedPause();
                }
                else if (pause)
                {
                    pathSpeed = 0.0;
                    state = MotionCmd::StatePaused;
                }
                else
                    state = MotionCmd::StateStopSoft;
            }
        }
        else if (ctrl == MotionCmd::CtrlStopHardBegin || ctrl == MotionCmd::CtrlStopHard)
        {
            src->SetCtrlStopHard();
            state = MotionCmd::StateStopHard;
        }
        else if (s == MotionCmd::StateRead)
        {
            if (std::fabs(feedOverride - feedNow) > Tolerance::Motion) feedOverride = feedNow;
            if (std::fabs(traverseOverride - traverseNow) > Tolerance::Motion) traverseOverride = traverseNow;
            goOn = true;
        }
        // The spindle's speed is taken every step, also when an override
        // changes in the same one: a synchronised move follows it closely.
        else if (const bool spindleChanged = CheckSpeedMode(curRecord);
                 std::fabs(feedOverride - feedNow) > Tolerance::Motion || std::fabs(traverseOverride - traverseNow) > Tolerance::Motion)
        {
            feedOverride = feedNow;
            traverseOverride = traverseNow;
            AnalyzeSpeedOverride();
            if (CheckCtrlAbort(static_cast<unsigned int>(src->GetCtrlAbort())) && state == MotionCmd::StateInterpolate)
                Interpolate();
            return false;
        }
        else if (spindleChanged)
        {
            // The spindle changed a per-revolution speed: re-plan from here,
            // with a full cycle when the region was cut short.
            if (tRegionEnd > regionTime)
                stepTime = settings->cycleTime;
            AnalyzeSpeedOverride();
            if (CheckCtrlAbort(static_cast<unsigned int>(src->GetCtrlAbort())) && state == MotionCmd::StateInterpolate)
                Interpolate();
            return false;
        }
        else
            goOn = true;
    }
    else if (s == MotionCmd::StateProgramPause || s == MotionCmd::StatePaused)
    {
        if (ctrl == MotionCmd::CtrlPauseEnd)
        {
            if (src->SetCtrlPauseNone())
                InitPause();
        }
        else if (ctrl == MotionCmd::CtrlStopSoftBegin)
        {
            if (src->SetCtrlStopSoft())
                state = MotionCmd::StateStopSoft;
        }
        else if (ctrl == MotionCmd::CtrlStopHardBegin || ctrl == MotionCmd::CtrlStopHard)
        {
            src->SetCtrlStopHard();
            state = MotionCmd::StateStopHard;
        }
    }
    const bool abortOk = CheckCtrlAbort(static_cast<unsigned int>(src->GetCtrlAbort()));
    return goOn && abortOk;
}

bool Interpolator_v1::CheckCtrlAbort(unsigned int abort)
{
    const int s = state;
    if (abort == 0)
        return s == MotionCmd::StateRead || s == MotionCmd::StateInterpolate
            || (s >= MotionCmd::StateProgramPause && s <= MotionCmd::StateStopHard);
    const bool negative = static_cast<int32_t>(abort) < 0;
    signalLevel = 0;
    const int size = src->GetBufferSize();
    if (s == MotionCmd::StateRead || s == MotionCmd::StateInterpolate)
    {
        MotionCmd::Data* at = s == MotionCmd::StateRead ? nextRecord : curRecord;
        const int slot = s == MotionCmd::StateRead ? planStart.slot : (curRecord ? curRecord->slot : curRef.slot);
        if (negative && s == MotionCmd::StateInterpolate && planMode == PlanMode::AbortStop)
            return true;
        if (negative && s == MotionCmd::StateInterpolate && (PlanMode::MaxSpeedAny(planMode)))
        {
            if (maxSpeedStopping == PlanMode::AbortStop)
                return true;
            maxSpeedStopping = PlanMode::AbortStop;
            return false;
        }
        if (negative && s == MotionCmd::StateInterpolate && planMode == PlanMode::Sync && region == Region::Segment && pauseAllowed)
        {
            // A synchronised move may be past its end point (overrunning at
            // depth or on the way back): it is ended where braking from here
            // brings it, not cut back to its end point.
            StopSyncForAbort();
            return false;
        }
        if (negative && s == MotionCmd::StateInterpolate)
            AnalyzePause();
        if (negative && pauseAllowed)
        {
            planMode = planModeSaved = PlanMode::AbortStop;
            CalcSpeedPause();
            return false;
        }
        if (!negative)
        {
            src->SetReadIdx((slot + 1) % size);
            src->FreeUnread();
        }
        state = at != nullptr && at->expectSignal ? MotionCmd::StateSignal : MotionCmd::StateSignalUnexpected;
        return false;
    }
    if (s >= MotionCmd::StateProgramPause && s <= MotionCmd::StateStopHard)
        state = MotionCmd::StateSignal;
    return false;
}

// The machine has come to rest after a pause, soft stop or abort stop.
void Interpolator_v1::PassedPauseStop()
{
    const int size = src->GetBufferSize();
    // The point of rest goes out once more. A record that is not a move has
    // been sent already and has no point to repeat: sent again, its action
    // would happen twice (a second dwell after a stop, an output set again).
    auto sendRest = [this](bool reached) { return reached || IsMove(curRecord) ? Send(curRef.slot, curRecord) : true; };
    if (planMode == PlanMode::Pause)
    {
        bool reached = false;
        // What is left of the record starts where the machine came to rest.
        AnalyzePause();
        state = MotionCmd::StatePaused;
        const int following = (curRef.slot + 1) % size;
        // In ring order: the test must hold the same way after the ring wraps.
        if (curRef.exIndex == curExCount && GetLengthMax(curRecord) <= Tolerance::Motion
            && RingOrder(following) < RingOrder(src->GetReadIdx()))
        {
            MotionCmd::Data* follow = src->Peek(following);
            curExCount = follow != nullptr ? follow->DataExCount() : 0;
            if (follow != nullptr && follow->type == MotionCmd::End)
            {
                state = MotionCmd::StateFinish;
                curRecord = follow;
                curRef = RecordRef(following, 0);
                reached = true;
            }
            else if (follow != nullptr && follow->type == MotionCmd::Pause && follow->IsSpeedZero())
            {
                state = MotionCmd::StateProgramPause;
                curRecord = follow;
                curRef = RecordRef(following, 0);
                reached = true;
            }
        }
        sendRest(reached);
    }
    else if (planMode == PlanMode::StopSoft)
    {
        if (sendRest(false))
            state = MotionCmd::StateStopSoft;
    }
    else if (sendRest(false))
    {
        src->SetReadIdx((curRef.slot + 1) % size);
        src->FreeUnread();
        state = curRecord->expectSignal ? MotionCmd::StateSignal : MotionCmd::StateSignalUnexpected;
    }
}
