#pragma once
// The curve a drawing means by a spline given by its fit points alone, built
// as CAD programs build it: a clamped cubic B-spline through the points, its
// inner knots at their chord-length parameters (0 to 1), one control point
// more than the points at each end, set by the end tangents. The result is
// a non-rational spline of control points and knots that SplineEval samples
// like any other.
//
// End tangents: their directions are the drawing's where it gives them; where
// it does not, the direction is estimated from the three points at that end
// (see SplineFit.cpp). Their length is the chord length of the whole point
// list, the speed of a curve parameterised by chord length over 0 to 1.
//
// The system is banded; it is solved in its band by elimination without
// pivoting: time and memory grow with the number of points. Pure
// computation; any thread.
#include "import/SplineEval.h"
#include <vector>

class SplineFit
{
public:
    static constexpr int degree = 3;

    /// The spline through `points` (points equal to the one before are left
    /// out). `startTangent` / `endTangent`: the direction the drawing gives
    /// at that end, or null (a zero or non-finite vector counts as none).
    /// False when fewer than two distinct points remain or the system cannot
    /// be solved (the result is then empty).
    static bool Through(const std::vector<Point3>& points, const Point3* startTangent, const Point3* endTangent,
                        std::vector<SplineEval::ControlPoint>& controls, std::vector<double>& knots);

    /// The direction at the first point (`atEnd` false) or the last one
    /// that a drawing without end tangents gets; zero when the points give
    /// none (fewer than two distinct points). Not normalised.
    static Point3 EstimatedTangent(const std::vector<Point3>& points, bool atEnd);
};
