/*
 * Hands an arc to the walk together with the class's two limits, first working out the start point
 * when the caller has only the end and the displacement.
 */
#include "interpreter/geometry/ArcSegmenter.h"
#include "core/Matrix4.h"
#include <cmath>

int ArcSegmenter::Setup(const AxisVec& s, const AxisVec& e, const Point3& c, const Point3& helix,
                        const Point3& rotationAxis, double signedSweep, double radius, double tolerance)
{
    return walk.Setup(s, e, c, helix, rotationAxis, signedSweep, radius, tolerance, { minTolerance, maxPieces });
}

int ArcSegmenter::SetupRelative(const AxisVec& e, const Point3& c, const AxisVec& delta, const Point3& helix,
                                const Point3& rotationAxis, double signedSweep, double radius, double tolerance)
{
    AxisVec s;
    // Per axis: an end of 10 with a delta of 4 starts at 6.
    s.Difference(e, delta);
    return Setup(s, e, c, helix, rotationAxis, signedSweep, radius, tolerance);
}
