// The planner's maths on plain values: no settings record, no planner, no
// Blend or Backlash object.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "PlannerFixture.h"
#include "motion/planner/maths/BacklashMaths.h"
#include "motion/planner/maths/BlendMaths.h"
#include "motion/planner/maths/Geometry.h"
#include "motion/planner/maths/SpeedLimits.h"

using namespace PlannerTest;

namespace
{
constexpr double kNoCap = std::numeric_limits<double>::infinity();

/// Distance from the corner to the middle of a blend arc of radius R for a
/// corner of angle phi between the directions away from it.
double CornerGap(double phi, double R) { return R / std::sin(phi / 2) - R; }
}

TEST(BlendArcSize, PassesTheCornerAtTheToleranceAtAnyAngle)
{
    for (double deg : { 20.0, 60.0, 90.0, 135.0, 170.0 })
    {
        const double phi = deg * kPi / 180;
        double R = 0, T = 0;
        ASSERT_TRUE(PlannerMaths::BlendArcSize(phi, 0.05, 1e6, 1e6, kNoCap, 0, 0, 0, R, T)) << deg;
        EXPECT_NEAR(CornerGap(phi, R), 0.05, 1e-9) << deg;
        EXPECT_NEAR(T * std::tan(phi / 2), R, 1e-9) << deg << ": the arc must touch both lines";
    }
}

TEST(BlendArcSize, EveryLimitOnlyShrinksTheArc)
{
    const double phi = kPi / 3, tol = 0.2;
    double R0, T0;
    ASSERT_TRUE(PlannerMaths::BlendArcSize(phi, tol, 1e6, 1e6, kNoCap, 0, 0, 0, R0, T0));
    struct Case
    {
        const char* name;
        double roomIn, roomOut, cap, speed, acc, dec;
        double wantT;   ///< 0: only "smaller than the tolerance arc" is checked
    } cases[] = {
        { "incoming room", 0.1, 1e6, kNoCap, 0, 0, 0, 0.1 },
        { "outgoing room", 1e6, 0.05, kNoCap, 0, 0, 0, 0.05 },
        { "radius cap", 1e6, 1e6, 0.1, 0, 0, 0, 0.1 / std::tan(phi / 2) },
        // v^2 / R must reach the smaller rate: R = 1 / 50.
        { "speed under the smaller rate", 1e6, 1e6, kNoCap, 1, 100, 50, 0.02 / std::tan(phi / 2) },
        { "a rate alone changes nothing", 1e6, 1e6, kNoCap, 0, 100, 100, 0 },
    };
    for (const Case& c : cases)
    {
        double R, T;
        ASSERT_TRUE(PlannerMaths::BlendArcSize(phi, tol, c.roomIn, c.roomOut, c.cap, c.speed, c.acc, c.dec, R, T))
            << c.name;
        EXPECT_LE(R, R0 * (1 + 1e-12)) << c.name;
        EXPECT_LE(CornerGap(phi, R), tol * (1 + 1e-12)) << c.name << ": the arc left the tolerance band";
        EXPECT_NEAR(T * std::tan(phi / 2), R, 1e-12) << c.name;
        if (c.wantT > 0) EXPECT_NEAR(T, c.wantT, 1e-12) << c.name;
        else EXPECT_NEAR(R, R0, 1e-12) << c.name;
    }
}

TEST(BlendArcSize, UnusableNumbersGiveNoArc)
{
    double R, T;
    EXPECT_FALSE(PlannerMaths::BlendArcSize(0.0, 0.1, 1e6, 1e6, kNoCap, 0, 0, 0, R, T)) << "a reversal";
    EXPECT_FALSE(PlannerMaths::BlendArcSize(1.0, NAN, 1e6, 1e6, kNoCap, 0, 0, 0, R, T)) << "tolerance not a number";
    EXPECT_FALSE(PlannerMaths::BlendArcSize(NAN, 0.1, 1e6, 1e6, kNoCap, 0, 0, 0, R, T)) << "angle not a number";
    EXPECT_FALSE(PlannerMaths::BlendArcSize(1.0, 0.1, 0.0, 1e6, kNoCap, 0, 0, 0, R, T)) << "no room";
}

TEST(BacklashMaths, OffsetFollowsTheDirectionOfTravel)
{
    const double play = 0.03;
    struct Case
    {
        double dir, before, after;
    } cases[] = {
        { -1.0, 0.0, play },    // reverses to negative: the play is taken up
        { 1.0, play, 0.0 },     // back to positive
        { -1.0, play, play },   // keeps its direction
        { 1.0, 0.0, 0.0 },
        { 1e-11, play, play },  // does not move: keeps the offset in force
        { -1e-11, 0.0, 0.0 },
    };
    for (const Case& c : cases)
    {
        double offset = c.before;
        PlannerMaths::FollowDirection(c.dir, play, offset);
        EXPECT_EQ(offset, c.after) << "dir " << c.dir << " from " << c.before;
    }
}

TEST(BacklashMaths, CornerShiftSolvesInThePlaneOfTheLinesOnly)
{
    const double u[3] = { 1, 0, 0 }, v[3] = { std::sqrt(0.5), std::sqrt(0.5), 0 };
    const double w[3] = { 0.01, -0.02, 0 };
    double s = 0, r = 0;
    ASSERT_TRUE(PlannerMaths::CornerShift(u, v, w, s, r));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s * u[k] + r * v[k], w[k], 1e-15);
    const double skew[3] = { 0.01, 0, 0.01 };
    EXPECT_FALSE(PlannerMaths::CornerShift(u, v, skew, s, r)) << "out of the lines' plane";
    const double back[3] = { -1, 0, 0 };
    EXPECT_FALSE(PlannerMaths::CornerShift(u, back, w, s, r)) << "parallel lines";
    const double bad[3] = { NAN, 0, 0 };
    EXPECT_FALSE(PlannerMaths::CornerShift(u, v, bad, s, r)) << "not a number";
}

TEST(SpeedLimits, AxisLimitsScaleWithTheDirectionOnLinesButNotInAnArcsPlane)
{
    const uint8_t feed[3] = { 1, 1, 1 };
    double axis[9];
    for (double& a : axis) a = 100.0;
    double out[9];
    // A diagonal line: each axis carries 1/sqrt(2) of the path.
    const MotionCmd::Data diagonal = Line(XYZ(0, 0), XYZ(10, 10));
    PlannerMaths::RateLimits(&diagonal, feed, false, 1000.0, axis, false, out);
    EXPECT_NEAR(out[1], 100.0 * std::sqrt(2.0), 1e-9);
    // An arc's in-plane axes reverse along it: the path gets the axis limit itself.
    const MotionCmd::Data arc = ArcXY(0, 0, 10, 0.3, 1.0);
    PlannerMaths::RateLimits(&arc, feed, false, 1000.0, axis, false, out);
    EXPECT_NEAR(out[1], 100.0, 1e-9);
    // In motor space the axes' limits come after the kinematics.
    PlannerMaths::RateLimits(&diagonal, feed, true, 1000.0, axis, false, out);
    EXPECT_EQ(out[1], 1000.0);
    // An unset path limit leaves the axes alone to limit; none at all stays unset.
    PlannerMaths::RateLimits(&diagonal, feed, false, 0.0, axis, false, out);
    EXPECT_NEAR(out[1], 100.0 * std::sqrt(2.0), 1e-9);
    double none[9] = {};
    PlannerMaths::RateLimits(&diagonal, feed, false, 0.0, none, false, out);
    EXPECT_EQ(out[1], 0.0);
}

TEST(SpeedLimits, AnArcIsDrivenNoFasterThanItsCentripetalLimit)
{
    const uint8_t feed[3] = { 1, 1, 1 };
    double acc[9] = {}, dec[9] = {}, vel[9], axisSpeed[9] = {};
    acc[1] = 400.0;
    dec[1] = 100.0;
    const MotionCmd::Data arc = ArcXY(0, 0, 4, 0, 1.0);
    PlannerMaths::VelocityLimits(&arc, feed, false, 1000.0, axisSpeed, acc, dec, vel);
    EXPECT_NEAR(vel[1], std::sqrt(4 * 100.0), 1e-9) << "the smaller of acceleration and deceleration holds";
    PlannerMaths::VelocityLimits(&arc, feed, false, 5.0, axisSpeed, acc, dec, vel);
    EXPECT_EQ(vel[1], 5.0) << "a slower programmed speed is kept";
}

TEST(Geometry, LineCircleTakesTheCrossingNearerTheStart)
{
    const double c[3] = { 0, 0, 0 }, up[3] = { 0, 1, 0 };
    const double below[3] = { 0, -5, 0 }, inside[3] = { 0, 1, 0 }, beside[3] = { 3, -5, 0 };
    double t = 0;
    ASSERT_TRUE(PlannerMaths::LineCircle(below, up, c, 2.0, t));
    EXPECT_NEAR(t, 3.0, 1e-12);
    ASSERT_TRUE(PlannerMaths::LineCircle(inside, up, c, 2.0, t));
    EXPECT_NEAR(t, 1.0, 1e-12) << "from inside, the crossing ahead is nearer than the one behind";
    EXPECT_FALSE(PlannerMaths::LineCircle(beside, up, c, 2.0, t)) << "the line passes the circle";
    EXPECT_FALSE(PlannerMaths::LineCircle(below, up, c, NAN, t));
}
