#pragma once
// The B-spline through a list of points, as drawings give a spline by its fit
// points alone: global interpolation with chord-length parameters and
// averaged knots. The result is a clamped, non-rational spline of control
// points and knots that SplineEval samples like any other.
//
// The collocation matrix is banded and totally positive, so it is solved in
// its band by elimination without pivoting: time and memory grow with the
// number of points times the degree. Pure computation; any thread.
#include "import/SplineEval.h"
#include <vector>

class SplineFit
{
public:
    /// The spline of `degree` (lowered to the point count less one) through
    /// `points`; points equal to the one before are left out. False when
    /// fewer than two distinct points remain or the system cannot be solved
    /// (the result is then empty).
    static bool Through(const std::vector<Point3>& points, int degree, std::vector<SplineEval::ControlPoint>& controls,
                        std::vector<double>& knots, int& degreeUsed);
};
