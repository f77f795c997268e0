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
}

bool SplineFit::Through(const std::vector<Point3>& points, int degree, std::vector<SplineEval::ControlPoint>& controls,
                        std::vector<double>& knots, int& degreeUsed)
{
    controls.clear();
    knots.clear();
    std::vector<Point3> q;
    q.reserve(points.size());
    for (const Point3& pt : points)
        if (q.empty() || pt.x != q.back().x || pt.y != q.back().y || pt.z != q.back().z) q.push_back(pt);
    const int last = static_cast<int>(q.size()) - 1;
    if (last < 1 || degree < 1) return false;
    const int p = std::min(degree, last);

    // Chord-length parameters from 0 to 1.
    std::vector<double> u(q.size(), 0.0);
    double total = 0.0;
    for (int k = 1; k <= last; ++k)
    {
        const Point3& a = q[static_cast<size_t>(k - 1)];
        const Point3& b = q[static_cast<size_t>(k)];
        total += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        u[static_cast<size_t>(k)] = total;
    }
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (double& v : u) v /= total;
    u[static_cast<size_t>(last)] = 1.0;

    // Clamped knots, the inner ones averages of p parameters: every row of
    // the system then has its pivot inside its band.
    std::vector<double> U(static_cast<size_t>(last + p + 2), 0.0);
    for (int k = last + 1; k <= last + p + 1; ++k) U[static_cast<size_t>(k)] = 1.0;
    for (int j = 1; j <= last - p; ++j)
    {
        double sum = 0.0;
        for (int k = j; k < j + p; ++k) sum += u[static_cast<size_t>(k)];
        U[static_cast<size_t>(j + p)] = sum / p;
    }

    // Row k holds columns k - p .. k + p, at k*width + (column - k + p).
    const int width = 2 * p + 1;
    std::vector<double> band(static_cast<size_t>((last + 1) * width), 0.0);
    std::vector<double> rhs(static_cast<size_t>(3 * (last + 1)));
    auto at = [&](int row, int col) -> double& { return band[static_cast<size_t>(row * width + col - row + p)]; };
    std::vector<double> N;
    for (int k = 0; k <= last; ++k)
    {
        const int span = FindSpan(last, p, u[static_cast<size_t>(k)], U);
        BasisFunctions(span, u[static_cast<size_t>(k)], p, U, N);
        for (int r = 0; r <= p; ++r)
        {
            const int col = span - p + r;
            if (col < k - p || col > k + p) return false;
            at(k, col) = N[static_cast<size_t>(r)];
        }
        const Point3& pt = q[static_cast<size_t>(k)];
        rhs[static_cast<size_t>(3 * k)] = pt.x;
        rhs[static_cast<size_t>(3 * k + 1)] = pt.y;
        rhs[static_cast<size_t>(3 * k + 2)] = pt.z;
    }
    for (int k = 0; k <= last; ++k)
    {
        const double pivot = at(k, k);
        if (!(std::fabs(pivot) > 1e-14)) return false;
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
    degreeUsed = p;
    return true;
}
