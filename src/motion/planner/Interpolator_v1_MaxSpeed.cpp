// Maximum-speed point-to-point mode: instead of following the programmed path,
// the machine travels from end point to end point with every axis speeding up
// and slowing down on its own within its jog rates, and turns towards the next
// end point before it reaches the current one. An end point after which the
// next one is not known (a window's last record, a record that needs rest, the
// program's end) is reached exactly and at rest.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

double GroupNorm(const double* v, int g)
{
    return std::sqrt(v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2]);
}

double LargestGroup(const double* v)
{
    return std::max({ GroupNorm(v, 0), GroupNorm(v, 1), GroupNorm(v, 2) });
}
}

// ---- entering the mode ---------------------------------------------------------

void Interpolator_v1::SetUpMaxSpeed()
{
    for (double& d : lookDist) d = 0.0;
    for (double& d : lookStop) d = 0.0;
    planEnd = analyzeRef;
    curRef = planStart;
    if (curRef.slot == src->GetFreeIdx())
        curRef.exIndex = curExCount = 0;
    else
        curExCount = ExCountOf(curRef.slot);
    curRecord = RecordAt(curRef);
    ReadNextPoint(nextRecord, &curRef, curExCount);
    needRegion = true;
    planMode = planModeSaved = PlanMode::MaxSpeed;
    maxSpeedStopping = PlanMode::Collect;
    state = MotionCmd::StateInterpolate;
}

// ---- the turning step ------------------------------------------------------------

void Interpolator_v1::MaxSpeedStep()
{
    if (maxSpeedStopping != PlanMode::Collect)
    {
        MaxSpeedBrake();
        return;
    }
    // A target reached within a cycle hands the rest of it to the next one.
    for (int pass = 0; pass < 2 && state == MotionCmd::StateInterpolate; ++pass)
    {
        const int size = src->GetBufferSize();
        for (int guard = 0; needRegion && guard <= 2 * size + 2; ++guard)
        {
            curRecord = nextRecord;
            planMarkSlot = curRef.slot;
            planMarkEnd = curRef.exIndex;
            if (curRecord == nullptr)
            {
                state = MotionCmd::StateErrorConnection;
                return;
            }
            const bool last = curRef == planEnd;
            if (!last)
                ReadNextPoint(nextRecord, &curRef, curExCount);
            maxSpeedStops = last || nextRecord == nullptr || GetLengthMax(nextRecord) <= Tolerance::Motion;
            if (CalcTurningPoint())
            {
                // Nothing to travel: the record goes out in its turn.
                if (!Send(planMarkSlot, curRecord))
                    return;
                if (last)
                {
                    MaxSpeedReachedMark();
                    return;
                }
                continue;
            }
            needRegion = false;
        }
        if (needRegion)
        {
            state = MotionCmd::StateErrorConnection;
            return;
        }
        if (InterpolateMaxSpeed())
            return;
    }
}

void Interpolator_v1::MaxSpeedReachedMark()
{
    planStart = curRef = planEnd;
    planMode = PlanMode::Collect;
    if (curRecord->type == MotionCmd::End)
        state = MotionCmd::StateFinish;
    else if (curRecord->type == MotionCmd::Pause && curRecord->IsSpeedZero())
        ReachProgramPause();
    else
        state = MotionCmd::StateRead;
}

bool Interpolator_v1::CalcTurningPoint()
{
    const PlannerSettings& st = *settings;
    for (int i = 0; i < 9; ++i) maxSpeedTravelled[i] = maxSpeedTurn[i] = 0.0;
    if (GetLengthMax(curRecord) <= Tolerance::Motion)
        return true;
    const double dist = GetMaxSpeedDir(maxSpeedDir);
    const double f = curRecord->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    double goal = st.motionMaxSpeed > Tolerance::Motion ? st.motionMaxSpeed : std::numeric_limits<double>::infinity();
    if (curRecord->move.speed * f > Tolerance::Motion)
        goal = std::min(goal, curRecord->move.speed * f);
    if (!std::isfinite(goal))
        goal = st.speedTraverse / 60.0;
    maxSpeedTarget = goal;
    double s = goal;
    if (st.motionMaxAcceleration > Tolerance::Motion)
        s = std::min(s, std::sqrt(maxSpeedNow * maxSpeedNow + 2.0 * st.motionMaxAcceleration * dist));
    CalMaxSpeedAcceleration(s);
    // The velocity each axis will want towards the next end point.
    double next[9] = {};
    if (!maxSpeedStops)
    {
        const double* a = curRecord->move.position;
        const double* b = nextRecord->move.position;
        double d[9];
        for (int i = 0; i < 9; ++i) d[i] = b[i] - a[i];
        const double n = LargestGroup(d);
        for (int i = 0; i < 9; ++i) next[i] = n > Tolerance::Motion ? s * d[i] / n : 0.0;
    }
    for (int i = 0; i < 9; ++i)
    {
        const double D = std::fabs(curRecord->move.position[i] - axisPosition[i]);
        if (maxSpeedStops)
        {
            maxSpeedTurn[i] = D;
            continue;
        }
        const double vc = s * maxSpeedDir[i], vn = next[i];
        const double rate = CalcJogDec(i);
        // Slowing from the speed towards this end point to the one towards
        // the next (through rest when the axis reverses) takes this far.
        const double keep = vc * vn > 0.0 ? std::min(vc * vc, vn * vn) : 0.0;
        const double change = rate > Tolerance::Motion ? (vc * vc - keep) / (2.0 * rate) : 0.0;
        maxSpeedTurn[i] = std::max(D - change, D / 2.0);
    }
    return false;
}

void Interpolator_v1::CalMaxSpeedAcceleration(double speed)
{
    for (int i = 0; i < 9; ++i)
    {
        const double t = speed * maxSpeedDir[i], h = maxSpeedVelocity[i];
        if (std::fabs(h - t) < Tolerance::Motion)
            maxSpeedAccel[i] = 0.0;
        else
        {
            const bool faster = std::fabs(t) > std::fabs(h) && t * h >= 0.0;
            maxSpeedAccel[i] = faster ? CalcJogAcc(i) : CalcJogDec(i);
        }
    }
}

double Interpolator_v1::GetMaxSpeedDir(double dir[9])
{
    double d[9];
    for (int i = 0; i < 9; ++i) d[i] = IsMove(curRecord) ? curRecord->move.position[i] - axisPosition[i] : 0.0;
    const double n = LargestGroup(d);
    for (int i = 0; i < 9; ++i) dir[i] = n > Tolerance::Motion ? d[i] / n : 0.0;
    return n;
}

// ---- one cycle -------------------------------------------------------------------

// True when the cycle's point went out (or the step must end); false when the
// turning point was met first and the cycle belongs to the next end point.
bool Interpolator_v1::InterpolateMaxSpeed()
{
    const PlannerSettings& st = *settings;
    const double dt = st.cycleTime;
    double p0[9], w0[9];
    std::memcpy(p0, axisPosition, sizeof(p0));
    std::memcpy(w0, maxSpeedVelocity, sizeof(w0));
    for (double& a : axisAccelNormal) a = 0.0;
    GetMaxSpeedDir(maxSpeedDir);
    double goal = maxSpeedTarget;
    if (st.motionMaxAcceleration > Tolerance::Motion)
        goal = std::min(goal, maxSpeedNow + st.motionMaxAcceleration * dt);
    if (st.motionMaxDeceleration > Tolerance::Motion)
        goal = std::max(goal, maxSpeedNow - st.motionMaxDeceleration * dt);
    double disp[9];
    int lead = 0;
    for (int i = 0; i < 9; ++i)
    {
        const double rem = IsMove(curRecord) ? curRecord->move.position[i] - axisPosition[i] : 0.0;
        double t = goal * maxSpeedDir[i];
        if (st.motorMaxSpeed[i] > Tolerance::Motion)
            t = std::clamp(t, -st.motorMaxSpeed[i], st.motorMaxSpeed[i]);
        const double dec = CalcJogDec(i);
        if (maxSpeedStops && dec > Tolerance::Motion)
        {
            // No faster than the axis can still stop at the end point from,
            // counting the cycle that passes before the next speed change.
            const double q = dec * dt;
            const double cap = std::max(0.0, -q + std::sqrt(q * q + 2.0 * dec * std::fabs(rem)));
            t = std::clamp(t, -cap, cap);
        }
        disp[i] = AxisTowards(i, maxSpeedVelocity[i], t, dt);
        if (maxSpeedStops && (std::fabs(rem) <= Tolerance::Motion || (disp[i] * rem >= 0.0 && std::fabs(disp[i]) >= std::fabs(rem))))
        {
            disp[i] = rem;
            maxSpeedVelocity[i] = 0.0;
        }
        if (std::fabs(maxSpeedDir[i]) > std::fabs(maxSpeedDir[lead])) lead = i;
    }
    bool arrived = true;
    for (int i = 0; i < 9; ++i)
        arrived = arrived && std::fabs(curRecord->move.position[i] - (axisPosition[i] + disp[i])) <= Tolerance::Motion;
    const bool turning = !maxSpeedStops && maxSpeedTravelled[lead] + std::fabs(disp[lead]) >= maxSpeedTurn[lead] - Tolerance::Motion;
    if (turning)
    {
        std::memcpy(maxSpeedVelocity, w0, sizeof(w0));
        needRegion = true;
        return false;
    }
    for (int i = 0; i < 9; ++i)
    {
        axisPosition[i] = maxSpeedStops && arrived ? curRecord->move.position[i] : axisPosition[i] + disp[i];
        maxSpeedTravelled[i] += std::fabs(disp[i]);
    }
    stepTime = dt;
    MotionUpdate(p0);
    maxSpeedNow = LargestGroup(maxSpeedVelocity);
    if (!Send(planMarkSlot, curRecord))
        return true;
    if (maxSpeedStops && arrived)
    {
        needRegion = true;
        if (RecordRef(planMarkSlot, planMarkEnd) == planEnd)
            MaxSpeedReachedMark();
    }
    return true;
}

// ---- stopping on request -----------------------------------------------------------

// Every axis slows down at its own rate; at rest the stop is complete, and
// the record being approached is approached again after a resume.
void Interpolator_v1::MaxSpeedBrake()
{
    const double dt = settings->cycleTime;
    double p0[9];
    std::memcpy(p0, axisPosition, sizeof(p0));
    bool rest = true;
    for (int i = 0; i < 9; ++i)
    {
        axisPosition[i] += AxisTowards(i, maxSpeedVelocity[i], 0.0, dt);
        rest = rest && std::fabs(maxSpeedVelocity[i]) < Tolerance::Motion;
    }
    stepTime = dt;
    MotionUpdate(p0);
    maxSpeedNow = LargestGroup(maxSpeedVelocity);
    if (!Send(planMarkSlot, curRecord) || !rest)
        return;
    const int how = maxSpeedStopping;
    maxSpeedStopping = PlanMode::Collect;
    maxSpeedNow = 0.0;
    curRef = RecordRef(planMarkSlot, planMarkEnd);
    needRegion = true;
    if (how == PlanMode::AbortStop)
    {
        src->SetReadIdx((curRef.slot + 1) % src->GetBufferSize());
        src->FreeUnread();
        state = curRecord->expectSignal ? MotionCmd::StateSignal : MotionCmd::StateSignalUnexpected;
        return;
    }
    StepPlanStartBack();
    planMode = planModeSaved = PlanMode::Collect;
    state = how == PlanMode::Pause ? MotionCmd::StatePaused : MotionCmd::StateStopSoft;
}
