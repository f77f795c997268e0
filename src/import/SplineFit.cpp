#include "import/SplineFit.h"
#include <algorithm>
#include <cmath>

namespace
{
/// The knot span [U(s), U(s+1)) holding u, for `last` + 1 control points.
int FindSpan(int last, int p, double u, const std::vector<double>& U)
{
    if (u >= U[static_cast<size_t>(last + 1)]) return last;
    if (u <= U[static_cast<size_t>(p)]) return p;
    int low = p, high = last + 1, mid = (low + high) / 2;
    while (u < U[static_cast<size_t>(mid)] || u >= U[static_cast<size_t>(mid + 1)])
    {
        if (u < U[static_cast<size_t>(mid)]) high = mid;
        else low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

/// The p + 1 basis functions that are not zero at u in `span`, into N.
void BasisFunctions(int span, double u, int p, const std::vector<double>& U, std::vector<double>& N)
{
    std::vector<double> left(static_cast<size_t>(p + 1)), right(static_cast<size_t>(p + 1));
    N.assign(static_cast<size_t>(p + 1), 0.0);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j)
    {
        left[static_cast<size_t>(j)] = u - U[static_cast<size_t>(span + 1 - j)];
        right[static_cast<size_t>(j)] = U[static_cast<size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r)
        {
            const double temp = N[static_cast<size_t>(r)]
                / (right[static_cast<size_t>(r + 1)] + left[static_cast<size_t>(j - r)]);
            N[static_cast<size_t>(r)] = saved + right[static_cast<size_t>(r + 1)] * temp;
            saved = left[static_cast<size_t>(j - r)] * temp;
        }
        N[static_cast<size_t>(j)] = saved;
    }
}

Point3 Minus(const Point3& a, const Point3& b)
{
    Point3 d;
    d.Set(a.x - b.x, a.y - b.y, a.z - b.z);
    return d;
}

double Length(const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::vector<Point3> Distinct(const std::vector<Point3>& points)
{
    std::vector<Point3> q;
    q.reserve(points.size());
    for (const Point3& pt : points)
        if (q.empty() || pt.x != q.back().x || pt.y != q.back().y || pt.z != q.back().z) q.push_back(pt);
    return q;
}

/// `v` scaled to `length`; false when it has no direction.
bool Scaled(const Point3& v, double length, Point3& out)
{
    const double l = Length(v);
    if (!(l > 0.0) || !std::isfinite(l)) return false;
    out.Set(v.x / l * length, v.y / l * length, v.z / l * length);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}
}

Point3 SplineFit::EstimatedTangent(const std::vector<Point3>& points, bool atEnd)
{
    // CAD programs take the end direction of a fit-point spline without
    // tangents from the last three points: the chords' five-point (Akima)
    // estimate, with the two chords beyond the end extrapolated linearly.
    // Worked out, that weighs both cross products alike, and the direction
    // is 3 q1 - q2 (q1 the chord at the end, q2 the one next to it): the
    // tangent of the parabola through the three points taken as evenly
    // spaced. A natural end (no curvature) would be another curve; a
    // parabola spaced by chord length (Bessel) another still, up to tenths
    // of a millimetre off on a drawing of a few centimetres.
    const std::vector<Point3> q = Distinct(points);
    Point3 none;
    none.Set(0, 0, 0);
    if (q.size() < 2) return none;
    const size_t n = q.size() - 1;
    const Point3 q1 = atEnd ? Minus(q[n], q[n - 1]) : Minus(q[1], q[0]);
    if (q.size() == 2) return q1;
    const Point3 q2 = atEnd ? Minus(q[n - 1], q[n - 2]) : Minus(q[2], q[1]);
    Point3 d;
    d.Set(3 * q1.x - q2.x, 3 * q1.y - q2.y, 3 * q1.z - q2.z);
    // Points in a row spaced so that the parabola stands still at the end
    // (the third three times as far as the second): along the chord.
    if (!(Length(d) > 1e-12 * Length(q1))) return q1;
    return d;
}

bool SplineFit::Through(const std::vector<Point3>& points, const Point3* startTangent, const Point3* endTangent,
                        std::vector<SplineEval::ControlPoint>& controls, std::vector<double>& knots)
{
    controls.clear();
    knots.clear();
    const std::vector<Point3> q = Distinct(points);
    const int n = static_cast<int>(q.size()) - 1;
    if (n < 1) return false;
    const int p = degree;

    // Chord-length parameters from 0 to 1.
    std::vector<double> u(q.size(), 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k)
    {
        total += Length(Minus(q[static_cast<size_t>(k)], q[static_cast<size_t>(k - 1)]));
        u[static_cast<size_t>(k)] = total;
    }
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (double& v : u) v /= total;
    u[static_cast<size_t>(n)] = 1.0;

    // The derivatives at the ends, with respect to that parameter.
    Point3 d0, d1;
    if (startTangent == nullptr || !Scaled(*startTangent, total, d0))
        if (!Scaled(EstimatedTangent(q, false), total, d0)) return false;
    if (endTangent == nullptr || !Scaled(*endTangent, total, d1))
        if (!Scaled(EstimatedTangent(q, true), total, d1)) return false;

    // n + 3 control points; the knots clamped, the inner ones at the points.
    const int last = n + 2;
    std::vector<double> U(static_cast<size_t>(last + p + 2), 0.0);
    for (int k = 1; k < n; ++k) U[static_cast<size_t>(k + p)] = u[static_cast<size_t>(k)];
    for (int k = last + 1; k <= last + p + 1; ++k) U[static_cast<size_t>(k)] = 1.0;

    // Rows in the order of the control points they settle: the first point,
    // the start derivative, the inner points, the end derivative, the last
    // point. Row r holds columns r - p .. r + p, at r*width + (column - r + p).
    const int width = 2 * p + 1;
    std::vector<double> band(static_cast<size_t>((last + 1) * width), 0.0);
    std::vector<double> rhs(static_cast<size_t>(3 * (last + 1)), 0.0);
    auto at = [&](int row, int col) -> double& { return band[static_cast<size_t>(row * width + col - row + p)]; };
    auto right = [&](int row, const Point3& v) {
        rhs[static_cast<size_t>(3 * row)] = v.x;
        rhs[static_cast<size_t>(3 * row + 1)] = v.y;
        rhs[static_cast<size_t>(3 * row + 2)] = v.z;
    };
    at(0, 0) = 1.0;
    right(0, q.front());
    // C'(0) = p / U(p+1) (P1 - P0), C'(1) = p / (1 - U(last)) (P(last) - P(last-1)).
    const double s0 = p / U[static_cast<size_t>(p + 1)], s1 = p / (1.0 - U[static_cast<size_t>(last)]);
    at(1, 0) = -s0;
    at(1, 1) = s0;
    right(1, d0);
    std::vector<double> N;
    for (int k = 1; k < n; ++k)
    {
        const int row = k + 1;
        const double uk = u[static_cast<size_t>(k)];
        const int span = FindSpan(last, p, uk, U);
        BasisFunctions(span, uk, p, U, N);
        for (int r = 0; r <= p; ++r)
        {
            const int col = span - p + r;
            if (col < row - p || col > row + p) return false;
            at(row, col) = N[static_cast<size_t>(r)];
        }
        right(row, q[static_cast<size_t>(k)]);
    }
    at(last - 1, last - 1) = -s1;
    at(last - 1, last) = s1;
    right(last - 1, d1);
    at(last, last) = 1.0;
    right(last, q.back());

    for (int k = 0; k <= last; ++k)
    {
        const double pivot = at(k, k);
        if (!(std::fabs(pivot) > 1e-14) || !std::isfinite(pivot)) return false;
        for (int r = k + 1; r <= std::min(last, k + p); ++r)
        {
            const double f = at(r, k) / pivot;
            if (f == 0.0) continue;
            for (int c = k; c <= std::min(last, k + p); ++c) at(r, c) -= f * at(k, c);
            for (int d = 0; d < 3; ++d) rhs[static_cast<size_t>(3 * r + d)] -= f * rhs[static_cast<size_t>(3 * k + d)];
        }
    }
    controls.resize(static_cast<size_t>(last + 1));
    for (int k = last; k >= 0; --k)
    {
        double v[3];
        for (int d = 0; d < 3; ++d)
        {
            double sum = rhs[static_cast<size_t>(3 * k + d)];
            for (int c = k + 1; c <= std::min(last, k + p); ++c)
            {
                const SplineEval::ControlPoint& known = controls[static_cast<size_t>(c)];
                sum -= at(k, c) * (d == 0 ? known.x : d == 1 ? known.y : known.z);
            }
            v[d] = sum / at(k, k);
        }
        SplineEval::ControlPoint& cp = controls[static_cast<size_t>(k)];
        cp.x = v[0];
        cp.y = v[1];
        cp.z = v[2];
        cp.w = 1.0;
        if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])))
        {
            controls.clear();
            return false;
        }
    }
    knots = U;
    return true;
}
