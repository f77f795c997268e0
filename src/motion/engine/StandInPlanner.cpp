/*
 * Turns motion records into output points, as a state machine advanced by SwitchState. Unless
 * stopped, finished or in error, a step first answers the control word, then reads one record or
 * advances the current move or jog. StartMove only prepares a move; its points come from StepMove
 * or StepJog on later steps, until these return the state to StateRead. The methods share
 * position, which a Begin record must set before anything can move, and hand their points over
 * through Emit.
 */
#include "motion/engine/StandInPlanner.h"
#include <algorithm>
#include <cmath>
#include "core/SettingsData.h"
#include "motion/engine/EngExports.h"

namespace
{
constexpr double eps = 1e-11;

bool IsMove(const MotionCmd::Data* r)
{
    return r->type == MotionCmd::MoveTraverse || r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveArc;
}

// The overrides are set from other threads while a run goes on.
double ReadShared(const double& v)
{
    // The variable is a plain double, so the load itself must be atomic to rule out a half-written
    // value.
    double out;
    __atomic_load(&v, &out, __ATOMIC_RELAXED);
    return out;
}
}

StandInPlanner::StandInPlanner() = default;

void StandInPlanner::SetState(MotionCmd::StateEnum s)
{
    if (s == MotionCmd::StateIdle)
    {
        // A reset or a restart: the next Begin record gives the position.
        current = nullptr;
        // Until that Begin record, a move or jog ends in StateErrorNoPosition instead of starting
        // from the old position.
        positionKnown = false;
        std::fill(velocity, velocity + 9, 0.0);
    }
    SetStateRaw(s);
}

bool StandInPlanner::Emit(MotionCmd::Data* rec, bool backlashOnly)
{
    InterpolatorOutputFn out = eng_GetInterpolatorOutputCB();
    if (out == nullptr || ! out(rec->slot, rec, position, backlashOnly))
    {
        // Callers must leave the state alone after a false result, or they would overwrite this
        // error.
        SetStateRaw(MotionCmd::StateErrorConnection);
        return false;
    }
    return true;
}

// Answers the control word; true when the step must not move.
bool StandInPlanner::HandleControlWord()
{
    const int32_t ctrl = eng_GetCtrl();
    const int32_t s = GetState();
    // The stops are compared by magnitude, so the hard stop has to be tested before the soft one,
    // whose test a hard-stop value may pass too.
    if (ctrl >= MotionCmd::CtrlStopHardBegin)
    {
        eng_SetCtrlStopHard();
        std::fill(velocity, velocity + 9, 0.0);
        SetStateRaw(MotionCmd::StateStopHard);
        return true;
    }
    if (ctrl >= MotionCmd::CtrlStopSoftBegin)
    {
        // Without deceleration the soft stop ends at the point reached.
        eng_SetCtrlStopSoft();
        std::fill(velocity, velocity + 9, 0.0);
        SetStateRaw(MotionCmd::StateStopSoft);
        return true;
    }
    if (s == MotionCmd::StateProgramPause || s == MotionCmd::StatePaused)
    {
        // Any other control word keeps the pause. On release, the false result lets this same step
        // go on reading or interpolating.
        if (ctrl != MotionCmd::CtrlPauseEnd && ctrl != MotionCmd::CtrlNone)
            return true;
        eng_SetCtrlPauseNone();
        SetStateRaw(s == MotionCmd::StatePaused ? resumeState : MotionCmd::StateRead);
        return false;
    }
    if (ctrl == MotionCmd::CtrlPauseBegin || ctrl == MotionCmd::CtrlPause)
    {
        eng_SetCtrlPause();
        // A move paused midway resumes in StateInterpolate with travelled and current intact, so
        // it continues from the point reached; otherwise reading goes on.
        resumeState = s == MotionCmd::StateInterpolate ? MotionCmd::StateInterpolate : MotionCmd::StateRead;
        std::fill(velocity, velocity + 9, 0.0);
        SetStateRaw(MotionCmd::StatePaused);
        return true;
    }
    if (ctrl == MotionCmd::CtrlPauseEnd)
        eng_SetCtrlPauseNone();
    return false;
}

void StandInPlanner::SwitchState()
{
    switch (GetState())
    {
        case MotionCmd::StateIdle:
            SetStateRaw(MotionCmd::StateRead);
            [[fallthrough]];
        case MotionCmd::StateRead:
        case MotionCmd::StateInterpolate:
        case MotionCmd::StatePaused:
        case MotionCmd::StateProgramPause:
            if (HandleControlWord())
                return;
            break;
        default:
            return;   // stopped, finished or in error: the engine acts
    }
    // The state is loaded again because HandleControlWord may just have left a pause.
    if (GetState() == MotionCmd::StateRead)
        ReadRecord();
    else if (GetState() == MotionCmd::StateInterpolate)
        current != nullptr && current->type == MotionCmd::Jog ? StepJog() : StepMove();
}

void StandInPlanner::ReadRecord()
{
    MotionCmd::Data* rec = eng_Read();
    if (rec == nullptr)
        return;
    switch (rec->type)
    {
        case MotionCmd::Begin:
            std::copy(rec->begin.position, rec->begin.position + 9, position);
            positionKnown = std::all_of(position, position + 9, [](double v) { return std::isfinite(v); });
            Emit(rec);
            return;
        case MotionCmd::MoveTraverse:
        case MotionCmd::MoveLine:
        case MotionCmd::MoveArc:
        case MotionCmd::Jog:
            if (! positionKnown)
                SetStateRaw(MotionCmd::StateErrorNoPosition);
            else
                StartMove(rec);
            return;
        case MotionCmd::Pause:
            if (Emit(rec) && rec->IsSpeedZero())
            {
                eng_SetCtrlPause();
                SetStateRaw(MotionCmd::StateProgramPause);
            }
            return;
        case MotionCmd::End:
            if (Emit(rec))
                SetStateRaw(MotionCmd::StateFinish);
            return;
        default:
            Emit(rec);
            return;
    }
}

double StandInPlanner::CurrentSpeed() const
{
    const auto& s = SettingsDataInstance;
    const double factor = current->type == MotionCmd::MoveTraverse ? ReadShared(s.speedTraverseOverride)
                                                                   : ReadShared(s.speedFeedOverride);
    return current->move.speed * factor;
}

void StandInPlanner::StartMove(MotionCmd::Data* rec)
{
    current = rec;
    std::copy(position, position + 9, start);
    travelled = 0;
    length = 0;
    if (rec->type != MotionCmd::Jog)
    {
        for (int i = 0; i < 9; ++i)
        {
            // An axis without a finite end value stays where it is and adds nothing to the length.
            target[i] = std::isfinite(rec->move.position[i]) ? rec->move.position[i] : position[i];
            length += (target[i] - start[i]) * (target[i] - start[i]);
        }
        length = std::sqrt(length);
        // A move with distance but no speed would never end; one without distance needs no speed,
        // as StepMove finishes it in one step.
        if (rec->move.speed <= eps && length > eps)
        {
            SetStateRaw(MotionCmd::StateErrorZeroSpeed);
            return;
        }
    }
    SetStateRaw(MotionCmd::StateInterpolate);
}

void StandInPlanner::StepMove()
{
    const double dt = SettingsDataInstance.cycleTime;
    const double v = CurrentSpeed();
    // With length 2.5, v 100 and dt 0.01, travelled goes 1, 2, 2.5 and f 0.4, 0.8, 1: min cuts the
    // last step short. The override is read anew for each point.
    travelled = std::min(length, travelled + v * dt);
    const double f = length > eps ? travelled / length : 1.0;
    for (int i = 0; i < 9; ++i)
    {
        position[i] = start[i] + (target[i] - start[i]) * f;
        velocity[i] = length > eps ? (target[i] - start[i]) / length * v : 0.0;
    }
    const bool done = travelled >= length;
    // Copying the target removes the rounding of the interpolation, which the next move would
    // otherwise start from.
    if (done)
        std::copy(target, target + 9, position);
    if (! Emit(current))
        return;
    if (done)
    {
        std::fill(velocity, velocity + 9, 0.0);
        current = nullptr;
        SetStateRaw(MotionCmd::StateRead);
    }
}

// A jog follows the engine's jog direction until it is released.
void StandInPlanner::StepJog()
{
    double speed = 0;
    const int bits = eng_GetJogDir(&speed);
    if (bits == 0)
    {
        std::fill(velocity, velocity + 9, 0.0);
        current = nullptr;
        SetStateRaw(MotionCmd::StateRead);
        return;
    }
    const double step = speed * SettingsDataInstance.cycleTime;
    for (int i = 0; i < 9; ++i)
    {
        // Two bits per axis, minus below plus: a value of 6 sets bit 1 (axis 0 plus) and bit 2
        // (axis 1 minus). With both bits of an axis set, plus wins.
        const bool minus = (bits >> (2 * i)) & 1, plus = (bits >> (2 * i + 1)) & 1;
        const double dir = plus ? 1.0 : (minus ? -1.0 : 0.0);
        position[i] += dir * step;
        velocity[i] = dir * speed;
    }
    Emit(current);
}
