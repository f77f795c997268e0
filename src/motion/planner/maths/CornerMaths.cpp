/*
 * Measures the angle of a corner, tests it per axis group and turns a motor's change of direction
 * into a speed limit. Each function depends on its arguments alone.
 */
#include "motion/planner/maths/CornerMaths.h"
#include <algorithm>
#include <cmath>
#include "core/Point3.h"
#include "core/Tolerance.h"

namespace PlannerMaths
{
double CornerAngle(const double* dirEnd, const double* dirNext)
{
    const Point3 a = Point3::FromDoubles(dirEnd), b = Point3::FromDoubles(dirNext);
    return a.Length() > 0 && b.Length() > 0 ? a.AngleTo(b) : 0.0;
}

bool AnySharpCorner(const double angles[3], const double joinAngles[3])
{
    bool sharp = false;
    for (int g = 0; g < 3; ++g)
        sharp = sharp || IsSharpCorner(angles[g], joinAngles[g]);
    return sharp;
}

double MotorCornerSpeed(double dirPrev, double dirNew, double halfTime, double maxAccel, double maxDecel, double maxSpeed)
{
    const double d = dirPrev, e = dirNew, g = std::fabs(e - d);
    double limit = HUGE_VAL;
    if (g >= Tolerance::Motion)
    {
        const bool speedsUp = (d >= 0 && e > d) || (d < 0 && e < d);
        const double a = speedsUp ? maxAccel : maxDecel;
        // The motor's speed changes by g times the path speed, which must fit into a * halfTime:
        // with a = 500, halfTime = 0.01 and g = 0.5 the limit is 10. A reversal counts as slowing
        // down.
        if (a > Tolerance::Motion) limit = a * halfTime / g;
    }
    if (maxSpeed > Tolerance::Motion && std::fabs(e) > Tolerance::Motion) limit = std::min(limit, maxSpeed / std::fabs(e));
    return limit;
}
}
