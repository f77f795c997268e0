/*
 * Evaluates a weighted spline from control points and knots. The constructor shifts its own copy
 * of the knots and notes whether they ascend; Sample then steps the parameter up to the last knot
 * and takes each point from PointAt, which sums Basis terms. The control points are held by
 * reference, so they must outlive the object.
 */
#include "import/SplineEval.h"
#include <cfloat>
#include <cmath>

SplineEval::SplineEval(const std::vector<ControlPoint>& controlPoints, const std::vector<double>& knots, int p)
    : points(controlPoints), knot(knots), degree(p)
{
    double kmin = DBL_MAX;
    for (double k : knot)
        if (k < kmin) kmin = k;
    for (double& k : knot) k -= kmin;
    // Negated so that a NaN knot also counts as unsorted, which turns off the skipping in PointAt.
    for (size_t i = 1; i < knot.size(); ++i)
        if (!(knot[i - 1] <= knot[i])) sorted = false;
}

double SplineEval::K(int i) const
{
    return i >= 0 && i < static_cast<int>(knot.size()) ? knot[static_cast<size_t>(i)] : 0.0;
}

double SplineEval::Basis(int i, int p, double t) const
{
    // Closed at both ends, so the last knot still has a span. An inner knot counts twice: knots 0
    // 0 1 2 2, degree 1, t = 1 give the middle point 2, which PointAt divides out.
    if (p <= 0) return K(i) <= t && t <= K(i + 1) ? 1.0 : 0.0;
    double left = 0.0, right = 0.0;
    const double a = K(i + p) - K(i);
    // Repeated knots make the width 0; the term then stays 0 instead of dividing by it.
    if (a != 0.0) left = (t - K(i)) / a * Basis(i, p - 1, t);
    const double b = K(i + p + 1) - K(i + 1);
    if (b != 0.0) right = (K(i + p + 1) - t) / b * Basis(i + 1, p - 1, t);
    return left + right;
}

bool SplineEval::PointAt(double t, Point3& out) const
{
    double x = 0, y = 0, z = 0, sum = 0;
    const int count = static_cast<int>(points.size());
    for (int i = 0; i < count; ++i)
    {
        // Outside [K(i), K(i+p+1)] every term of N(i, p, t) is 0; with an
        // unsorted knot vector that bound does not hold, so evaluate all.
        if (sorted && (t < K(i) || t > K(i + degree + 1))) continue;
        const ControlPoint& c = points[static_cast<size_t>(i)];
        const double r = Basis(i, degree, t) * c.w;
        x += r * c.x;
        y += r * c.y;
        z += r * c.z;
        sum += r;
    }
    if (sum == 0.0 || !std::isfinite(sum)) return false;
    out.Set(x / sum, y / sum, z / sum);
    return true;
}

namespace
{
bool Same(const Point3& a, const Point3& b)
{
    return std::fabs(a.x - b.x) <= 1e-100 && std::fabs(a.y - b.y) <= 1e-100 && std::fabs(a.z - b.z) <= 1e-100;
}

Point3 Of(const std::vector<SplineEval::ControlPoint>& points, bool last)
{
    Point3 p;
    p.Set(0, 0, 0);
    if (!points.empty())
    {
        const SplineEval::ControlPoint& c = last ? points.back() : points.front();
        p.Set(c.x, c.y, c.z);
    }
    return p;
}
}

std::vector<Point3> SplineEval::Sample(int n) const
{
    std::vector<Point3> out;
    const double kmax = knot.empty() ? 0.0 : knot.back();
    // Samples before this knot are dropped: knots 0 1 2 3 4 5 with degree 2 start at 2.
    const double kstart = degree < static_cast<int>(knot.size()) ? K(degree) : 0.0;
    const Point3 first = Of(points, false), last = Of(points, true);
    for (int i = 0; i < n; ++i)
    {
        // With n = 1 this is 0/0, so the sample is skipped and the two end points remain.
        const double t = kmax * i / (n - 1);
        if (!(t >= kstart)) continue;   // also a parameter that is no number
        Point3 p;
        if (!PointAt(t, p)) continue;
        if (out.empty() && !Same(first, p)) out.push_back(first);
        out.push_back(p);
    }
    if (out.empty())
    {
        out.push_back(first);
        out.push_back(last);
    }
    else if (!Same(out.back(), last))
        out.push_back(last);
    return out;
}
