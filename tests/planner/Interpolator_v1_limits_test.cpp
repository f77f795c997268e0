// Limits that are "none" (at most 1e-11): they never lower another limit and
// never take part in a division.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
struct StopCase
{
    const char* name;
    double pathDec;        ///< motionMaxDeceleration
    double axisDec;        ///< motorMaxDeceleration of every axis
    double dx, dy;         ///< the move
    double expected;       ///< stopping distance of group XYZ at speed 10
};

class PlannerStopDistance : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(PlannerStopDistance, IsTheBrakingDistanceOfTheGroup)
{
    const StopCase& c = GetParam();
    Limits(0, c.pathDec, 1000, c.axisDec);
    PlannerRing ring(64, &Settings());
    Interpolator_v1 planner(&ring);
    const double a[9] = {};
    double b[9] = {};
    b[0] = c.dx;
    b[1] = c.dy;
    MotionCmd::Data line = Line(a, b, 10);
    double stop[3];
    planner.CalcMinDistance(&line, stop);
    EXPECT_NEAR(stop[0], c.expected, 1e-9) << c.name;
    EXPECT_EQ(stop[1], 0.0);
    EXPECT_EQ(stop[2], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerStopDistance,
    ::testing::Values(
        // v^2 / (2 d) with the smaller of the path and the axis limit.
        StopCase{ "path_limit", 50, 100, 5, 0, 100.0 / 100 },
        StopCase{ "axis_limit", 200, 100, 5, 0, 100.0 / 200 },
        // No path limit: the axis alone, not a division by zero.
        StopCase{ "path_none", 0, 100, 5, 0, 100.0 / 200 },
        // A diagonal: each axis brakes only its share, so the path may brake harder.
        StopCase{ "diagonal", 0, 100, 5, 5, 100.0 / (2 * 100 * std::sqrt(2.0)) },
        // Nothing limits braking: the group stops at once.
        StopCase{ "all_none", 0, 0, 5, 0, 0.0 }),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(PlannerLimits, AnUnsetRotaryLimitDoesNotLiftTheLinearOnes)
{
    // X and A move together; A has no limits at all. X must still keep to
    // its own acceleration and speed.
    Limits(0, 100, 20, 100);
    PlannerSettings& s = Settings();
    s.motorMaxAcceleration[3] = s.motorMaxDeceleration[3] = s.motorMaxSpeed[3] = 0.0;
    PlannerRun run;
    const double a[9] = {};
    double b[9] = {};
    b[0] = 10;
    b[3] = 90;
    run.ring.program = { Begin(a), Line(a, b, 1000), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    double worstA = 0, worstV = 0, prev = 0, vPrev = 0;
    for (const SentPoint& p : pts)
    {
        const double v = (p.pos[0] - prev) / 0.001;
        worstV = std::max(worstV, std::fabs(v));
        worstA = std::max(worstA, std::fabs(v - vPrev) / 0.001);
        prev = p.pos[0];
        vPrev = v;
    }
    EXPECT_LE(worstV, 20 + 1e-6);
    EXPECT_LE(worstA, 100 * (1 + 1e-4) + 1e-3);
    ExpectLandsOn(pts, { std::vector<double>(b, b + 9) });
}
}
