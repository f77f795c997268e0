// Travel limits and backlash compensation as the planner applies them to a
// running program: where the machine stops, how the run ends, and which
// offsets and extra moves reach the controller.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
struct TravelCase
{
    const char* name;
    double startX, endX;
    int limitActive;   ///< motionLimitPosAct of X (limit at +50)
    int ignoreLimits;
    bool probe;
    int state;         ///< how the run ends
    double lastX;      ///< where the machine comes to rest
};

class PlannerTravelLimits : public ::testing::TestWithParam<TravelCase>
{
};

TEST_P(PlannerTravelLimits, MoveIsCutAtTheLimitAndTheRunEndsAsItShould)
{
    const TravelCase& c = GetParam();
    Limits(0, 200, 100, 200);
    PlannerSettings& s = Settings();
    s.motionLimitPos[0] = 50;
    s.motionLimitPosAct[0] = c.limitActive;
    s.motionLimitNeg[0] = -1000;
    s.motionLimitNegAct[0] = c.limitActive;
    s.ignoreLimits = c.ignoreLimits;
    const double a[9] = { c.startX }, b[9] = { c.endX };
    MotionCmd::Data move = Line(a, b, 40);
    move.expectSignal = c.probe ? 1 : 0;
    PlannerRun run;
    run.ring.program = { Begin(a), move, Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), c.state) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    const double last = pts.empty() ? c.startX : pts.back().pos[0];
    EXPECT_EQ(last, c.lastX) << c.name;
    double furthest = c.startX;
    for (const SentPoint& p : pts) furthest = std::max(furthest, p.pos[0]);
    // Rounding of a picometre on the way in is no overshoot.
    EXPECT_LE(furthest, std::max(c.lastX, c.startX) + 1e-9) << c.name;
    ExpectWithinLimits(a, pts, { 40, 100, 200 });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerTravelLimits,
    ::testing::Values(
        TravelCase{ "inside", 0, 40, 1, 0, false, MotionCmd::StateFinish, 40 },
        TravelCase{ "ends_outside_is_cut", 0, 80, 1, 0, false, MotionCmd::StateErrorMachineLimit, 50 },
        // A probe that has not tripped by the limit must not drive on into
        // the hard stop, and says why it stopped.
        TravelCase{ "probe_cut_at_limit", 0, 80, 1, 0, true, MotionCmd::StateErrorProbe, 50 },
        TravelCase{ "inactive_limit", 0, 80, 0, 0, false, MotionCmd::StateFinish, 80 },
        TravelCase{ "machine_limits_ignored", 0, 80, 1, 2, false, MotionCmd::StateFinish, 80 },
        TravelCase{ "outside_moving_further_is_cancelled", 60, 70, 1, 0, false,
                    MotionCmd::StateErrorMachineLimit, 60 },
        TravelCase{ "outside_moving_back_in", 60, 30, 1, 0, false, MotionCmd::StateFinish, 30 }),
    [](const ::testing::TestParamInfo<TravelCase>& i) { return std::string(i.param.name); });

// A chain of moves whose third one leaves the limits: the machine runs on
// through the first two and decelerates to rest exactly at the limit.
TEST(PlannerTravelLimits, ChainDeceleratesToRestAtTheLimit)
{
    Limits(0, 200, 100, 200);
    PlannerSettings& s = Settings();
    s.motionLimitPos[0] = 25;
    s.motionLimitPosAct[0] = 1;
    const double p0[9] = {}, p1[9] = { 10 }, p2[9] = { 20 }, p3[9] = { 40 };
    PlannerRun run;
    run.ring.program = { Begin(p0), Line(p0, p1, 50), Line(p1, p2, 50), Line(p2, p3, 50), Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorMachineLimit);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back().pos[0], 25.0);
    double furthest = 0;
    for (const SentPoint& p : pts) furthest = std::max(furthest, p.pos[0]);
    EXPECT_LE(furthest, 25.0 + 1e-9);
    ExpectWithinLimits(p0, pts, { 50, 100, 200 });
}

// External compensation: the path keeps its programmed points and the
// controller is told the new offset where the axis reverses, at rest.
TEST(PlannerBacklashOutput, ExternalReversalSendsTheOffsetAtRest)
{
    Limits(0, 200, 100, 200);
    PlannerSettings& s = Settings();
    s.motorBacklashType = 1;
    s.motorBacklash[0] = 0.05;
    const double p0[9] = {}, p1[9] = { 10 }, p2[9] = { 2 };
    PlannerRun run;
    run.ring.program = { Begin(p0), Line(p0, p1, 50), Line(p1, p2, 50), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ExpectLandsOn(pts, { std::vector<double>(p1, p1 + 9), std::vector<double>(p2, p2 + 9) });
    ExpectWithinLimits(p0, pts, { 50, 100, 200 });

    int offsetUpdates = 0;
    for (size_t n = 0; n < run.ring.sent.size(); ++n)
    {
        const SentPoint& p = run.ring.sent[n];
        if (!p.backlashOnly) continue;
        ++offsetUpdates;
        EXPECT_EQ(p.pos[0], 10.0) << "the offset changes where the axis reverses";
        EXPECT_DOUBLE_EQ(p.offset[0], 0.05);
    }
    EXPECT_EQ(offsetUpdates, 1);
    // Outward the axis is on its positive side, back in on the other.
    bool returning = false;
    for (const SentPoint& p : pts)
    {
        EXPECT_DOUBLE_EQ(p.offset[0], returning ? 0.05 : 0.0) << "at x " << p.pos[0];
        returning = returning || p.pos[0] == 10.0;
    }
}

// Internal compensation: the motor takes up the play as a move of its own at
// the reversal, and the rest of the path is shifted by it.
TEST(PlannerBacklashOutput, InternalReversalMovesThePlayAtTheCorner)
{
    Limits(0, 200, 100, 200);
    PlannerSettings& s = Settings();
    s.motorBacklashType = 2;
    s.motorBacklash[0] = 0.05;
    const double p0[9] = {}, p1[9] = { 10 }, p2[9] = { 2 };
    PlannerRun run;
    run.ring.program = { Begin(p0), Line(p0, p1, 50), Line(p1, p2, 50), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    double top = -1e300;
    for (const SentPoint& p : pts) top = std::max(top, p.pos[0]);
    EXPECT_EQ(top, 10.0);
    EXPECT_NEAR(pts.back().pos[0], 2.0 - 0.05, 1e-12);
    EXPECT_NEAR(run.planner.backlashPlay[0], 0.05, 1e-12);
    ExpectWithinLimits(p0, pts, { 50, 100, 200 });
}
}
