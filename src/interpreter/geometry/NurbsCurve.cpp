/*
 * Evaluates a weighted spline in the plane from its control points and a knot vector that the
 * caller holds. The order and the points are set first, BuildKnots turns their counts into knots,
 * and Point and Tangent are then sampled with that array. The knots are not kept here, so a new
 * point or another order calls for a new array. Point blends the control points by Basis, and
 * Tangent is a difference of two Points.
 */
#include "interpreter/geometry/NurbsCurve.h"
#include <algorithm>
#include <cmath>

void NurbsCurve::Reset()
{
    order = 0;
    points.clear();
    cubicOffset.Clear();
}

void NurbsCurve::Clear()
{
    points.clear();
}

Point3& NurbsCurve::AddPoint()
{
    points.push_back(Point3{ 0.0, 0.0, 0.0 });
    return points.back();
}

std::vector<int> NurbsCurve::BuildKnots() const
{
    const int n = GetCount(), k = order;
    std::vector<int> knots;
    if (n == 0 || k < 1) return knots;
    knots.resize((size_t)(n + k));
    // For 5 points of order 3 this gives 0 0 0 1 2 3 3 3, so the parameter runs from 0 to 3.
    for (int i = 0; i < n + k; ++i)
        knots[(size_t)i] = i < k ? 0 : (i <= n - 1 ? i - k + 1 : n - k + 1);
    return knots;
}

bool NurbsCurve::InSupport(int i, int k, const std::vector<int>& knots, double u)
{
    return i >= 0 && k >= 1 && (size_t)(i + k) < knots.size() && u >= knots[(size_t)i] && u <= knots[(size_t)(i + k)];
}

double NurbsCurve::Basis(int i, int k, const std::vector<int>& knots, double u)
{
    if (k < 1) return -1.0;
    if (i < 0 || (size_t)i + (size_t)k >= knots.size()) return 0.0;
    auto knot = [&knots](int index) { return (double)knots[(size_t)index]; };

    // n[j] holds N(i + j, m, u) for the order m being built.
    double small[16];
    std::vector<double> large;
    double* n = small;
    if (k > 16)
    {
        large.resize((size_t)k);
        n = large.data();
    }
    for (int j = 0; j < k; ++j) n[j] = (knot(i + j) <= u && u <= knot(i + j + 1)) ? 1.0 : 0.0;
    // Works in place: j rises, so n[j + 1] still holds its order m - 1 value when n[j] is
    // overwritten.
    for (int m = 2; m <= k; ++m)
        for (int j = 0; j <= k - m; ++j)
        {
            const int a = i + j;
            double value = 0.0;
            const double left = knot(a + m - 1) - knot(a);
            const double right = knot(a + m) - knot(a + 1);
            // A term whose denominator is 0 is left out.
            if (left != 0.0) value += (u - knot(a)) / left * n[j];
            if (right != 0.0) value += (knot(a + m) - u) / right * n[j + 1];
            n[j] = value;
        }
    return n[0];
}

double NurbsCurve::WeightSum(int k, const std::vector<int>& knots, double u) const
{
    // Not normalised: three points of order 2 with weights 1 give 2 at the interior knot u = 1.
    double sum = 0.0;
    for (int i = 0; i < GetCount(); ++i)
        if (InSupport(i, k, knots, u)) sum += Basis(i, k, knots, u) * points[(size_t)i].z;
    return sum;
}

Point3 NurbsCurve::Point(const std::vector<int>& knots, double u) const
{
    if (points.empty()) return Point3{ 0.0, 0.0, 0.0 };
    double w = 0.0, x = 0.0, y = 0.0;
    for (int i = 0; i < GetCount(); ++i)
    {
        // Outside its support a basis value is exactly 0 and adds nothing.
        if (!InSupport(i, order, knots, u)) continue;
        const Point3& p = points[(size_t)i];
        const double b = Basis(i, order, knots, u);
        w += b * p.z;
        x += b * p.z * p.x;
        y += b * p.z * p.y;
    }
    if (w == 0.0) return Point3{}.SetAllNaN();
    return Point3{ x / w, y / w, 0.0 };
}

Point3 NurbsCurve::Tangent(const std::vector<int>& knots, double u) const
{
    // At an end of the range one side is clipped, so the difference becomes one-sided; dividing by
    // b - a, not 2e-5, allows for that.
    const double a = std::max(0.0, u - 1e-5);
    const double b = std::min((double)(GetCount() - order + 1), u + 1e-5);
    Point3 t{ 0.0, 0.0, 0.0 };
    if (!(b > a)) return t;
    t.Difference(Point(knots, b), Point(knots, a));
    t.DivideScalar(b - a);
    t.z = 0.0;
    // A tangent that cannot be formed (NaN) is reported as no direction.
    if (!t.IsFinite()) return Point3{ 0.0, 0.0, 0.0 };
    return t.Normalize();
}
