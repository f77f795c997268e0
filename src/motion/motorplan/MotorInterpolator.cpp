/*
 * Fills the motor window point by point. addInitialPoint seeds it with a resting point, then
 * AnalyzeNewPoint turns each axis position into motor positions, takes length and direction from
 * the point before, tests the limits and sets a speed that the corner to the next point may lower.
 * The per-point arrays run in parallel, and index is the slot the next point goes to. The corner
 * calculation takes its directions from dirPrev and dirNew, so directions must be updated around
 * it in a fixed order. The limit checks depend on curData, which therefore has to be looked up
 * first.
 */
#include "motion/motorplan/MotorInterpolator.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/PlannerRecordSource.h"
#include "motion/planner/TravelLimitSets.h"
#include "kinematics/KinematicsExports.h"
#include "motion/planner/maths/CornerMaths.h"
#include "record/MotionCmdData.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <cmath>

namespace
{
// Values within the tolerance count as zero. This guards the divisions by times, lengths and
// direction components below.
bool Positive(double v) { return v > Tolerance::Motion; }
}

MotorInterpolator::MotorInterpolator()
    : pointTime(kWindowSize, 0.0), pointVel(kWindowSize, 0.0), pointRef(kWindowSize),
      pointMotor(kWindowSize, Vec9 {}), pointDir(kWindowSize, Vec9 {}), pointLength(kWindowSize, 0.0),
      pointValues(kWindowSize, Vec9 {})
{
    // Methods here dereference settings without a test, so it must point to something before the
    // real settings are assigned.
    settings = &PlannerSettings::Empty();
}

MotorInterpolator::~MotorInterpolator()
{
    CloseTrace();
}

// Leaves index at 0, so AnalyzeNewPoint refuses points until addInitialPoint has run. The backlash
// state is kept, and addInitialPoint derives the shift from it again.
void MotorInterpolator::Init()
{
    std::fill(pointTime.begin(), pointTime.end(), 0.0);
    std::fill(pointVel.begin(), pointVel.end(), 0.0);
    std::fill(pointRef.begin(), pointRef.end(), MotorPointRef {});
    std::fill(pointMotor.begin(), pointMotor.end(), Vec9 {});
    std::fill(pointDir.begin(), pointDir.end(), Vec9 {});
    std::fill(pointLength.begin(), pointLength.end(), 0.0);
    std::fill(pointValues.begin(), pointValues.end(), Vec9 {});
    outMotor = baseMotor = dirPrev = dirNew = Vec9 {};
    elapsed = intervalTime = step = timeTotal = pendingTime = 0.0;
    vel = accNow = accNext = 0.0;
    index = lastIndex = 0;
    planMode = PlanMode::StopAtCursor;
    firstInterval = true;
    backlashPending = false;
    // A new program releases nothing of the previous one's records.
    stopRef = MotorPointRef {};
    pairAt = -1;
    overflowRefused = unreachableHit = false;
    lastHit = LimitHit {};
    homingRef = MotorPointRef {};
}

// An exIndex of 0 means the main record, higher ones count from 1: exIndex 3 is DataEx(2) and
// needs at least three entries. A reference that finds nothing leaves curData null, which
// LimitChecksApply handles.
void MotorInterpolator::LookUpRecord(const MotorPointRef& ref)
{
    curData = nullptr;
    if (recordSource == nullptr || ref.slot < 0) return;
    MotionCmd::Data* main = recordSource->Peek(ref.slot);
    if (main == nullptr || ref.exIndex <= 0)
        curData = main;
    else if (ref.exIndex - 1 < main->DataExCount())
        curData = main->DataEx(ref.exIndex - 1);
}

void MotorInterpolator::EnterRecord(const MotorPointRef& ref, int n)
{
    LookUpRecord(ref);
    // A window that starts again inside the search keeps where it began.
    if (curData == nullptr || ! MotionLimits::IsHoming(*curData))
        homingRef = MotorPointRef {};
    else if (ref.slot != homingRef.slot || ref.exIndex != homingRef.exIndex)
    {
        homingRef = ref;
        // The search began where the previous record ended, one point before the first of its own.
        // Needs n of at least 1.
        homingFrom = pointMotor[n - 1];
    }
}

void MotorInterpolator::addInitialPoint(const double* motor, const double* values, const int* ref, int region)
{
    const int n = index;
    pointRef[n] = { ref[0], ref[1], region };
    // Not EnterRecord: that reads point n - 1, which does not exist when n is 0.
    LookUpRecord(pointRef[n]);
    for (int i = 0; i < 9; ++i)
        if (Positive((*settings).motorBacklash[i])) backlashEnabled = true;
    // The shift is added to each later point in AnalyzeNewPoint. This first one is stored as
    // given.
    for (int i = 0; i < 9; ++i) backlashShift[i] = (*settings).motorBacklashType == BacklashType::Internal ? -backlashState[i] : 0.0;
    std::copy(motor, motor + 9, pointMotor[n].begin());
    outMotor = baseMotor = pointMotor[n];
    pointDir[n] = Vec9 {};
    dirPrev = Vec9 {};
    std::copy(values, values + 9, pointValues[n].begin());
    atStart = true;
    CheckMotorLimits(n);
    atStart = false;
    pointVel[n] = 0.0;
    pointLength[n] = 0.0;
    // With elapsed equal to intervalTime no interval counts as under way, and pendingTime gives
    // the first segment a whole cycle.
    elapsed = intervalTime = step = pendingTime = timeTotal = (*settings).cycleTime;
    vel = accNow = 0.0;
    index = n + 1;
}

// Returns true when the motion has to end here: the window is full or unseeded, the position is
// unreachable, or a limit was met. The caller tells the first case apart through WindowOverflow.
bool MotorInterpolator::AnalyzeNewPoint(const double* axis, const double* values, const int* ref, int region)
{
    if (WindowFull() || index < 1)
    {
        // Never written past the window: the motion ends at rest on the last point kept.
        overflowRefused = true;
        const int last = std::max(index - 1, 0);
        pointVel[last] = 0.0;
        stopRef = pointRef[last];
        lastIndex = last;
        return true;
    }
    const int n = index;
    const MotorPointRef newRef { ref[0], ref[1], region };
    if (newRef.slot != pointRef[n - 1].slot || newRef.exIndex != pointRef[n - 1].exIndex) EnterRecord(newRef, n);

    double motor[9];
    if (! testKinematics_inverse(axis, motor))
    {
        // Slot n has not been written and index stays, so the window ends at rest on the last
        // reachable point. Motor -1 says that no single motor is to blame.
        unreachableHit = true;
        lastHit = { -1, 0, newRef };
        pointVel[n - 1] = 0.0;
        stopRef = pointRef[n - 1];
        lastIndex = n - 1;
        return true;
    }
    for (int i = 0; i < 9; ++i) pointMotor[n][i] = motor[i] + backlashShift[i];
    std::copy(values, values + 9, pointValues[n].begin());
    pointRef[n] = newRef;
    pointTime[n] = pendingTime;
    pendingTime = (*settings).cycleTime;

    CalculateDir();
    UnfinishedBacklash();
    bool result = false;
    // While a take-up is pending, index is not advanced here, so the point is not yet added to the
    // window.
    if (! backlashPending)
    {
        const int type = (*settings).motorBacklashType;
        if (type != BacklashType::Off && backlashEnabled && ! axisBacklash)
        {
            CalcBacklashArray();
            const bool changed = CalcDeltaBacklash();
            if (changed && type == BacklashType::Internal)
            {
                AddBacklash();
                result = CheckMotorLimitsBacklash();
            }
            else if (changed && type == BacklashType::External)
            {
                // The motors come to rest on the point before the backlash change, and the new
                // segment then gets its plain length over time as speed.
                pointVel[index - 1] = 0.0;
                pointVel[index] = Positive(pointTime[index]) ? pointLength[index] / pointTime[index] : 0.0;
                UpdateDir(index);
                result = CheckMotorLimitsBacklash();
            }
            else
            {
                // The order matters: CheckDir may replace dirPrev by a smoothed direction, the
                // speed calculation compares it with dirNew, and only then may UpdateDir move
                // dirPrev on.
                CheckDir();
                CalcEndVelocityForward(index);
                UpdateDir(index);
                result = CheckMotorLimits(index);
                if (result)
                {
                    pointVel[index] = 0.0;
                    stopRef = pointRef[index];
                }
            }
        }
        else
        {
            result = CheckMotorLimits(n);
            if (! result) CheckDir();
            CalcEndVelocityForward(n);
            UpdateDir(n);
            if (result)
            {
                // Set after CalcEndVelocityForward, which would otherwise overwrite the zero with
                // a running speed.
                pointVel[n] = 0.0;
                stopRef = pointRef[n];
            }
        }
        if (Released(newRef)) lastIndex = index;
        ++index;
    }
    // Only now is the speed of the second newest point known, as the corner to the newest one may
    // have lowered it to zero.
    if (index > 2) CheckZeroVelocity(index - 2);
    return result;
}

// Slots are compared by their distance from ringOldest, since the ring wraps. With 100 slots and
// the oldest at 95, slot 98 becomes 3 and a stop in slot 2 becomes 7, so 98 lies before the stop.
// In the same record exIndex decides.
bool MotorInterpolator::Released(const MotorPointRef& ref) const
{
    if (stopRef.slot < 0) return false;
    if (ringSize > 0 && stopRef.slot >= ringSize) return true;
    int a = ref.slot, b = stopRef.slot;
    if (ringSize > 0 && a >= 0 && a < ringSize)
    {
        a = ((a - ringOldest) % ringSize + ringSize) % ringSize;
        b = ((b - ringOldest) % ringSize + ringSize) % ringSize;
    }
    return a < b || (a == b && ref.exIndex <= stopRef.exIndex);
}

void MotorInterpolator::CalculateDir()
{
    const int n = index;
    double sum = 0.0;
    Vec9 delta;
    for (int i = 0; i < 9; ++i)
    {
        delta[i] = pointMotor[n][i] - pointMotor[n - 1][i];
        sum += delta[i] * delta[i];
    }
    pointLength[n] = std::sqrt(sum);
    if (Positive(pointLength[n]))
        for (int i = 0; i < 9; ++i) pointDir[n][i] = delta[i] / pointLength[n];
    else
        pointDir[n] = Vec9 {};
    dirNew = pointDir[n];
}

void MotorInterpolator::UpdateDir(int n)
{
    // Segments without length are skipped, so a corner is judged between the motions on either
    // side of a standstill.
    if (Positive(pointLength[n])) dirPrev = pointDir[n];
}

// Smooths a single segment that deviates from both neighbours while these agree better with each
// other. Directions 0.6, 0.7, 0.61 qualify; 0.6, 0.65, 0.7 are a real bend and stay. Each motor
// moving in the middle segment must qualify. Only the corner speeds change, not the stored
// directions.
void MotorInterpolator::CheckDir()
{
    const int n = index, m = n - 1, c = n - 2;
    if (n <= 2 || ! Positive(pointLength[m])) return;
    for (int i = 0; i < 9; ++i)
    {
        if (! Positive(std::fabs(pointDir[m][i]))) continue;
        const double nc = std::fabs(pointDir[n][i] - pointDir[c][i]);
        if (! (nc + Tolerance::Motion <= std::fabs(pointDir[m][i] - pointDir[c][i]) && nc + Tolerance::Motion <= std::fabs(pointDir[m][i] - pointDir[n][i])))
            return;
    }
    Vec9 mean;
    for (int i = 0; i < 9; ++i) mean[i] = (pointDir[c][i] + pointDir[n][i]) * 0.5;
    dirPrev = pointDir[c];
    dirNew = mean;
    // The corner limit found with the unsmoothed direction is taken back first, because
    // CalcEndVelocityForward can only lower this speed.
    if (Positive(pointTime[c])) pointVel[c] = pointLength[c] / pointTime[c];
    CalcEndVelocityForward(m);
    dirPrev = mean;
    dirNew = pointDir[n];
}

// Sets the speed of point n and also lowers that of the point before it, where the corner lies. A
// motor with top speed 100 and direction share 0.5 allows a path speed of 200.
void MotorInterpolator::CalcEndVelocityForward(int n)
{
    const PlannerSettings& s = *settings;
    pointVel[n] = (planMode != PlanMode::Pause && Positive(pointTime[n])) ? pointLength[n] / pointTime[n] : pointVel[n - 1];
    // The segment's own motors bound the speed it ends with.
    for (int i = 0; i < 9; ++i)
        if (Positive(std::fabs(pointDir[n][i])) && Positive(s.motorMaxSpeed[i]))
            pointVel[n] = std::min(pointVel[n], s.motorMaxSpeed[i] / std::fabs(pointDir[n][i]));
    if (n <= 1 || ! Positive(pointLength[n])) return;

    const double h = (pointTime[n] + pointTime[n - 1]) * 0.5;
    double c = HUGE_VAL;
    for (int i = 0; i < 9; ++i)
    {
        if (! Positive(std::fabs(dirPrev[i])) && ! Positive(std::fabs(dirNew[i]))) continue;
        // A zero setting is no limit, for every motor alike.
        c = std::min(c, PlannerMaths::MotorCornerSpeed(dirPrev[i], dirNew[i], h, s.motorMaxAcceleration[i],
                                                       s.motorMaxDeceleration[i], s.motorMaxSpeed[i]));
    }
    if (c == HUGE_VAL) return;
    int m = n - 1;
    // Points without length stand at the same place as the corner, so they share its limit back to
    // the point that ends the last real motion.
    while (m > 0 && ! Positive(pointLength[m]))
    {
        pointVel[m] = std::min(pointVel[m], c);
        --m;
    }
    pointVel[m] = std::min(pointVel[m], c);
}

// Has to copy every per-point array, or an inserted point would mix data of two points.
void MotorInterpolator::MovePoint(int to, int from)
{
    pointTime[to] = pointTime[from];
    pointVel[to] = pointVel[from];
    pointRef[to] = pointRef[from];
    pointMotor[to] = pointMotor[from];
    pointDir[to] = pointDir[from];
    pointLength[to] = pointLength[from];
    pointValues[to] = pointValues[from];
}

// A segment with length but rest at both ends could never be travelled, so a midpoint with speed
// is inserted. Length 2 in 0.02 becomes two halves of 1 in 0.01, with speed 100 between them.
// Without room for another point it stays as it is.
void MotorInterpolator::CheckZeroVelocity(int a)
{
    if (a < 1 || ! Positive(pointLength[a]) || Positive(pointVel[a]) || Positive(pointVel[a - 1])) return;
    if (index + 1 >= kWindowSize) return;
    // Runs from the top down so that no point is overwritten before it has been moved.
    for (int k = index; k >= a; --k) MovePoint(k + 1, k);
    for (int i = 0; i < 9; ++i) pointMotor[a][i] = (pointMotor[a - 1][i] + pointMotor[a + 1][i]) * 0.5;
    pointValues[a] = pointValues[a - 1];
    const double half = pointLength[a + 1] * 0.5, halfTime = pointTime[a + 1] * 0.5;
    pointLength[a] = pointLength[a + 1] = half;
    pointTime[a] = pointTime[a + 1] = halfTime;
    pointVel[a] = Positive(halfTime) ? half / halfTime : 0.0;
    ++index;
    // The released end moves up with the points, so the window still ends on it.
    if (lastIndex >= a) ++lastIndex;
    if (pairAt >= 0 && a <= pairAt + 2) pairAt = -1;
}

// Judges by curData, so the point's record must have been looked up before. Without a record the
// general setting alone decides.
bool MotorInterpolator::LimitChecksApply() const
{
    const int ignore = (*settings).ignoreLimits;
    if (curData == nullptr) return MotionLimits::Checked(1, ignore);
    // The search's bound holds whatever is ignored: it is no soft limit.
    if (MotionLimits::IsHoming(*curData)) return true;
    return MotionLimits::Checked(1, MotionLimits::IgnoreMode(*curData, ignore));
}
