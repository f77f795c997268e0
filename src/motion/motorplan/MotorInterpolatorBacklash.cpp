// Backlash in motor space: the side each motor's play lies on, the backlash
// move inserted where a motor reverses (type 2) or the rest there (type 1),
// and a stop that arrives while the play is being taken up.
#include "motion/motorplan/MotorInterpolator.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <cmath>

namespace
{
bool Positive(double v) { return v > Tolerance::Motion; }
}

// Tracks which side each motor's play lies on: 0 after a positive move, the full backlash after a
// negative one. A motor that stands still in this segment keeps its side.
void MotorInterpolator::CalcBacklashArray()
{
    if (! Positive(pointLength[index])) return;
    for (int i = 0; i < 9; ++i)
    {
        const double d = pointDir[index][i];
        if (d > Tolerance::Motion && Positive(backlashState[i]))
            backlashState[i] = 0.0;
        else if (d < -Tolerance::Motion && backlashState[i] < (*settings).motorBacklash[i])
            backlashState[i] = (*settings).motorBacklash[i];
    }
}

// Turns a change of side into the motor shift that makes up for it. With a backlash of 0.02, a
// turn to negative takes the state from 0 to 0.02 and gives a delta of -0.02. True means a side
// changed and no earlier pair was taken out for it.
bool MotorInterpolator::CalcDeltaBacklash()
{
    bool changed = false;
    for (int i = 0; i < 9; ++i)
    {
        backlashDelta[i] = backlashStatePrev[i] - backlashState[i];
        if (Positive(std::fabs(backlashDelta[i]))) changed = true;
    }
    // Turning back right after the last pair: take that pair out instead of
    // adding a second one. Only a pair that really sits just before the newest
    // point can be taken out.
    if (changed && (*settings).motorBacklashType == BacklashType::Internal && index > 3 && pairAt == index - 3)
    {
        // Slot index - 4 is the last point before the pair: does the newest segment run against
        // the direction there?
        bool reverses = false;
        for (int k = 0; k < 9; ++k)
            if (pointDir[index][k] * pointDir[index - 4][k] < -Tolerance::Motion) reverses = true;
        if (! reverses)
        {
            RemoveBacklash();
            changed = false;
        }
    }
    backlashStatePrev = backlashState;
    if ((*settings).motorBacklashType == BacklashType::Internal)
        for (int i = 0; i < 9; ++i) backlashShift[i] += backlashDelta[i];
    return changed;
}

// Moves the newest point from a to a + 2 and fills the gap: a is half-way through the play, a + 1
// has it fully taken up. The motion rests at c and again at a + 1, so the play is crossed apart
// from the path. Two slots past index must be free.
void MotorInterpolator::AddBacklash()
{
    const int a = index, c = a - 1;
    MovePoint(a + 2, a);
    for (int i = 0; i < 9; ++i) pointMotor[a + 2][i] = pointMotor[a][i] + backlashDelta[i];
    for (int k = a; k <= a + 1; ++k)
    {
        const double share = k == a ? 0.5 : 1.0;
        for (int i = 0; i < 9; ++i) pointMotor[k][i] = pointMotor[c][i] + backlashDelta[i] * share;
        pointValues[k] = pointValues[c];
        pointRef[k] = pointRef[c];
        pointTime[k] = (*settings).cycleTime;
    }
    pointVel[c] = 0.0;
    CalculateDir();
    double v = 10000000.0;
    for (int i = 0; i < 9; ++i)
        if (Positive(std::fabs(pointDir[a][i])) && Positive((*settings).motorMaxSpeed[i]))
            v = std::min(v, (*settings).motorMaxSpeed[i] / std::fabs(pointDir[a][i]));
    pointVel[a] = v;
    pointVel[a + 1] = 0.0;
    pointVel[a + 2] = Positive(pointTime[a + 2]) ? pointLength[a + 2] / pointTime[a + 2] : 0.0;
    index = a + 1;
    CalculateDir();
    index = a + 2;
    UpdateDir(a + 2);
    // With the pair at 10 and 11 and the moved point at 12, the next point is 13, and
    // CalcDeltaBacklash finds pairAt == index - 3.
    pairAt = a;
    CheckZeroVelocity(index - 3);
}

// With the pair at 10 and 11 and index 13, points 12 and 13 move down to 10 and 11 and take the
// new delta. Point 9 gets its speed back from length and time, since AddBacklash had put it at
// rest.
void MotorInterpolator::RemoveBacklash()
{
    const int a = index;
    MovePoint(a - 3, a - 1);
    MovePoint(a - 2, a);
    for (int i = 0; i < 9; ++i)
    {
        pointMotor[a - 3][i] += backlashDelta[i];
        pointMotor[a - 2][i] += backlashDelta[i];
    }
    // Slot 0 has no time after a window restart: its speed stays as it was.
    for (int k = a - 4; k <= a - 2; ++k)
        if (k >= 0 && Positive(pointTime[k])) pointVel[k] = pointLength[k] / pointTime[k];
    index -= 2;
    lastIndex = std::max(0, lastIndex - 2);
    pairAt = -1;
}

// Earlier points are checked first, so the window ends at the first one past a limit.
bool MotorInterpolator::CheckMotorLimitsBacklash()
{
    const int type = (*settings).motorBacklashType;
    if (type == BacklashType::Internal)
    {
        for (int k = index - 2; k <= index - 1; ++k)
            if (CheckMotorLimits(k)) return HitAt(k);
        if (CheckMotorLimits(index))
        {
            pointVel[index] = 0.0;
            stopRef = pointRef[index];
            return true;
        }
        return false;
    }
    if (type == BacklashType::External)
    {
        if (CheckMotorLimits(index - 1)) return HitAt(index - 1);
        if (CheckMotorLimits(index))
        {
            stopRef = pointRef[index];
            return true;
        }
    }
    return false;
}

bool MotorInterpolator::HitAt(int k)
{
    pointVel[k] = 0.0;
    stopRef = pointRef[k];
    index = lastIndex = k;
    return true;
}

// While the play is pending, pointTime[0] gathers the time of points that reverse; the first one
// that does not gets the sum and clears the flag. Needs index of at least 1.
void MotorInterpolator::UnfinishedBacklash()
{
    if (! backlashPending) return;
    const int n = index;
    bool reverses = false;
    for (int k = 0; k < 9; ++k)
        if (pointDir[n - 1][k] * pointDir[n][k] < -Tolerance::Motion) reverses = true;
    if (reverses)
        pointTime[0] += pointTime[n];
    else
    {
        backlashPending = false;
        pointTime[n] += pointTime[0];
    }
}

// Stops a motion inside the backlash move. If it is no longer speeding up, the current segment
// just runs out; otherwise point n becomes the end of a braking segment that starts at outMotor.
void MotorInterpolator::CalculateIntervalTimeBacklash()
{
    backlashPending = true;
    if (! Positive(accNext))
    {
        lastIndex = index;
        return;
    }
    const int n = index;
    double gap = 0.0;
    for (int i = 0; i < 9; ++i) gap += (pointMotor[n][i] - outMotor[i]) * (pointMotor[n][i] - outMotor[i]);
    pointLength[n] = std::sqrt(gap) + (n + 1 < kWindowSize ? pointLength[n + 1] : 0.0);
    double d = 1e10;
    for (int i = 0; i < 9; ++i)
        if (Positive(std::fabs(pointDir[n][i])) && Positive((*settings).motorMaxDeceleration[i]))
            d = std::min(d, (*settings).motorMaxDeceleration[i] / std::fabs(pointDir[n][i]));
    // When the motor limits would need more room than is left, brake so that the room is just used
    // up: speed 10 over length 2 gives 25.
    if (vel * vel - 2.0 * d * pointLength[n] >= 0.0 && Positive(pointLength[n])) d = vel * vel / (2.0 * pointLength[n]);
    elapsed = 0.0;
    intervalTime = Positive(d) ? std::fabs(vel) / d : 0.0;
    accNext = -d;
    pointVel[n] = 0.0;
    pointLength[n] = vel * 0.5 * intervalTime;
    for (int i = 0; i < 9; ++i) pointMotor[n][i] = outMotor[i] + pointDir[n][i] * pointLength[n];
    lastIndex = n;
}
