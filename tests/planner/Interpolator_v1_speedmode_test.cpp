// Speed modes: inverse-time and per-revolution feeds become record speeds,
// and per-revolution moves follow the spindle while they run.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
double CruiseSpeed(const std::vector<SentPoint>& pts, size_t from, size_t to)
{
    double top = 0;
    for (size_t n = std::max<size_t>(from, 1); n < std::min(to, pts.size()); ++n)
        top = std::max(top, std::hypot(pts[n].pos[0] - pts[n - 1].pos[0], pts[n].pos[1] - pts[n - 1].pos[1]) / 0.001);
    return top;
}

struct ModeCase
{
    const char* name;
    int mode;
    double F;            ///< programmed value
    double given;        ///< speed the interpreter wrote into the record
    double spindle;      ///< what the controller reports, rpm
    double expected;     ///< cruise speed, units per second
};

class SpeedModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(SpeedModes, RecordSpeedFollowsItsMode)
{
    const ModeCase& c = GetParam();
    Limits(0, 100, 1000, 100);
    const double o[9] = {}, e[9] = { 30 };
    MotionCmd::Data move = Line(o, e, c.given);
    move.move.speedMode = c.mode;
    move.move.programmedSpeed = c.F;
    PlannerRun run;
    run.ring.spindleRpm = c.spindle;
    run.ring.program = { Begin(o), move, Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_NEAR(CruiseSpeed(pts, 0, pts.size()), c.expected, 1e-6) << c.name;
    ExpectLandsOn(pts, { std::vector<double>(e, e + 9) });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, SpeedModes,
    ::testing::Values(ModeCase{ "inverse_time", 1, 2, 7, 0, 1.0 },
                      ModeCase{ "per_rev_backwards_spindle", 2, 0.5, 7, -1200, 10.0 },
                      ModeCase{ "synchronised_feed", 3, 0.5, 7, 1200, 10.0 },
                      // No spindle speed reported: the interpreter's speed stands.
                      ModeCase{ "per_rev_without_feedback", 2, 0.5, 7, 0, 7.0 }),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// The spindle slows from 1200 to 600 rpm during a per-revolution move: the
// feed follows to half within the deceleration limit, and the move still
// ends on its end point.
TEST(SpeedModes, PerRevolutionMoveFollowsTheSpindleWhileMoving)
{
    Limits(0, 100, 1000, 100);
    const double o[9] = {}, e[9] = { 30 };
    MotionCmd::Data move = Line(o, e, 10);
    move.move.speedMode = 2;
    move.move.programmedSpeed = 0.5;
    PlannerRun run;
    run.ring.spindleRpm = 1200;
    run.ring.program = { Begin(o), move, Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.planner.pathSpeed < 10 - 1e-9)
        ;
    const size_t at = run.Moves().size();
    run.ring.spindleRpm = 600;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    // 10 to 5 at 100 per second squared takes 0.05 s.
    EXPECT_NEAR(CruiseSpeed(pts, at + 100, at + 300), 5.0, 1e-6);
    EXPECT_LE(CruiseSpeed(pts, at + 1, pts.size()), 10.0 + 1e-6);
    ExpectWithinLimits(o, pts, { 10, 1000, 100 });
    ExpectLandsOn(pts, { std::vector<double>(e, e + 9) });
}
}
