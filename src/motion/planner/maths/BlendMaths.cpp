/*
 * Sizes the arc that rounds a corner and finds the next angle at which an axis of an arc reverses.
 * For a corner, the path limits are first lowered to those of the axes taking part, and the
 * resulting speed and accelerations then bound the arc's radius. In these limits a value of at
 * most the corner tolerance means "not set", so it restricts nothing.
 */
#include "motion/planner/maths/BlendMaths.h"
#include <algorithm>
#include <cmath>
#include "core/MathUtil.h"
#include "core/Tolerance.h"

namespace PlannerMaths
{
namespace
{
bool Set(double v) { return v > Tolerance::Corner; }
}

void LowerToAxis(double& value, double axisLimit)
{
    // An unset `value` takes the axis limit whatever its size, because there is nothing to compare
    // it with.
    if (Set(axisLimit) && (axisLimit < value || !Set(value))) value = axisLimit;
}

void CornerLimits(const double* dirEnd, const double* dirStart, int g, const double* axisSpeed,
                  const double* axisAcc, const double* axisDec, double& speed, double& acc, double& dec)
{
    for (int k = 3 * g; k < 3 * g + 3; ++k)
    {
        if (!(std::fabs(dirEnd[k]) > Tolerance::Corner || std::fabs(dirStart[k]) > Tolerance::Corner)) continue;
        LowerToAxis(acc, axisAcc[k]);
        LowerToAxis(dec, axisDec[k]);
        LowerToAxis(speed, axisSpeed[k]);
    }
}

bool BlendArcSize(double phi, double tolerance, double roomIn, double roomOut, double radiusCap, double speed,
                  double acc, double dec, double& R, double& T)
{
    const double s = std::sin(phi * 0.5);
    // The arc's centre lies R / s from the corner, so the gap between corner and arc is R / s - R;
    // setting that equal to the tolerance gives R. A right angle has s = 0.707 and R = 2.41 times
    // the tolerance.
    R = tolerance * s / (1.0 - s);
    if (R > radiusCap) R = radiusCap;
    const double t = std::tan(phi * 0.5);
    T = R / t;
    if (T > roomIn) { T = roomIn; R = t * T; }
    if (T > roomOut) { T = roomOut; R = t * T; }
    // The planner drives a blend arc no faster than sqrt(R * a) and
    // sqrt(R * d), so the tightest radius that keeps full speed is set by
    // the smaller of the two limits.
    double A = 0.0;
    if (Set(acc)) A = acc;
    if (Set(dec) && (!Set(A) || dec < A)) A = dec;
    // This can only shrink the arc: with speed 10 and A = 100 a radius of 4 needs just 25, so R
    // drops to 1.
    if (Set(speed) && Set(A) && speed * speed / R < A)
    {
        R = speed * speed / A;
        T = R / t;
    }
    return std::isfinite(R) && std::isfinite(T) && R > Tolerance::Corner && T > Tolerance::Corner;
}

int TrivialReversalAngles(double out[6])
{
    const double list[6] = { -MathUtil::Pi, -MathUtil::Pi / 2, 0.0, MathUtil::Pi / 2, MathUtil::Pi, 3 * MathUtil::Pi / 2 };
    std::copy(list, list + 6, out);
    return 6;
}

double NextReversalAngle(const double* list, int count, double angle, double dir)
{
    // The list must ascend, since the search tests the gaps between neighbouring entries.
    const int n = std::clamp(count, 0, 6);
    if (n == 0 || !std::isfinite(angle)) return 0.0;
    // The angle is folded into -pi < angle <= pi. An input of -pi therefore becomes pi, and with
    // the trivial list the next angle forwards is 3pi/2, not -pi/2.
    if (std::fabs(angle) > 4.0 * MathUtil::Pi) angle = std::fmod(angle, MathUtil::TwoPi);
    if (angle <= -MathUtil::Pi)
        while (angle <= -MathUtil::Pi) angle += MathUtil::TwoPi;
    else
        while (angle > MathUtil::Pi) angle -= MathUtil::TwoPi;
    double result = 0.0;
    for (int i = 1; i <= n; ++i)
    {
        const double v = list[i - 1];
        const double w = list[i % n];
        if (std::fabs(angle - v) <= Tolerance::Corner)
        {
            if (dir > 0.0) result = w;
            else if (dir < 0.0)
            {
                if (i >= 2)
                    result = list[i - 2];
                else
                {
                    // Searching backwards from the first entry wraps round the
                    // circle: the answer is the entry that, one turn lower,
                    // lies next below it.
                    result = v;
                    bool found = false;
                    for (int j = 0; j < n; ++j)
                        if (list[j] < v + MathUtil::TwoPi - Tolerance::Corner && (!found || list[j] > result))
                        {
                            result = list[j];
                            found = true;
                        }
                }
            }
        }
        else if (angle > v + Tolerance::Corner && angle < w - Tolerance::Corner)
        {
            if (dir > 0.0) result = w;
            else if (dir < 0.0) result = v;
        }
    }
    return result;
}
}
