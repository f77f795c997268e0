// Requests that reach a window already planned: a pause or stop that brakes
// the motors along the window's points, and a lower feed override that slows
// the points not sent yet.
#include "motion/motorplan/MotorInterpolator.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>

namespace
{
bool Positive(double v) { return v > Tolerance::Motion; }
}

int MotorInterpolator::BrakeToRest()
{
    const int last = index - 1;
    double v = vel;
    for (int n = 1; n <= last; ++n)
    {
        if (! Positive(v)) return n - 1;
        if (! Positive(pointLength[n]))
        {
            // A record without motion is passed at the speed of the moment.
            pointVel[n] = std::min(pointVel[n], v);
            continue;
        }
        const double d = PathLimit((*settings).motorMaxDeceleration, pointDir[n], 1e10);
        const double w = v * v - 2.0 * d * pointLength[n];
        if (w > Tolerance::Motion * Tolerance::Motion)
        {
            v = std::min(pointVel[n], std::sqrt(w));
            pointVel[n] = v;
            continue;
        }
        // The motion comes to rest inside segment n: split it there.
        const double s = std::min(v * v / (2.0 * d), pointLength[n]);
        if (s >= pointLength[n] - Tolerance::Motion || index + 1 >= kWindowSize)
        {
            pointVel[n] = 0.0;
            return n;
        }
        for (int k = index - 1; k >= n; --k) MovePoint(k + 1, k);
        const double share = s / pointLength[n + 1];
        for (int i = 0; i < 9; ++i) pointMotor[n][i] = pointMotor[n - 1][i] + pointDir[n][i] * s;
        pointLength[n] = s;
        pointTime[n] = pointTime[n + 1] * share;
        pointVel[n] = 0.0;
        pointLength[n + 1] -= s;
        pointTime[n + 1] -= pointTime[n];
        ++index;
        if (pairAt >= n) ++pairAt;
        return n;
    }
    if (last >= 0) pointVel[last] = 0.0;
    return std::max(last, 0);
}

void MotorInterpolator::SlowDown(double ratio, const bool* affected)
{
    const int last = index - 1;
    double v = vel;
    for (int n = 1; n <= last; ++n)
    {
        if (affected[n] && Positive(pointLength[n]))
        {
            // Corner limits shrink with the speed and grow with the time: the
            // scaled speed stays within the scaled corner limit.
            const double target = pointVel[n] * ratio;
            const double d = PathLimit((*settings).motorMaxDeceleration, pointDir[n], 1e10);
            const double w = v * v - 2.0 * d * pointLength[n];
            const double floor = w > 0.0 ? std::sqrt(w) : 0.0;
            pointVel[n] = std::min(pointVel[n], std::max(target, floor));
            pointTime[n] /= ratio;
        }
        else if (! Positive(pointLength[n]))
            pointVel[n] = std::min(pointVel[n], v);
        v = pointVel[n];
    }
}
