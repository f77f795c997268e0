#pragma once
// Samples a rational B-spline (NURBS) into points at evenly spaced parameter
// values. The knots are shifted so the smallest is 0 (never scaled); the
// curve is pinned to the first and the last control point. Pure computation;
// any thread.
//
// Array reads outside an array yield 0. The basis is the plain Cox-de Boor
// recursion; only the control points whose support holds the parameter are
// evaluated (the others contribute an exact 0), so a sample costs about
// (degree + 2) * 2^degree basis terms whatever the number of control points.
#include "core/Point3.h"
#include <vector>

class SplineEval
{
public:
    struct ControlPoint
    {
        double x = 0, y = 0, z = 0, w = 1;
    };

    SplineEval(const std::vector<ControlPoint>& controlPoints, const std::vector<double>& knots, int degree);

    /// N(i, p, t) over the normalised knots.
    double Basis(int i, int p, double t) const;
    /// The weighted point at t; false when the weights there sum to 0.
    bool PointAt(double t, Point3& out) const;
    /// n samples over the knot range, starting with the first control point
    /// and ending with the last; always at least two points.
    std::vector<Point3> Sample(int n) const;

private:
    double K(int i) const;

    const std::vector<ControlPoint>& points;
    std::vector<double> knot;
    int degree;
    bool sorted = true;
};
