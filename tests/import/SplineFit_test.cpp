// The spline through fit points: it passes through every point, as sampled
// by the spline evaluation, leaves its ends in the directions given or
// estimated, and gives up on points that make no curve.
#include "import/SplineFit.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
double Nearest(const std::vector<Point3>& curve, const Point3& p)
{
    double best = 1e300;
    for (const Point3& q : curve) best = std::min(best, std::hypot(q.x - p.x, q.y - p.y, q.z - p.z));
    return best;
}

Point3 P(double x, double y, double z = 0)
{
    Point3 p;
    p.Set(x, y, z);
    return p;
}

/// The angle between two directions, in degrees.
double Angle(const Point3& a, const Point3& b)
{
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const double la = std::hypot(a.x, a.y, a.z), lb = std::hypot(b.x, b.y, b.z);
    return std::acos(std::clamp(dot / (la * lb), -1.0, 1.0)) * 180 / M_PI;
}
}

TEST(SplineFit, TheCurvePassesThroughEveryPoint)
{
    struct Case
    {
        const char* name;
        std::vector<Point3> points;
    };
    std::vector<Point3> circle;
    for (int k = 0; k <= 40; ++k) circle.push_back(P(10 * std::cos(k * 0.15), 10 * std::sin(k * 0.15), 0.1 * k));
    const Case cases[] = {
        { "two points", { P(0, 0), P(3, 4) } },
        { "three points", { P(0, 0), P(1, 2), P(4, 0) } },
        { "uneven spacing", { P(0, 0), P(0.1, 0.1), P(5, 3), P(5.2, 3.1), P(20, -4) } },
        { "a repeated point is left out", { P(0, 0), P(1, 1), P(1, 1), P(2, 0), P(3, 1) } },
        { "helix", circle },
    };
    const Point3 tangent = P(0, 1, 0.5);
    for (const Case& c : cases)
        for (const Point3* given : { static_cast<const Point3*>(nullptr), &tangent })
        {
            std::vector<SplineEval::ControlPoint> controls;
            std::vector<double> knots;
            ASSERT_TRUE(SplineFit::Through(c.points, given, given, controls, knots)) << c.name;
            EXPECT_EQ(knots.size(), controls.size() + 4) << c.name;
            const std::vector<Point3> curve = SplineEval(controls, knots, SplineFit::degree).Sample(20000);
            for (const Point3& p : c.points)
                EXPECT_LT(Nearest(curve, p), 2e-3) << c.name << " at " << p.x << ", " << p.y;
            // The curve leaves the first point along the first control leg.
            const Point3 leg = P(controls[1].x - controls[0].x, controls[1].y - controls[0].y, controls[1].z - controls[0].z);
            const Point3 want = given != nullptr ? *given : SplineFit::EstimatedTangent(c.points, false);
            EXPECT_LT(Angle(leg, want), 1e-4) << c.name;
        }
}

TEST(SplineFit, EndDirectionsAreEstimatedFromTheThreePointsAtEachEnd)
{
    // 3 q1 - q2 at the start, and the same backwards at the end.
    const std::vector<Point3> points = { P(0, 70), P(10, 80), P(20, 72), P(30, 85), P(45, 75) };
    const Point3 start = SplineFit::EstimatedTangent(points, false), end = SplineFit::EstimatedTangent(points, true);
    EXPECT_LT(Angle(start, P(20, 38)), 1e-9);
    EXPECT_LT(Angle(end, P(35, -43)), 1e-9);
    // Two points: along them. Three in a row spaced so that the estimate
    // stands still: along the first chord, not nowhere.
    EXPECT_LT(Angle(SplineFit::EstimatedTangent({ P(0, 0), P(3, 4) }, true), P(3, 4)), 1e-9);
    EXPECT_LT(Angle(SplineFit::EstimatedTangent({ P(0, 0), P(1, 0), P(4, 0) }, false), P(1, 0)), 1e-9);
}

TEST(SplineFit, PointsThatMakeNoCurveGiveNone)
{
    std::vector<SplineEval::ControlPoint> controls;
    std::vector<double> knots;
    EXPECT_FALSE(SplineFit::Through({}, nullptr, nullptr, controls, knots));
    EXPECT_FALSE(SplineFit::Through({ P(1, 1) }, nullptr, nullptr, controls, knots));
    EXPECT_FALSE(SplineFit::Through({ P(1, 1), P(1, 1), P(1, 1) }, nullptr, nullptr, controls, knots));
    EXPECT_FALSE(SplineFit::Through({ P(0, 0), P(1e308, 0), P(-1e308, 0) }, nullptr, nullptr, controls, knots));
    EXPECT_TRUE(controls.empty());
}
