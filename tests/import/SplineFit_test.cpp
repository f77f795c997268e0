// The spline through fit points: it passes through every point, as sampled
// by the spline evaluation, and gives up on points that make no curve.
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
}

TEST(SplineFit, TheCurvePassesThroughEveryPoint)
{
    struct Case
    {
        const char* name;
        std::vector<Point3> points;
        int degree, used;
    };
    std::vector<Point3> circle;
    for (int k = 0; k <= 40; ++k) circle.push_back(P(10 * std::cos(k * 0.15), 10 * std::sin(k * 0.15), 0.1 * k));
    const Case cases[] = {
        { "two points", { P(0, 0), P(3, 4) }, 3, 1 },
        { "three points lower the degree", { P(0, 0), P(1, 2), P(4, 0) }, 3, 2 },
        { "uneven spacing", { P(0, 0), P(0.1, 0.1), P(5, 3), P(5.2, 3.1), P(20, -4) }, 3, 3 },
        { "a repeated point is left out", { P(0, 0), P(1, 1), P(1, 1), P(2, 0), P(3, 1) }, 3, 3 },
        { "helix", circle, 3, 3 },
        { "degree 5", circle, 5, 5 },
    };
    for (const Case& c : cases)
    {
        std::vector<SplineEval::ControlPoint> controls;
        std::vector<double> knots;
        int used = 0;
        ASSERT_TRUE(SplineFit::Through(c.points, c.degree, controls, knots, used)) << c.name;
        EXPECT_EQ(used, c.used) << c.name;
        EXPECT_EQ(knots.size(), controls.size() + static_cast<size_t>(used) + 1) << c.name;
        const std::vector<Point3> curve = SplineEval(controls, knots, used).Sample(20000);
        for (const Point3& p : c.points) EXPECT_LT(Nearest(curve, p), 2e-3) << c.name << " at " << p.x << ", " << p.y;
    }
}

TEST(SplineFit, PointsThatMakeNoCurveGiveNone)
{
    std::vector<SplineEval::ControlPoint> controls;
    std::vector<double> knots;
    int used = 0;
    EXPECT_FALSE(SplineFit::Through({}, 3, controls, knots, used));
    EXPECT_FALSE(SplineFit::Through({ P(1, 1) }, 3, controls, knots, used));
    EXPECT_FALSE(SplineFit::Through({ P(1, 1), P(1, 1), P(1, 1) }, 3, controls, knots, used));
    EXPECT_FALSE(SplineFit::Through({ P(0, 0), P(1e308, 0), P(-1e308, 0) }, 3, controls, knots, used));
    EXPECT_TRUE(controls.empty());
}
