/*
 * Builds small B-splines by hand and compares sampled or single-parameter points with positions
 * that can be worked out on paper. Points makes the control points with one shared weight; each
 * test adds a knot vector and a degree, then reads the curve through Sample, PointAt or both. Ends
 * are compared exactly, worked-out interior points within 1e-12.
 */
#include "import/SplineEval.h"
#include <gtest/gtest.h>

namespace
{
using CP = SplineEval::ControlPoint;

std::vector<CP> Points(std::initializer_list<std::pair<double, double>> xy, double w = 1)
{
    std::vector<CP> out;
    for (const auto& p : xy)
    {
        CP c;
        c.x = p.first;
        c.y = p.second;
        c.w = w;
        out.push_back(c);
    }
    return out;
}
}

TEST(SplineEval, ClampedCubicStartsAndEndsOnItsControlPoints)
{
    const auto cps = Points({ { 0, 0 }, { 1, 2 }, { 3, 2 }, { 4, 0 } });
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots; the fourfold end knots pin the curve to
    // its end points.
    const SplineEval s(cps, { 0, 0, 0, 0, 1, 1, 1, 1 }, 3);
    const std::vector<Point3> out = s.Sample(8);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out.front().x, 0.0);
    EXPECT_EQ(out.front().y, 0.0);
    EXPECT_EQ(out.back().x, 4.0);
    EXPECT_EQ(out.back().y, 0.0);
    // The middle of a symmetric Bezier curve: (2, 1.5).
    Point3 mid;
    // At 0.5 the Bernstein weights are 1/8, 3/8, 3/8, 1/8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y =
    // (6 + 6) / 8 = 1.5.
    ASSERT_TRUE(s.PointAt(0.5, mid));
    EXPECT_NEAR(mid.x, 2.0, 1e-12);
    EXPECT_NEAR(mid.y, 1.5, 1e-12);
}

TEST(SplineEval, KnotsAreShiftedNotScaled)
{
    const auto cps = Points({ { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } });
    const SplineEval shifted(cps, { 5, 5, 5, 6, 7, 7, 7 }, 2);
    const SplineEval plain(cps, { 0, 0, 0, 1, 2, 2, 2 }, 2);
    const auto a = shifted.Sample(9), b = plain.Sample(9);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    // At the interior knot both spans count: the point stays on the curve.
    Point3 p;
    // Here only the two middle points weigh in, half each: (1, 1) and (2, 0) give (1.5, 0.5).
    ASSERT_TRUE(plain.PointAt(1.0, p));
    EXPECT_NEAR(p.x, 1.5, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
}

TEST(SplineEval, DegenerateInputsGiveTheEnds)
{
    struct Case
    {
        const char* name;
        std::vector<CP> cps;
        std::vector<double> knots;
        int n;
        // The x expected of the second and last output point; the first is expected at x = 0 in
        // every case.
        double lastX;
    };
    const std::vector<Case> cases = {
        { "weights 0", Points({ { 0, 0 }, { 1, 1 }, { 2, 0 } }, 0), { 0, 0, 0, 1, 1, 1 }, 6, 2 },
        { "no points", {}, { 0, 1 }, 4, 0 },
        { "one sample", Points({ { 0, 0 }, { 1, 1 }, { 2, 0 } }), { 0, 0, 0, 1, 1, 1 }, 1, 2 },
    };
    for (const Case& c : cases)
    {
        const SplineEval s(c.cps, c.knots, 2);
        const auto out = s.Sample(c.n);
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[0].x, 0.0) << c.name;
        EXPECT_EQ(out[1].x, c.lastX) << c.name;
    }
}

TEST(SplineEval, UnclampedSamplesBeforeTheFirstFullSpanAreSkipped)
{
    const auto cps = Points({ { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } });
    // Without repeated end knots, the quadratic basis functions sum to 1 only from knot 2 to knot
    // 4.
    const SplineEval s(cps, { 0, 1, 2, 3, 4, 5, 6 }, 2);
    const auto out = s.Sample(7);
    // Guards the indexing of out[1] below.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0.0);   // the first control point, then the sample at t = 2
    Point3 at2;
    ASSERT_TRUE(s.PointAt(2.0, at2));
    EXPECT_EQ(out[1].x, at2.x);
    EXPECT_EQ(out[1].y, at2.y);
}
