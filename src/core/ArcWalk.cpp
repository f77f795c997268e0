/*
 * Setup turns an arc into a start vector, rates per radian and a step angle; Next adds one step to
 * the angle and computes the point from the start values. Points are not chained from one to the
 * next, so only the angle itself gathers rounding. Setup has to run before each walk because it
 * resets the angle and the counter.
 */
#include "core/ArcWalk.h"
#include "core/Matrix4.h"
#include <cmath>

int ArcWalk::Setup(const AxisVec& s, const AxisVec& e, const Point3& c, const Point3& helix,
                   const Point3& rotationAxis, double signedSweep, double radius, double tolerance,
                   const Limits& limits)
{
    end = e;
    startVector.Set(s.axis[0] - c.x, s.axis[1] - c.y, s.axis[2] - c.z);
    centre = c;
    axis = rotationAxis;
    direction = signedSweep < 0.0 ? -1.0 : 1.0;
    sweep = std::fabs(signedSweep);
    angle = 0.0;
    counter = 0;

    const bool sweepUsable = std::isfinite(sweep) && sweep > 0.0;
    helixRate = helix;
    // Rates are per radian walked: a 10 mm helix over a sweep of 2 rad gives 5 mm per radian. A
    // zero or non-finite sweep gives rate 0 instead of a division by it.
    helixRate.Scale(sweepUsable ? 1.0 / sweep : 0.0);
    for (int i = 0; i < 6; ++i)
    {
        otherStart[i] = s.axis[3 + i];
        otherRate[i] = sweepUsable ? (e.axis[3 + i] - s.axis[3 + i]) / sweep : 0.0;
    }

    const double tol = UsedTolerance(tolerance, limits.minTolerance);
    pieces = 0;
    step = sweep;
    if (sweepUsable && std::isfinite(radius) && radius > tol)
    {
        // For a radius far above the tolerance (or a tolerance of 0) the
        // quotient is infinite; the cap then decides.
        const double n = std::ceil(WantedPieces(sweep, radius, tol));
        // The comparison is made in double because casting an infinite or too large quotient to
        // int is undefined. With sweep pi, radius 10 and tolerance 0.1 the quotient is about 22.2,
        // giving 23 pieces.
        pieces = n <= (double)limits.maxPieces ? (int)n : limits.maxPieces;
        step = sweep / pieces;
    }
    return pieces;
}

int ArcWalk::Next(AxisVec& point)
{
    if (counter < pieces)
    {
        ++counter;
        angle += step;
    }
    // With 0 pieces this already holds on the first call.
    if (counter >= pieces)
    {
        // The end exactly, whatever rounding the walk collected.
        angle = sweep;
        point = end;
        return 1;
    }
    Matrix4 rotation;
    axis.RotationMatrix(rotation, direction * angle);
    // The helix share is added before the rotation, which leaves it unchanged as long as it is
    // parallel to the axis.
    Point3 v = helixRate;
    v.Scale(angle).Add(startVector);
    Point3::Transform(v, rotation, v);
    v.Add(centre);
    point.axis[0] = v.x;
    point.axis[1] = v.y;
    point.axis[2] = v.z;
    for (int i = 0; i < 6; ++i) point.axis[3 + i] = otherStart[i] + otherRate[i] * angle;
    return 0;
}
