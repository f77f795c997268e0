/*
 * Checks a weighted spline curve in the XY plane against shapes with known answers: a Bezier
 * curve, a quarter circle and a straight run of x values. The z of a control point is its weight.
 * A curve is filled with points and given its order first, because BuildKnots derives the knot
 * vector from both; the caller then hands that vector to Basis, WeightSum, Point and Tangent.
 * Changing points or order therefore calls for new knots.
 */
#include "interpreter/geometry/NurbsCurve.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// AddPoint returns a reference to the new entry, which the assignment fills, weight included.
NurbsCurve Curve(const std::vector<Point3>& points, int order)
{
    NurbsCurve c;
    c.Reset();
    for (const Point3& p : points) c.AddPoint() = p;
    c.SetOrder(order);
    return c;
}

// The product stays a whole number after every division, since step i leaves the binomial of n-k+i
// over i. For n = 3, k = 2 it goes 1, 2, 3.
double Binomial(int n, int k)
{
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}
}

TEST(NurbsCurve, KnotVectors)
{
    struct Case
    {
        int count, order;
        std::vector<int> knots;
    };
    // A knot vector has count + order entries, with each end value repeated order times. For 5
    // points of order 3 the end value is 5 - 3 + 1 = 3, leaving 1 and 2 as interior knots. No
    // points or order 0 gives an empty vector.
    const Case cases[] = {
        { 4, 4, { 0, 0, 0, 0, 1, 1, 1, 1 } },
        { 5, 3, { 0, 0, 0, 1, 2, 3, 3, 3 } },
        { 3, 3, { 0, 0, 0, 1, 1, 1 } },
        { 6, 2, { 0, 0, 1, 2, 3, 4, 5, 5 } },
        { 0, 3, {} },
        { 4, 0, {} },
    };
    for (const Case& c : cases)
    {
        const NurbsCurve curve = Curve(std::vector<Point3>((size_t)c.count, Point3{ 0, 0, 1 }), c.order);
        EXPECT_EQ(curve.BuildKnots(), c.knots) << c.count << "/" << c.order;
    }
}

// Between knots the basis values of every order sum to 1. At an interior knot
// both neighbouring spans count, so they sum to 2 there, and the curve point
// (which divides by the weighted sum) is still the limit from both sides.
TEST(NurbsCurve, BasisPartitionOfUnity)
{
    struct Case { int count, order; };
    for (const Case c : { Case{ 4, 4 }, Case{ 7, 3 }, Case{ 9, 4 }, Case{ 6, 2 }, Case{ 12, 5 } })
    {
        const NurbsCurve curve = Curve(std::vector<Point3>((size_t)c.count, Point3{ 0, 0, 1 }), c.order);
        const std::vector<int> knots = curve.BuildKnots();
        const int last = c.count - c.order + 1;
        for (int step = 0; step <= 40 * last; ++step)
        {
            // Every 40th step is exactly a whole number, so u hits the integer knots without
            // rounding.
            const double u = step / 40.0;
            double sum = 0;
            for (int i = 0; i < c.count; ++i)
            {
                const double b = NurbsCurve::Basis(i, c.order, knots, u);
                EXPECT_GE(b, 0.0);
                sum += b;
            }
            const bool interiorKnot = step % 40 == 0 && step > 0 && step < 40 * last;
            EXPECT_NEAR(sum, interiorKnot ? 2.0 : 1.0, 1e-14) << c.count << "/" << c.order << " u " << u;
            EXPECT_NEAR(curve.WeightSum(c.order, knots, u), sum, 1e-14);
        }
    }
    const std::vector<int> knots = { 0, 0, 1, 1 };
    // Order 0 is answered with -1, which no real basis value can be.
    EXPECT_EQ(NurbsCurve::Basis(0, 0, knots, 0.5), -1.0);
    EXPECT_EQ(NurbsCurve::Basis(5, 2, knots, 0.5), 0.0);   // beyond the knot vector
}

TEST(NurbsCurve, AllWeightsOneIsTheBezierCurve)
{
    const std::vector<Point3> p = { { 0, 0, 1 }, { 1, 3, 1 }, { 4, 3, 1 }, { 6, -1, 1 } };
    // Four points of order 4 leave no interior knot, so the basis values are the Bernstein
    // polynomials. At u = 0.5 they are 1/8, 3/8, 3/8, 1/8, which gives the point (2.625, 2.125).
    const NurbsCurve curve = Curve(p, 4);
    const std::vector<int> knots = curve.BuildKnots();
    for (double u : { 0.0, 0.1, 0.25, 0.5, 0.8, 1.0 })
    {
        double x = 0, y = 0;
        for (int i = 0; i < 4; ++i)
        {
            const double b = Binomial(3, i) * std::pow(u, i) * std::pow(1 - u, 3 - i);
            x += b * p[(size_t)i].x;
            y += b * p[(size_t)i].y;
        }
        const Point3 q = curve.Point(knots, u);
        EXPECT_NEAR(q.x, x, 1e-14) << u;
        EXPECT_NEAR(q.y, y, 1e-14) << u;
        EXPECT_EQ(q.z, 0.0);
    }
    EXPECT_EQ(curve.Point(knots, 0.0).x, 0.0);
    EXPECT_EQ(curve.Point(knots, 1.0).x, 6.0);
    EXPECT_EQ(curve.Point(knots, 1.0).y, -1.0);
    // Outside the parameter range no basis value is left: no point.
    EXPECT_TRUE(std::isnan(curve.Point(knots, 1.5).x));
    EXPECT_TRUE(std::isnan(curve.Point(knots, -0.5).y));
    // The tangent at the start points towards the second control point.
    const Point3 t = curve.Tangent(knots, 0.0);
    EXPECT_NEAR(t.x, 1 / std::sqrt(10.0), 1e-4);
    EXPECT_NEAR(t.y, 3 / std::sqrt(10.0), 1e-4);
}

TEST(NurbsCurve, WeightsMakeAnExactCircle)
{
    // A quarter of the unit circle as a rational quadratic.
    const double w = std::sqrt(0.5);
    // The middle weight is the cosine of half the arc's angle. At u = 0.5 x is (0.25 + 0.3536) /
    // (0.5 + 0.3536) = 0.7071, on the circle; with weight 1 it would be 0.75, outside it.
    const NurbsCurve curve = Curve({ { 1, 0, 1 }, { 1, 1, w }, { 0, 1, 1 } }, 3);
    const std::vector<int> knots = curve.BuildKnots();
    for (int i = 0; i <= 20; ++i)
    {
        const double u = i / 20.0;
        const Point3 q = curve.Point(knots, u);
        EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, 1e-15) << u;
        const Point3 t = curve.Tangent(knots, u);
        EXPECT_NEAR(std::hypot(t.x, t.y), 1.0, 1e-12) << u;
        EXPECT_NEAR(t.x * q.x + t.y * q.y, 0.0, 1e-4) << u;   // perpendicular to the radius
    }
}

TEST(NurbsCurve, CurveIsContinuousAcrossInteriorKnots)
{
    const NurbsCurve curve = Curve({ { 0, 0, 1 }, { 2, 5, 2 }, { 4, -1, 0.5 }, { 7, 3, 1 }, { 9, 0, 3 }, { 12, 4, 1 } }, 3);
    const std::vector<int> knots = curve.BuildKnots();
    // Six points of order 3 end at knot 4, so the interior knots are 1, 2 and 3.
    for (int k = 1; k < 4; ++k)
    {
        const Point3 at = curve.Point(knots, k), before = curve.Point(knots, k - 1e-9), after = curve.Point(knots, k + 1e-9);
        EXPECT_NEAR(at.x, before.x, 1e-7) << k;
        EXPECT_NEAR(at.y, after.y, 1e-7) << k;
    }
}

TEST(NurbsCurve, HighOrderEvaluatesQuickly)
{
    // Order 40 would take 2^40 calls as a plain recursion.
    std::vector<Point3> points;
    for (int i = 0; i < 40; ++i) points.push_back(Point3{ (double)i, std::sin(i * 0.3), 1 });
    const NurbsCurve curve = Curve(points, 40);
    const std::vector<int> knots = curve.BuildKnots();
    const auto begin = std::chrono::steady_clock::now();
    double sum = 0;
    for (int i = 0; i < 40; ++i) sum += NurbsCurve::Basis(i, 40, knots, 0.37);
    const Point3 q = curve.Point(knots, 0.37);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(q.x, 39 * 0.37, 1e-9);   // the x values are linear in i: a Bezier keeps them linear in u
    // The bound is generous for slow machines yet far below what exponential growth would need.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(NurbsCurve, EmptyAndClear)
{
    NurbsCurve curve;
    curve.Reset();
    EXPECT_TRUE(curve.IsEmpty());
    // An empty curve gives the origin, unlike a parameter out of range on a filled curve, which
    // gives NaN.
    const Point3 none = curve.Point({}, 0.5);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    curve.SetOrder(4);
    curve.cubicOffset = Point3{ -2, 3, 0 };
    curve.AddPoint() = Point3{ 1, 1, 1 };
    EXPECT_EQ(curve.GetCount(), 1);
    // Clear drops the points but keeps the order and cubicOffset, so a curve can be refilled
    // without setting them again.
    curve.Clear();
    EXPECT_TRUE(curve.IsEmpty());
    EXPECT_EQ(curve.GetOrder(), 4);
    EXPECT_EQ(curve.cubicOffset.x, -2.0);
    EXPECT_EQ(curve.cubicOffset.y, 3.0);
}
