// A spline given by its fit points is cut on the curve a CAD program draws
// for it: a clamped cubic B-spline through the points, its knots at their
// chord-length parameters, with the end tangents the file gives or, without
// them, the ones estimated from the three points at each end. The curve is
// built here a second way, plainly: every basis function by its recursion,
// the whole system solved densely with row exchanges, the end directions as
// the slopes of a parabola through three evenly spaced nodes. The program's
// moves are then measured against it.
#include "DxfFixture.h"
#include "ImportTestSupport.h"
#include "import/Dxf2GCodeThread.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using DxfFixture::Text;

struct V
{
    double x = 0, y = 0;
};

double Basis(const std::vector<double>& U, int i, int p, double t)
{
    if (p == 0)
    {
        if (U[i] <= t && t < U[i + 1]) return 1;
        // The curve's last point belongs to the last span that is not empty.
        return t == U.back() && U[i] < U[i + 1] && U[i + 1] == U.back() ? 1 : 0;
    }
    double left = 0, right = 0;
    if (U[i + p] != U[i]) left = (t - U[i]) / (U[i + p] - U[i]) * Basis(U, i, p - 1, t);
    if (U[i + p + 1] != U[i + 1]) right = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * Basis(U, i + 1, p - 1, t);
    return left + right;
}

double Slope(const std::vector<double>& U, int i, int p, double t)
{
    double left = 0, right = 0;
    if (U[i + p] != U[i]) left = p / (U[i + p] - U[i]) * Basis(U, i, p - 1, t);
    if (U[i + p + 1] != U[i + 1]) right = p / (U[i + p + 1] - U[i + 1]) * Basis(U, i + 1, p - 1, t);
    return left - right;
}

/// A x = b for every column of b, by elimination with row exchanges.
std::vector<V> Solve(std::vector<std::vector<double>> A, std::vector<V> b)
{
    const size_t n = A.size();
    for (size_t c = 0; c < n; ++c)
    {
        size_t best = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[best][c])) best = r;
        std::swap(A[c], A[best]);
        std::swap(b[c], b[best]);
        for (size_t r = 0; r < n; ++r)
        {
            if (r == c) continue;
            const double f = A[r][c] / A[c][c];
            for (size_t k = 0; k < n; ++k) A[r][k] -= f * A[c][k];
            b[r].x -= f * b[c].x;
            b[r].y -= f * b[c].y;
        }
    }
    for (size_t r = 0; r < n; ++r)
    {
        b[r].x /= A[r][r];
        b[r].y /= A[r][r];
    }
    return b;
}

V Unit(V v, double length)
{
    const double l = std::hypot(v.x, v.y);
    return { v.x / l * length, v.y / l * length };
}

struct Curve
{
    std::vector<double> knots;
    std::vector<V> controls;

    V At(double t) const
    {
        V p;
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const double b = Basis(knots, static_cast<int>(i), 3, t);
            p.x += b * controls[i].x;
            p.y += b * controls[i].y;
        }
        return p;
    }
    std::vector<V> Samples(int n) const
    {
        std::vector<V> out;
        for (int k = 0; k <= n; ++k) out.push_back(At(static_cast<double>(k) / n));
        return out;
    }
};

/// The interpolating cubic through `q`; null tangents are estimated.
Curve Reference(const std::vector<V>& q, const V* start, const V* end)
{
    const int n = static_cast<int>(q.size()) - 1;
    std::vector<double> u{ 0 };
    for (int k = 1; k <= n; ++k) u.push_back(u.back() + std::hypot(q[k].x - q[k - 1].x, q[k].y - q[k - 1].y));
    const double total = u.back();
    for (double& v : u) v /= total;
    Curve c;
    c.knots = { 0, 0, 0, 0 };
    for (int k = 1; k < n; ++k) c.knots.push_back(u[k]);
    for (int k = 0; k < 4; ++k) c.knots.push_back(1);
    // The parabola through three points at the nodes 0, 1, 2: its slope at
    // the outer node.
    const V s0 = start != nullptr ? *start : V{ (-3 * q[0].x + 4 * q[1].x - q[2].x) / 2, (-3 * q[0].y + 4 * q[1].y - q[2].y) / 2 };
    const V s1 = end != nullptr ? *end
                                : V{ (q[n - 2].x - 4 * q[n - 1].x + 3 * q[n].x) / 2, (q[n - 2].y - 4 * q[n - 1].y + 3 * q[n].y) / 2 };
    const int m = n + 3;
    std::vector<std::vector<double>> A;
    std::vector<V> b;
    for (int k = 0; k <= n; ++k)
    {
        std::vector<double> row;
        for (int i = 0; i < m; ++i) row.push_back(Basis(c.knots, i, 3, u[k]));
        A.push_back(row);
        b.push_back(q[k]);
    }
    for (const double t : { 0.0, 1.0 })
    {
        std::vector<double> row;
        for (int i = 0; i < m; ++i) row.push_back(Slope(c.knots, i, 3, t));
        A.push_back(row);
        b.push_back(Unit(t == 0 ? s0 : s1, total));
    }
    c.controls = Solve(A, b);
    return c;
}

/// The cut's path: the XY of the moves from the rapid to the start on.
std::vector<V> Toolpath(const std::string& program)
{
    juce::StringArray lines;
    lines.addLines(juce::String(program));
    std::vector<V> path;
    V at;
    bool cutting = false;
    for (const juce::String& l : lines)
    {
        const bool rapid = l.startsWith("G00"), feed = l.startsWith("G01");
        if (!rapid && !feed) continue;
        const int xi = l.indexOfChar('X'), yi = l.indexOfChar('Y');
        if (xi < 0 && yi < 0) continue;
        if (xi >= 0) at.x = l.substring(xi + 1).getDoubleValue();
        if (yi >= 0) at.y = l.substring(yi + 1).getDoubleValue();
        if (rapid && cutting) break;
        if (rapid) path.assign(1, at);
        else
        {
            cutting = true;
            path.push_back(at);
        }
    }
    return path;
}

double ToPolyline(V p, const std::vector<V>& line)
{
    double best = 1e300;
    for (size_t k = 1; k < line.size(); ++k)
    {
        const V a = line[k - 1], b = line[k];
        const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
        const double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

/// The farthest either lies from the other.
double Apart(const std::vector<V>& a, const std::vector<V>& b)
{
    double worst = 0;
    for (const V& p : a) worst = std::max(worst, ToPolyline(p, b));
    for (const V& p : b) worst = std::max(worst, ToPolyline(p, a));
    return worst;
}

std::string Drawing(const std::vector<V>& fit, const V* start, const V* end, const Curve* controls = nullptr)
{
    Text t;
    t.Entities().Entity("SPLINE", "S").G(70, "8").G(71, "3");
    t.G(72, static_cast<double>(controls != nullptr ? controls->knots.size() : 0))
        .G(73, static_cast<double>(controls != nullptr ? controls->controls.size() : 0))
        .G(74, static_cast<double>(fit.size()));
    if (start != nullptr) t.G(12, start->x).G(22, start->y).G(32, 0.0);
    if (end != nullptr) t.G(13, end->x).G(23, end->y).G(33, 0.0);
    if (controls != nullptr)
    {
        for (double k : controls->knots) t.G(40, k);
        for (const V& c : controls->controls) t.G(10, c.x).G(20, c.y).G(30, 0.0);
    }
    for (const V& p : fit) t.G(11, p.x).G(21, p.y).G(31, 0.0);
    return t.EndSection().Eof().text;
}

std::string Program(const std::string& dxf)
{
    StringLinesSink out;
    Dxf2GCodeThread::ConvertText(dxf.data(), dxf.size(), ImportCADOptions(), out);
    return out.Joined();
}

class DxfFitSpline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitCodeTables();
        ImportTest::DefaultSettings();
    }
};
}

TEST_F(DxfFitSpline, IsCutOnTheCurveCadBuildsWithAndWithoutEndTangents)
{
    // The drawing of the report: cut up to 4.46 mm off without tangents,
    // 5.22 mm with them, and the same program either way.
    const std::vector<V> fit = { { 0, 70 }, { 10, 80 }, { 20, 72 }, { 30, 85 }, { 45, 75 } };
    const V start{ 1, 0 }, end{ 0, -1 };
    // A wavy row of many points, and three points (the least that have an
    // estimated bend at both ends).
    std::vector<V> wave;
    for (int k = 0; k <= 12; ++k) wave.push_back({ 6.0 * k, 20 * std::sin(k * 0.7) + (k % 3) });
    const std::vector<V> three = { { 0, 0 }, { 30, 25 }, { 50, -5 } };
    struct Case
    {
        const char* name;
        const std::vector<V>& fit;
        const V* start;
        const V* end;
    };
    const Case cases[] = {
        { "no tangents", fit, nullptr, nullptr },
        { "both tangents", fit, &start, &end },
        { "start tangent only", fit, &start, nullptr },
        { "end tangent only", fit, nullptr, &end },
        { "many points", wave, nullptr, nullptr },
        { "many points with tangents", wave, &end, &start },
        { "three points", three, nullptr, nullptr },
    };
    std::vector<std::string> programs;
    for (const Case& c : cases)
    {
        const Curve reference = Reference(c.fit, c.start, c.end);
        const std::vector<V> curve = reference.Samples(4000);
        const std::string program = Program(Drawing(c.fit, c.start, c.end));
        EXPECT_EQ(program.find("; DXF"), std::string::npos) << c.name << "\n" << program;
        const std::vector<V> path = Toolpath(program);
        ASSERT_GT(path.size(), 20u) << c.name << "\n" << program;
        EXPECT_LT(Apart(path, curve), 0.02) << c.name;
        // It starts and ends on the first and the last point.
        EXPECT_LT(std::hypot(path.front().x - c.fit.front().x, path.front().y - c.fit.front().y), 1e-3) << c.name;
        EXPECT_LT(std::hypot(path.back().x - c.fit.back().x, path.back().y - c.fit.back().y), 1e-3) << c.name;
        programs.push_back(program);
    }
    // The tangents make another curve, far beyond the bound above.
    EXPECT_GT(Apart(Reference(fit, nullptr, nullptr).Samples(2000), Reference(fit, &start, &end).Samples(2000)), 1.0);
    EXPECT_TRUE(programs[0] != programs[1]) << "the tangents change nothing";
}

// A drawing that gives the control points too (as CAD writes a fit-point
// spline) is cut from them, exactly, whatever its fit points say.
TEST_F(DxfFitSpline, ControlPointsGivenWithTheFitPointsAreCutAsTheyAre)
{
    const std::vector<V> fit = { { 0, 70 }, { 10, 80 }, { 20, 72 }, { 30, 85 }, { 45, 75 } };
    const Curve reference = Reference(fit, nullptr, nullptr);
    const std::vector<V> path = Toolpath(Program(Drawing(fit, nullptr, nullptr, &reference)));
    ASSERT_GT(path.size(), 20u);
    EXPECT_LT(Apart(path, reference.Samples(4000)), 0.02);
    // Control points of another curve win over the fit points.
    Curve moved = reference;
    for (V& c : moved.controls) c.y += 3;
    const std::vector<V> other = Toolpath(Program(Drawing(fit, nullptr, nullptr, &moved)));
    EXPECT_LT(Apart(other, moved.Samples(4000)), 0.02);
}
