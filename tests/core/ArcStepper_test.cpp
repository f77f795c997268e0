#include "core/ArcStepper.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
const double Pi = 3.141592653589793;

AxisVec Vec(double x, double y, double z, double a = 0, double u = 0)
{
    AxisVec v;
    v.Set(x, y, z, a, 0, 0, u, 0, 0);
    return v;
}
}

TEST(ArcStepper, StepCountFollowsTheChordTolerance)
{
    const AxisVec start = Vec(10, 0, 0), none = Vec(0, 0, 0);
    const Point3 centre{ 0, 0, 0 }, up{ 0, 0, 1 };
    struct { double angle, radius, tolerance; int steps; } cases[] = {
        { Pi / 2, 10, 0.01, (int)std::ceil((Pi / 2) / std::acos(1 - 0.01 / 10)) },
        { -Pi, 10, 0.01, (int)std::ceil(Pi / std::acos(1 - 0.01 / 10)) },
        { Pi / 2, 0.005, 0.01, 1 },     // radius not above the tolerance: one step
        { 0, 10, 0.01, 1 },
        { Pi / 2, 10, 0, ArcStepper::MaxSteps },   // no tolerance would need endless steps
        { Pi / 2, 10, -1, ArcStepper::MaxSteps },
        { std::nan(""), 10, 0.01, 1 },   // a broken angle is one step, not the cap's worth of NaN records
        { Pi / 2, HUGE_VAL, 0.01, 1 },
    };
    for (const auto& c : cases)
    {
        ArcStepper arc;
        EXPECT_EQ(arc.Begin(start, centre, up, c.angle, c.radius, c.tolerance, none), c.steps)
            << c.angle << " " << c.radius << " " << c.tolerance;
    }
}

TEST(ArcStepper, StepsRunAlongTheArcAndEndExactlyOnTheWholeAngle)
{
    // A quarter helix about (5, 5, 0): from (15, 5, 0), rising 4 in Z, A turning by 90, U by 2.
    ArcStepper arc;
    const int n = arc.Begin(Vec(15, 5, 0, 10, 1), Point3{ 5, 5, 0 }, Point3{ 0, 0, 1 }, Pi / 2, 10, 0.05,
                            Vec(0, 0, 4, 90, 2));
    ASSERT_GT(n, 3);
    AxisVec p;
    for (int k = 1; k <= n; ++k)
    {
        ASSERT_TRUE(arc.Next(p));
        const double t = (double)k / n;
        EXPECT_NEAR(std::hypot(p.X() - 5, p.Y() - 5), 10, 1e-12) << k;
        EXPECT_NEAR(std::atan2(p.Y() - 5, p.X() - 5), Pi / 2 * t, 1e-12) << k;
        EXPECT_NEAR(p.Z(), 4 * t, 1e-12) << k;
        EXPECT_NEAR(p.A(), 10 + 90 * t, 1e-12) << k;
        EXPECT_NEAR(p.U(), 1 + 2 * t, 1e-12) << k;
    }
    EXPECT_NEAR(p.X(), 5, 1e-12);
    EXPECT_NEAR(p.Y(), 15, 1e-12);
    EXPECT_EQ(p.A(), 100.0);
    EXPECT_FALSE(arc.Next(p));

    // Clockwise: a negative angle about the same axis.
    arc.Begin(Vec(15, 5, 0), Point3{ 5, 5, 0 }, Point3{ 0, 0, 1 }, -Pi / 2, 10, 0.05, Vec(0, 0, 0));
    while (arc.Next(p)) {}
    EXPECT_NEAR(p.X(), 5, 1e-12);
    EXPECT_NEAR(p.Y(), -5, 1e-12);
}
