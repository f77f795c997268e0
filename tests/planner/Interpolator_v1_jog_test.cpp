// Jogging: per-axis speeds from the jog word, the end of a jog, and braking
// to rest at an active travel limit.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
struct JogCase
{
    const char* name;
    int bits;
    double jogSpeed;
    double axisSpeed;
    std::vector<double> expected;   ///< per-axis velocity once at speed (X Y Z A)
};

class PlannerJog : public ::testing::TestWithParam<JogCase>
{
};

void StartJog(PlannerRun& run, const double* from, int bits, double speed)
{
    run.ring.jogBits = bits;
    run.ring.jogSpeed = speed;
    run.ring.program = { Begin(from), Simple(MotionCmd::Jog), Simple(MotionCmd::End) };
    run.ring.Feed();
}

TEST_P(PlannerJog, AxesReachTheirShareOfTheJogSpeedAndStopWhenReleased)
{
    const JogCase& c = GetParam();
    Limits(0, 100, c.axisSpeed, 100);
    for (int i = 0; i < 9; ++i) Settings().motionLimitNegAct[i] = Settings().motionLimitPosAct[i] = 0;
    for (int i = 0; i < 9; ++i) Settings().motorLimitNegAct[i] = Settings().motorLimitPosAct[i] = 0;
    PlannerRun run;
    const double origin[9] = {};
    StartJog(run, origin, c.bits, c.jogSpeed);
    for (int n = 0; n < 3000; ++n) run.planner.SwitchState();
    ASSERT_EQ(run.planner.state.load(), MotionCmd::StateInterpolate);
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(run.planner.jogVelocity[i], c.expected[i], 1e-9) << c.name << " axis " << i;

    run.ring.jogBits = 0;
    const size_t before = run.ring.sent.size();
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    // The cycle that brings the last axis to rest sends its point, then the
    // record once more as a position synchronisation.
    const std::vector<SentPoint>& sent = run.ring.sent;
    ASSERT_GE(sent.size(), before + 3);
    EXPECT_EQ(sent[sent.size() - 2].type, MotionCmd::Synchronize);
    EXPECT_EQ(sent[sent.size() - 3].type, MotionCmd::Jog);
    ExpectWithinLimits(origin, std::vector<SentPoint>(sent.begin() + 1, sent.end() - 2),
                       { 1e9, c.axisSpeed, 100 });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerJog,
    ::testing::Values(JogCase{ "diagonal_xy", (1 << 1) | (1 << 3), 10, 1000, { 7.0710678118654755, 7.0710678118654755 } },
                      JogCase{ "x_and_a", (1 << 1) | (1 << 7), 10, 1000, { 10, 0, 0, 10 } },
                      JogCase{ "axis_speed_caps", (1 << 0), 100, 40, { -40 } }),
    [](const ::testing::TestParamInfo<JogCase>& i) { return std::string(i.param.name); });

TEST(PlannerJogLimits, BrakesToRestAtAnActiveLimit)
{
    // From 10 towards an active negative limit at 0 at 20/s with deceleration
    // 100: braking starts 2 units before the limit, rest at the limit.
    Limits(0, 100, 1000, 100);
    PlannerSettings& s = Settings();
    s.ignoreLimits = 0;
    for (int i = 0; i < 9; ++i)
    {
        s.motionLimitNeg[i] = 0; s.motionLimitNegAct[i] = 1;
        s.motionLimitPos[i] = 1000; s.motionLimitPosAct[i] = 1;
        s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
    }
    PlannerRun run;
    double from[9] = {};
    from[0] = 10;
    StartJog(run, from, 1 << 0, 20);
    double brakeStart = -1;
    for (int n = 0; n < 3000; ++n)
    {
        const double before = run.planner.jogVelocity[0];
        run.planner.SwitchState();
        if (brakeStart < 0 && before <= -20 + 1e-9 && run.planner.jogVelocity[0] > before + 1e-9)
            brakeStart = run.planner.axisPosition[0];
    }
    EXPECT_NEAR(brakeStart, 2.0, 0.021);
    EXPECT_GE(run.planner.axisPosition[0], -1e-9);
    EXPECT_LE(run.planner.axisPosition[0], 1e-3);
    EXPECT_NEAR(run.planner.jogVelocity[0], 0.0, 1e-9);
    for (const SentPoint& p : run.ring.sent) EXPECT_GE(p.pos[0], -1e-9);
}
}

namespace
{
struct LimitJogCase
{
    const char* name;
    double deceleration;   ///< path and axis; 0 is "no limit"
    double acceleration = 100;
};

class PlannerJogLimitRates : public ::testing::TestWithParam<LimitJogCase>
{
};

// Whatever the deceleration, even none at all (the axis may stop at once),
// a jog towards an active limit never passes it and comes to rest on it.
TEST_P(PlannerJogLimitRates, NeverPassesTheLimitAndRestsOnIt)
{
    const LimitJogCase& c = GetParam();
    Limits(0, 100, 1000, 100);
    PlannerSettings& s = Settings();
    s.motionMaxDeceleration = c.deceleration;
    s.motionMaxAcceleration = c.acceleration;
    for (int i = 0; i < 9; ++i)
    {
        s.motorMaxDeceleration[i] = c.deceleration;
        s.motorMaxAcceleration[i] = c.acceleration;
        s.motionLimitNeg[i] = 0.25; s.motionLimitNegAct[i] = 1;
    }
    PlannerRun run;
    double from[9] = {};
    from[0] = 10;
    StartJog(run, from, 1 << 0, 20);
    // Held at the limit the jog has nothing left to move: it ends there.
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish) << c.name;
    for (const SentPoint& p : run.ring.sent)
    {
        ASSERT_TRUE(std::isfinite(p.pos[0])) << c.name;
        ASSERT_GE(p.pos[0], 0.25) << c.name;
    }
    EXPECT_NEAR(run.planner.axisPosition[0], 0.25, 1e-3) << c.name;
    EXPECT_EQ(run.planner.jogVelocity[0], 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Planner, PlannerJogLimitRates,
                         ::testing::Values(LimitJogCase{ "decelerating_at_100", 100 },
                                           LimitJogCase{ "no_deceleration_limit", 0 },
                                           LimitJogCase{ "no_rates_at_all", 0, 0 }),
                         [](const ::testing::TestParamInfo<LimitJogCase>& i) { return std::string(i.param.name); });

// Reversing a jog slows the axis down at its deceleration rate, however
// much faster it may speed up, and only then speeds it up the other way.
TEST(PlannerJog, AReversalBrakesAtTheDecelerationRateThenSpeedsUp)
{
    Limits(0, 0, 1000, 0);
    PlannerSettings& s = Settings();
    s.motorMaxAcceleration[0] = 400;
    s.motorMaxDeceleration[0] = 100;
    PlannerRun run;
    const double origin[9] = {};
    StartJog(run, origin, 1 << 1, 20);
    for (int n = 0; n < 500; ++n) run.planner.SwitchState();
    ASSERT_NEAR(run.planner.jogVelocity[0], 20.0, 1e-9);
    const size_t at = run.ring.sent.size();
    run.ring.jogBits = 1 << 0;
    for (int n = 0; n < 500; ++n) run.planner.SwitchState();
    EXPECT_NEAR(run.planner.jogVelocity[0], -20.0, 1e-9);
    const std::vector<SentPoint>& p = run.ring.sent;
    double worstSlowing = 0, worstSpeeding = 0;
    for (size_t k = at + 1; k < p.size(); ++k)
    {
        const double v0 = (p[k - 1].pos[0] - p[k - 2].pos[0]) / 0.001, v1 = (p[k].pos[0] - p[k - 1].pos[0]) / 0.001;
        const double a = std::fabs(v1 - v0) / 0.001;
        if (v0 > 0 && v1 >= 0) worstSlowing = std::max(worstSlowing, a);
        if (v0 <= 0 && v1 < 0) worstSpeeding = std::max(worstSpeeding, a);
    }
    EXPECT_LE(worstSlowing, 100 * (1 + 1e-6));
    EXPECT_NEAR(worstSpeeding, 400, 1e-3);
}
}

namespace
{
class PlannerJogStop : public ::testing::TestWithParam<JogStopCase>
{
};

// Before, a pause or a soft stop took a jog as standing still: its speed was
// dropped from one cycle to the next, past every deceleration limit. It now
// brakes as a released key does, with the key still held, and the request
// is taken once the axis is at rest.
TEST_P(PlannerJogStop, BrakesAtTheJogDecelerationThenTakesTheRequestAtRest)
{
    const JogStopCase& c = GetParam();
    PlannerRun run;
    SetUpJogStop(run.ring);
    for (int n = 0; n < 500; ++n) run.planner.SwitchState();
    ASSERT_NEAR(run.planner.jogVelocity[0], 20.0, 1e-9);
    const size_t from = run.ring.sent.size();
    run.ring.ctrl = c.request;
    EXPECT_EQ(run.Go(), c.finalState) << c.name;
    EXPECT_EQ(run.ring.ctrl, c.confirmed) << c.name;
    EXPECT_NEAR(run.planner.jogVelocity[0], 0.0, 1e-9) << c.name;
    ExpectBrakedLikeARelease(run.ring.sent, from, c.name);
}

INSTANTIATE_TEST_SUITE_P(Planner, PlannerJogStop, ::testing::ValuesIn(JogStopCases()),
                         [](const ::testing::TestParamInfo<JogStopCase>& i) { return std::string(i.param.name); });
}
