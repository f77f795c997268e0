// Travel limits, the backward pass over a finished window, and stepping it at
// the cycle time.
#include "motion/motorplan/MotorInterpolator.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/TravelLimitSets.h"
#include "kinematics/KinematicsExports.h"
#include "record/MotionCmdData.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <cmath>

namespace
{
bool Positive(double v) { return v > Tolerance::Motion; }
}

// Checks point n and, where allowed, pulls it back onto the limit. A start point is not refused:
// it only notes in limitLowHit and limitHighHit which limits it already lies beyond, so that later
// points may move back into the range. True means the window has to end here.
bool MotorInterpolator::CheckMotorLimits(int n)
{
    const PlannerSettings& s = *settings;
    if (! LimitChecksApply()) return false;
    Vec9& p = pointMotor[n];
    if (atStart || (curData != nullptr && curData->type == MotionCmd::Begin))
    {
        for (int i = 0; i < 9; ++i)
        {
            if (s.motorLimitNegAct[i] == 1 && p[i] < s.motorLimitNeg[i] - Tolerance::Motion) limitLowHit[i] = true;
            if (s.motorLimitPosAct[i] == 1 && p[i] > s.motorLimitPos[i] + Tolerance::Motion) limitHighHit[i] = true;
        }
        return false;
    }
    if (curData != nullptr && MotionLimits::IsHoming(*curData)) return BoundHomingSearch(n);
    if (! Positive(pointLength[n])) return false;
    const bool type1 = s.motorBacklashType == BacklashType::External;
    // Limits are compared without the play, so it is taken off p here and must be put back before
    // returning, also after a dropped point.
    if (type1)
        for (int i = 0; i < 9; ++i) p[i] -= backlashState[i];
    const bool clip = ! type1 || n == index;
    const Vec9& d = pointDir[n];
    bool hit = false, dropped = false;
    for (int i = 0; i < 9 && ! dropped; ++i)
    {
        const int sides[2] = { -1, 1 };
        for (int side : sides)
        {
            const bool active = side < 0 ? s.motorLimitNegAct[i] == 1 : s.motorLimitPosAct[i] == 1;
            if (! active) continue;
            const double limit = side < 0 ? s.motorLimitNeg[i] : s.motorLimitPos[i];
            bool& started = side < 0 ? limitLowHit[i] : limitHighHit[i];
            const bool beyond = side < 0 ? p[i] < limit - Tolerance::Motion : p[i] > limit + Tolerance::Motion;
            if (! beyond)
            {
                // Once the motor is back inside, this limit counts in full again.
                started = false;
                continue;
            }
            if (started)
            {
                // Started beyond the limit: only moves back towards the range pass.
                if (side * d[i] > Tolerance::Motion)
                {
                    // The point is given up, not clipped, as the motion was beyond the limit from
                    // its start. Callers must read index again afterwards.
                    --index;
                    hit = dropped = true;
                    lastHit = { i, side, pointRef[n] };
                    break;
                }
                continue;
            }
            hit = true;
            // Each clip ends the point inside the ones before it: the last is
            // the limit the motors stop at.
            lastHit = { i, side, pointRef[n] };
            if (clip && Positive(std::fabs(d[i])))
            {
                // Negative, a way back along the segment: limit 100, position 103 and direction
                // 0.6 give -5. Every motor goes back by the same length, so the point stays on its
                // line.
                const double back = (limit - p[i]) / d[i];
                for (int k = 0; k < 9; ++k) p[k] += d[k] * back;
                pointLength[n] += back;
            }
        }
    }
    if (type1)
        for (int i = 0; i < 9; ++i) p[i] += backlashState[i];
    return hit;
}

// Measures each motor from homingFrom, not from the soft limits. With a start of 10, a reach of 52
// and a position of -45, the motor has travelled -55 and is brought back to -42. A negative reach
// means no bound for that motor.
bool MotorInterpolator::BoundHomingSearch(int n)
{
    if (! Positive(pointLength[n])) return false;
    const MotionLimits limits = TravelLimitSets::Of(*settings, 1);
    Vec9& p = pointMotor[n];
    const Vec9& d = pointDir[n];
    bool hit = false;
    for (int i = 0; i < 9; ++i)
    {
        const double reach = limits.HomingReach(i, (*settings).homeSwitchHysteresis);
        const double travelled = p[i] - homingFrom[i];
        if (reach < 0.0 || ! Positive(std::fabs(d[i])) || std::fabs(travelled) <= reach + Tolerance::Motion) continue;
        // Back along the segment until this motor is as far out as its switch can be.
        const double back = (homingFrom[i] + std::copysign(reach, travelled) - p[i]) / d[i];
        for (int k = 0; k < 9; ++k) p[k] += d[k] * back;
        pointLength[n] += back;
        hit = true;
        lastHit = { i, 0, pointRef[n] };
    }
    return hit;
}

// Fixes the speed at the window's last point, then walks back and lowers each earlier speed until
// the motors can brake from it in the segment that follows. Slot 0 is left alone, because its
// speed has already been reached. In the modes Pause and StopSoft the last point keeps the speed
// it has.
void MotorInterpolator::CalcEndVelocity()
{
    const PlannerSettings& s = *settings;
    const int b = index;
    if (planMode == PlanMode::PlanAhead)
    {
        // Points without length at the end have no speed of their own, so the last one with length
        // supplies it.
        int k = b;
        while (k > 0 && ! Positive(pointLength[k])) --k;
        if (Positive(pointTime[k]))
        {
            const double cruise = pointLength[k] / pointTime[k];
            for (int j = k; j <= b; ++j) pointVel[j] = cruise;
        }
    }
    else if (planMode != PlanMode::Pause && planMode != PlanMode::StopSoft)
        pointVel[b] = 0.0;

    for (int c = b - 1; c >= 1; --c)
    {
        const int n = c + 1;
        if (! Positive(pointTime[n]))
        {
            pointVel[c] = pointVel[n];
            continue;
        }
        // A point without length (a record passed on the way, the end of the
        // run) moves no motor, so no motor's deceleration reaches back past
        // it: the motion must already have its speed there, or the last
        // cycles would fall to rest at once.
        if (! Positive(pointLength[n]))
        {
            pointVel[c] = std::min(pointVel[c], pointVel[n]);
            continue;
        }
        for (int i = 0; i < 9; ++i)
        {
            const double delta = pointMotor[n][i] - pointMotor[c][i];
            const double dec = s.motorMaxDeceleration[i];
            if (! Positive(std::fabs(delta)) || ! Positive(dec) || ! Positive(std::fabs(pointDir[n][i]))) continue;
            const double u = pointVel[n] * pointDir[n][i];
            // The signed form of v² = u² + 2·a·s, so both directions work alike. Deceleration 50,
            // delta 4 and an end at rest give 400, thus motor speed 20; with direction 0.5 that is
            // a path speed of 40.
            const double w = 2.0 * dec * delta + u * std::fabs(u);
            double g = std::copysign(std::sqrt(std::fabs(w)), w);
            if (Positive(s.motorMaxSpeed[i]) && std::fabs(g) > s.motorMaxSpeed[i]) g = std::copysign(s.motorMaxSpeed[i], g);
            pointVel[c] = std::min(pointVel[c], g / pointDir[n][i]);
        }
    }
}

// Moves on to the next point once the current interval is used up. False means the window is
// finished. The new interval starts from the `vel` that AddPosition left, so the one before must
// have been stepped to its end.
bool MotorInterpolator::IncreaseInterpolationInterval()
{
    if (intervalTime - elapsed >= Tolerance::Motion) return true;
    if (index >= lastIndex) return false;
    ++index;
    if (planMode == PlanMode::Pause || planMode == PlanMode::StopSoft)
        CalculateIntervalTimePause();
    else
        CalculateIntervalTime();
    elapsed = 0.0;
    return true;
}

// Converts motor limits to a path limit: 1000 at direction 0.5 allows 2000, 1200 at 0.8 allows
// 1500, so the result is 1500. With no limited motor moving, `start` comes back.
double MotorInterpolator::PathLimit(const double* perMotor, const Vec9& dir, double start)
{
    double a = start;
    for (int i = 0; i < 9; ++i)
        if (Positive(std::fabs(dir[i])) && Positive(perMotor[i])) a = std::min(a, perMotor[i] / std::fabs(dir[i]));
    return a;
}

// Plans one interval at constant acceleration. The end speed is cut to what can be reached from
// `vel`; braking was settled by CalcEndVelocity. From 10 to 20 over a length of 3 takes 0.2, an
// acceleration of 50. A timed point without length gets what is left of the cycle.
void MotorInterpolator::CalculateIntervalTime()
{
    const int n = index;
    const double vs = vel;
    intervalTime = (! Positive(pointLength[n]) && Positive(pointTime[n])) ? step : pointTime[n];
    if (Positive(pointLength[n]))
    {
        const double a = PathLimit((*settings).motorMaxAcceleration, pointDir[n], 1e10);
        if (Positive(a)) pointVel[n] = std::min(pointVel[n], std::sqrt(2.0 * a * pointLength[n] + vs * vs));
        const double ve = pointVel[n], half = (vs + ve) * 0.5;
        if (half >= Tolerance::Motion)
        {
            const double t = 2.0 * pointLength[n] / (vs + ve);
            // At a crawl the formula can give a huge time; the planned time is kept then.
            if (! (t > 10.0 * intervalTime && half < 0.01)) intervalTime = t;
        }
        accNext = Positive(intervalTime) ? (ve - vs) / intervalTime : 0.0;
    }
    else
        accNext = 0.0;
    Trace(n, false);
}

// Like CalculateIntervalTime, but slows down on the way. Where the window goes on, it brakes no
// harder than the planned speeds fall from this segment to the next, and holds its speed if they
// do not fall.
void MotorInterpolator::CalculateIntervalTimePause()
{
    const int n = index;
    const double vs = vel;
    intervalTime = (! Positive(pointLength[n]) && Positive(pointTime[n])) ? step : pointTime[n];
    if (Positive(pointLength[n]))
    {
        double d = PathLimit((*settings).motorMaxDeceleration, pointDir[n], 1e10);
        bool keep = false;
        if (n < lastIndex && Positive(pointVel[n]))
        {
            const bool timed = Positive(pointTime[n]) && Positive(pointTime[n + 1]);
            // Mean speeds of 20 and then 10, with times of 0.1 each, give a planned deceleration
            // of 100.
            const double m = timed ? (pointLength[n] / pointTime[n] - pointLength[n + 1] / pointTime[n + 1]) /
                                         ((pointTime[n + 1] + pointTime[n]) * 0.5)
                                   : 0.0;
            if (Positive(m))
                d = std::min(d, m);
            else
                keep = true;
        }
        else if (lastIndex == 1)
            d = vs * vs / (2.0 * pointLength[n]);
        if (keep || ! Positive(d))
            pointVel[n] = vs;
        else
        {
            // A negative result means the motion comes to rest before the segment ends, so the end
            // speed becomes 0.
            const double w = vs * vs - 2.0 * d * pointLength[n];
            const double g = std::copysign(std::sqrt(std::fabs(w)), w);
            pointVel[n] = Positive(g) ? std::min(pointVel[n], g) : 0.0;
        }
        const double ve = pointVel[n], half = (vs + ve) * 0.5;
        if (half >= Tolerance::Motion)
        {
            const double t = 2.0 * pointLength[n] / (vs + ve);
            if (! (t > 10.0 * intervalTime && half < 0.01)) intervalTime = t;
        }
        accNext = Positive(intervalTime) ? (ve - vs) / intervalTime : 0.0;
        // At rest: stepping must not go on to the points behind.
        if (pointVel[n] < Tolerance::Motion) lastIndex = n;
    }
    else
        accNext = 0.0;
    Trace(n, true);
}

// Steps the current interval. True means a whole cycle is done and baseMotor holds its position.
// False means the interval ended first: with a cycle of 1 and 0.4 left in the interval, `step`
// keeps 0.6 for the next one, so call IncreaseInterpolationInterval and then this again.
bool MotorInterpolator::Interpolate()
{
    const int n = index;
    const bool arrived = arrivalCycle;
    arrivalCycle = false;
    if (Positive(pointLength[n]))
    {
        accNow = accNext;
        if (elapsed + step >= intervalTime)
        {
            const double part = intervalTime - elapsed;
            elapsed = intervalTime;
            AddPosition();
            timeTotal += part;
            step -= part;
            return false;
        }
        elapsed += step;
        AddPosition();
        timeTotal += step;
        step = (*settings).cycleTime;
        return true;
    }
    if (Positive(intervalTime))
    {
        // A point held without length may still lie a rounding away: the
        // motors land on it, or the end of a run would miss its end point.
        outMotor = baseMotor = pointMotor[n];
        // A started cycle is completed first, with `elapsed` left as it is, so that the next call
        // comes back to this point and holds it for a whole cycle.
        if (! arrived && step < (*settings).cycleTime - 1e-9)
        {
            arrivalCycle = true;
            timeTotal += step;
            step = (*settings).cycleTime;
            return true;
        }
        elapsed = intervalTime;
        timeTotal += step;
        step = (*settings).cycleTime;
        return true;
    }
    return false;
}

void MotorInterpolator::AddPosition()
{
    const int n = index;
    if (std::fabs(intervalTime - elapsed) < Tolerance::Motion)
    {
        // The interval ends here: land on the point itself, at its speed, so
        // no rounding of the steps carries into the next interval.
        outMotor = baseMotor = pointMotor[n];
        vel = pointVel[n];
        return;
    }
    // The distance needs the speed at the start of the step, so `vel` is updated last.
    const double s = vel * step + 0.5 * accNow * step * step;
    for (int i = 0; i < 9; ++i) baseMotor[i] += pointDir[n][i] * s;
    outMotor = baseMotor;
    vel += step * accNow;
}

void MotorInterpolator::InitPause()
{
    index = 1;
    lastIndex = 0;
    firstInterval = true;
    planMode = PlanMode::StopAtCursor;
    elapsed = intervalTime = timeTotal = 0.0;
    vel = accNow = 0.0;
    // A resumed motion starts with a whole cycle, and its first point gets one.
    step = pendingTime = (*settings).cycleTime;
}

// Starts a new window from the newest point, at the speed actually reached. The zero time marks
// slot 0 as having no segment of its own.
void MotorInterpolator::ReSet()
{
    const int a = index;
    pointMotor[0] = pointMotor[a];
    pointValues[0] = pointValues[a];
    pointDir[0] = pointDir[a];
    pointRef[0] = pointRef[a];
    pointTime[0] = 0.0;
    pointLength[0] = pointLength[a];
    pointVel[0] = vel;
    UpdateDir(a);
    LookUpRecord(pointRef[0]);
    lastIndex = 0;
    index = 1;
    firstInterval = true;
    pairAt = -1;
}

// With `from` 40 and `last` 45, points 41 to 45 become 1 to 5 and index is 6. Copying upwards from
// slot 0 reads each source before it is overwritten. speeds[0] belongs to point `from` + 1.
void MotorInterpolator::KeepFrom(int from, int last, const double* speeds)
{
    const int count = last - from;
    for (int k = 0; k <= count; ++k) MovePoint(k, from + k);
    for (int k = 1; k <= count; ++k) pointVel[k] = speeds[k - 1];
    pointTime[0] = 0.0;
    pointVel[0] = vel;
    LookUpRecord(pointRef[0]);
    // The newest point keeps its place at the end: adding goes on after it.
    index = count + 1;
    lastIndex = 0;
    firstInterval = true;
    pairAt = pairAt > from ? pairAt - from : -1;
}

// Unlike ReSet, slot 0 takes outMotor, since a pause may stop short of the planned point.
void MotorInterpolator::ReSetPause()
{
    const int a = index;
    pointMotor[0] = outMotor;
    pointValues[0] = pointValues[a];
    pointRef[0] = pointRef[a];
    pointTime[0] = 0.0;
    pointLength[0] = pointLength[a];
    pointVel[0] = vel;
    UpdateDir(a);
    lastIndex = 0;
    index = 1;
    firstInterval = true;
    pairAt = -1;
}

bool MotorInterpolator::testKinematics_forward(const double* motor, double* axis) const
{
    return kinematics_Forward(motor, axis) != 0;
}

bool MotorInterpolator::testKinematics_inverse(const double* axis, double* motor) const
{
    return kinematics_Inverse(axis, motor) != 0;
}

bool MotorInterpolator::OpenTrace(const std::string& path)
{
    CloseTrace();
    traceFile = std::fopen(path.c_str(), "w");
    // The buffer has to be set before the first write.
    if (traceFile != nullptr) std::setvbuf(traceFile, nullptr, _IOFBF, 1 << 16);
    return traceFile != nullptr;
}

void MotorInterpolator::CloseTrace()
{
    if (traceFile != nullptr) std::fclose(traceFile);
    traceFile = nullptr;
}

// Writes the positions of the first two motors only, then interval time, end speed and mean
// acceleration. Called after the interval is planned, so the speed is the final one.
void MotorInterpolator::Trace(int n, bool withIndex)
{
    if (traceFile == nullptr) return;
    const double change = Positive(intervalTime) && n > 0 ? (pointVel[n] - pointVel[n - 1]) / intervalTime : 0.0;
    if (withIndex) std::fprintf(traceFile, "%d: ", n);
    std::fprintf(traceFile, "%.10f %.10f %.10f %.10f %.10f\n", pointMotor[n][0], pointMotor[n][1], intervalTime,
                 pointVel[n], change);
}
