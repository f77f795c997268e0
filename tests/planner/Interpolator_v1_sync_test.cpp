// The spindle-synchronised move (rigid tapping) against the simulated spindle
// of the controllers: the feed follows the spindle as it ramps up, reverses at
// depth and reverses again at the top, and the move ends where it began.
#include "PlannerRun.h"
#include "controller/SimSpindle.h"

using namespace plannertest;

namespace
{
constexpr double kDepth = 10.0;   // Z from 0 to -10
constexpr double kPitch = 1.0;    // mm per revolution
constexpr int kTapLine = 6;       // the tap's program line (0-based)

/// A run with a tap from Z0 to Z-10 at 1 mm per revolution, after a move to
/// the hole; the spindle is the simulators' and turns by one cycle per point.
/// A spindle started from rest starts with the tap, at the hole.
struct TapRun : PlannerRun
{
    SimSpindle spindle;
    std::vector<double> rpmUsed;   ///< the spindle speed during each point's cycle
    const double o[9] = {};
    const double hole[9] = { 5 };
    const double bottom[9] = { 5, 0, -kDepth };

    explicit TapRun(double startRpm, bool rampFromRest = false)
    {
        spindle.Run(1, startRpm);
        spindle.actual = rampFromRest ? 0.0 : startRpm;
        ring.spindleRpm = spindle.actual;
        ring.onSpindleCommand = [this](int c) { spindle.Command(c); };
        ring.onCycle = [this] {
            rpmUsed.push_back(ring.spindleRpm);
            spindle.Ramp(Settings().cycleTime * 1000.0);
            ring.spindleRpm = spindle.actual;
        };
        MotionCmd::Data tap = Line(hole, bottom, 0.0);
        tap.line = kTapLine;
        tap.move.speedMode = 4;
        tap.move.programmedSpeed = kPitch;
        if (rampFromRest)
            ring.program = { Begin(hole), tap, Simple(MotionCmd::End) };
        else
            ring.program = { Begin(o), Line(o, hole, 20), tap, Simple(MotionCmd::End) };
    }
};

/// The index of the first point of the tap (the first below Z0).
size_t TapStart(const std::vector<SentPoint>& pts)
{
    size_t k = 0;
    while (k < pts.size() && pts[k].pos[2] > -1e-12) ++k;
    return k;
}

// Starting together with a spindle that is still speeding up, the feed keeps
// pace with the spindle's angle all the way down, through the reversal at
// depth, and back up through the reversal at the top; then the overrun above
// the start is travelled down and the tap ends exactly at its start.
TEST(SpindleSync, TapFollowsARampingAndReversingSpindleAndEndsWhereItBegan)
{
    Limits(0, 1000, 1000, 1000);
    TapRun run(600, true);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_EQ(run.ring.spindleCommands, (std::vector<int>{ 2, 2 }));
    EXPECT_EQ(run.spindle.direction, 1);   // turning the programmed way again

    // Travelled distance against spindle revolutions, while following it:
    // from the tap's start to its top (the overrun beyond the start after it
    // is an ordinary move).
    const size_t first = TapStart(pts);
    size_t top = first;
    double deepest = 0;
    for (size_t k = first; k < pts.size(); ++k)
    {
        deepest = std::min(deepest, pts[k].pos[2]);
        if (deepest < -kDepth && pts[k].pos[2] > pts[top].pos[2] + 1e-12) top = k;
    }
    double travelled = 0, revs = 0, worst = 0;
    for (size_t k = first; k <= top; ++k)
    {
        travelled += std::fabs(pts[k].pos[2] - (k > 0 ? pts[k - 1].pos[2] : 0.0));
        revs += std::fabs(run.rpmUsed[k]) / 60.0 * 0.001;
        worst = std::max(worst, std::fabs(travelled - kPitch * revs));
        EXPECT_EQ(pts[k].pos[0], 5.0);
    }
    EXPECT_LT(worst, 0.01);
    // The spindle ramps 600 rpm to 0 in 60 ms, 0.3 revolutions: the tap goes
    // that much deeper than programmed, and as much above the start.
    EXPECT_NEAR(deepest, -kDepth - 0.3, 0.02);
    EXPECT_NEAR(pts[top].pos[2], 0.3, 0.02);
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(run.hole, run.hole + 9));
    ExpectWithinLimits(run.hole, pts, { 1000, 1000, 1000 });
}

// A pause during the tap stops the spindle and the feed stops with it,
// without a planned deceleration of its own; after the resume the tap waits
// for the spindle and goes on in the phase it was in.
TEST(SpindleSync, PauseStopsWithTheSpindleAndResumesWhenItRunsAgain)
{
    Limits(0, 1000, 1000, 1000);
    TapRun run(600);
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.ring.sent.size() < 400)
        ;
    ASSERT_EQ(run.planner.syncPhase, 0);
    run.ring.ctrl = MotionCmd::CtrlPauseBegin;
    ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
    EXPECT_EQ(run.ring.spindleCommands, (std::vector<int>{ 1 }));
    EXPECT_EQ(run.spindle.direction, 0);
    const std::vector<SentPoint> before = run.Moves();
    const double restZ = before.back().pos[2];
    EXPECT_LT(restZ, 0.0);
    EXPECT_GT(restZ, -kDepth);

    run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    for (int k = 0; k < 50; ++k) run.planner.SwitchState();
    EXPECT_EQ(run.planner.state, MotionCmd::StateInterpolate);
    EXPECT_EQ(run.Moves().back().pos[2], restZ);   // waiting for the spindle
    run.spindle.Run(1, 600);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_EQ(run.ring.spindleCommands, (std::vector<int>{ 1, 2, 2 }));
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(run.hole, run.hole + 9));
    double deepest = 0;
    for (const SentPoint& p : pts) deepest = std::min(deepest, p.pos[2]);
    EXPECT_NEAR(deepest, -kDepth - 0.3, 0.02);
}

struct LimitCase
{
    const char* name;
    double zLimit;        ///< active negative machine limit of Z
    int finalState;
    bool tapMoves;        ///< the tap itself gets under way
};

class SpindleSyncLimits : public ::testing::TestWithParam<LimitCase>
{
};

// A tap whose end lies beyond the limit never starts; one whose overrun would
// pass the limit is braked to rest on it and the spindle is stopped.
TEST_P(SpindleSyncLimits, NeverLeavesAnActiveLimit)
{
    const LimitCase& c = GetParam();
    Limits(0, 1000, 1000, 1000);
    Settings().motionLimitNegAct[2] = 1;
    Settings().motionLimitNeg[2] = c.zLimit;
    Settings().motionLimitNeg[0] = Settings().motionLimitNeg[1] = -1000;
    TapRun run(600);
    EXPECT_EQ(run.Go(), c.finalState) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    double deepest = 0;
    for (const SentPoint& p : pts) deepest = std::min(deepest, p.pos[2]);
    EXPECT_GE(deepest, c.zLimit - 1e-9) << c.name;
    // The run's message names Z, its negative limit and the tap's line.
    EXPECT_EQ(run.planner.backlash.limitAxis, 2) << c.name;
    EXPECT_EQ(run.planner.backlash.limitSide, -1) << c.name;
    EXPECT_EQ(run.planner.backlash.limitLine, kTapLine) << c.name;
    if (c.tapMoves)
    {
        EXPECT_LT(deepest, -kDepth) << c.name;
        EXPECT_EQ(run.ring.spindleCommands.back(), 1) << c.name;
        EXPECT_NEAR(pts.back().pos[2], c.zLimit, 1e-9) << c.name;
    }
    else
    {
        EXPECT_EQ(deepest, 0.0) << c.name;
        EXPECT_TRUE(run.ring.spindleCommands.empty()) << c.name;
        EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9),
                  std::vector<double>(run.hole, run.hole + 9)) << c.name;
    }
    ExpectWithinLimits(run.o, pts, { 1000, 1000, 1000 });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, SpindleSyncLimits,
    ::testing::Values(LimitCase{ "end_beyond_limit", -9.0, MotionCmd::StateErrorMachineLimit, false },
                      LimitCase{ "overrun_reaches_limit", -10.1, MotionCmd::StateErrorMachineLimit, true }),
    [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// A spindle the axes cannot follow stops the program before the tap with
// "Synchronization failed." (state 12); the move before it ends exactly.
TEST(SpindleSync, ASpindleTooFastForTheAxesIsRefusedBeforeTheTap)
{
    Limits(0, 1000, 1000, 1000);
    Settings().motorMaxSpeed[2] = 5.0;   // 600 rpm at 1 mm/rev needs 10
    TapRun run(600);
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorSync);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(run.hole, run.hole + 9));
    EXPECT_TRUE(run.ring.spindleCommands.empty());
}
}

namespace
{
// A spindle that cannot be reversed at depth (the request cannot be passed
// on): the tap must not feed on into the work. It comes to rest within its
// braking distance past the depth and the run ends with the synchronisation
// error.
TEST(SpindleSync, ASpindleThatCannotBeReversedStopsTheTapAtDepth)
{
    Limits(0, 1000, 1000, 1000);
    TapRun run(600);
    run.ring.spindleAccepts = false;
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorSync);
    const std::vector<SentPoint> pts = run.Moves();
    double deepest = 0;
    for (const SentPoint& p : pts) deepest = std::min(deepest, p.pos[2]);
    // 10 mm/s braking at 1000: 0.05 mm, and one cycle at 10 mm/s.
    EXPECT_GE(deepest, -kDepth - 0.05 - 0.01 - 1e-9);
    EXPECT_LT(deepest, -kDepth + 1e-9);
    EXPECT_EQ(pts.back().pos[2], deepest);
    ExpectWithinLimits(run.o, pts, { 1000, 1000, 1000 });
}
}

namespace
{
// The controller's signal with a negative word during the tap (also while it
// overruns the depth, beyond its end point): the tap brakes to rest along its
// way within the limits, without jumping back to its end point.
TEST(SpindleSync, ANegativeAbortWordBrakesTheTapWhereItIs)
{
    for (const int afterReversal : { 0, 1 })
    {
        SCOPED_TRACE(afterReversal);
        Limits(0, 1000, 1000, 100);
        TapRun run(600);
        run.ring.Feed();
        while (run.planner.SwitchState() <= MotionCmd::StateInterpolate
               && (afterReversal ? run.planner.syncPhase < 1 : run.ring.sent.size() < 1400))
            ;
        ASSERT_EQ(run.planner.planMode, 11);
        const double z0 = run.planner.axisPosition[2], v0 = run.planner.pathSpeed;
        run.ring.abortWord = -1;
        EXPECT_EQ(run.Go(), MotionCmd::StateSignalUnexpected);
        const std::vector<SentPoint> pts = run.Moves();
        EXPECT_NEAR(z0 - pts.back().pos[2], v0 * v0 / 200.0, 0.011);
        ExpectWithinLimits(run.o, pts, { 1000, 1000, 100 });
    }
}
}

namespace
{
// Only a straight move can be followed back along itself: an arc in the
// synchronised mode stops the program before it, the move before it ending
// exactly.
TEST(SpindleSync, ASynchronisedArcIsRefusedAtRestBeforeIt)
{
    Limits(0, 1000, 1000, 1000);
    const double o[9] = {}, a[9] = { 5 }, centre[3] = { 0, 0, 0 };
    double end[9];
    MotionCmd::Data arc = Arc(a, 0, centre, 1.0, -2.0, 0.0, end);
    arc.move.speedMode = 4;
    arc.move.programmedSpeed = 1;
    PlannerRun run;
    run.ring.spindleRpm = 600;
    run.ring.program = { Begin(o), Line(o, a, 20), arc, Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorSync);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(a, a + 9));
    EXPECT_TRUE(run.ring.spindleCommands.empty());
}
}

namespace
{
struct SpindleWaitCase
{
    const char* name;
    double startTime;      ///< ioOutputSpindleTimeStart, seconds
    int spindleOnAfter;    ///< points at the hole before the spindle is started; -1 never
    int spindleOffAfter;   ///< tap points after which the operator stops it; -1 never
    int finalState;
};

class SpindleSyncWait : public ::testing::TestWithParam<SpindleWaitCase>
{
};

// The tap's speed is the spindle's: a spindle that does not turn holds it at
// rest. It waits as long as a spindle takes to start (5 s and the start time
// of the settings), then ends the run in the synchronisation error with the
// reason and the line; a spindle that starts within that time is followed to
// the depth and back as ever.
TEST_P(SpindleSyncWait, ATapWaitsABoundedTimeForTheSpindle)
{
    const SpindleWaitCase& c = GetParam();
    Limits(0, 1000, 1000, 1000);
    Settings().ioOutputSpindleTimeStart = c.startTime;
    TapRun run(0, true);
    int points = 0;
    run.ring.onCycle = [&] {
        ++points;
        if (points == c.spindleOnAfter)
            run.spindle.Run(1, 600);
        if (c.spindleOffAfter >= 0 && points == c.spindleOnAfter + c.spindleOffAfter)
            run.spindle.Run(0, 0);
        run.spindle.Ramp(Settings().cycleTime * 1000.0);
        run.ring.spindleRpm = run.spindle.actual;
    };
    ASSERT_EQ(run.Go(), c.finalState) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty()) << c.name;
    double deepest = 0;
    for (const SentPoint& p : pts) deepest = std::min(deepest, p.pos[2]);
    if (c.finalState == MotionCmd::StateFinish)
    {
        EXPECT_LT(deepest, -kDepth) << c.name;
        EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9),
                  std::vector<double>(run.hole, run.hole + 9)) << c.name;
        EXPECT_EQ(run.planner.syncFailure, SyncFailure::Unknown) << c.name;
        return;
    }
    EXPECT_EQ(run.planner.syncFailure, SyncFailure::SpindleStill) << c.name;
    EXPECT_EQ(run.planner.syncFailureLine, kTapLine) << c.name;
    const double limit = 5.0 + c.startTime;
    EXPECT_DOUBLE_EQ(run.planner.syncFailureWait, limit) << c.name;
    // The points of the wait stand where the tap stopped: as many as the
    // bound's cycles (one cycle of rounding), after the spindle stopped.
    size_t still = 0;
    while (still + 1 < pts.size() && pts[pts.size() - 2 - still].pos[2] == pts.back().pos[2]) ++still;
    EXPECT_NEAR(double(still), limit / Settings().cycleTime, 2.0) << c.name;
    if (c.spindleOffAfter < 0)
        EXPECT_EQ(deepest, 0.0) << c.name;
    else
        EXPECT_LT(pts.back().pos[2], -1.0) << c.name;   // stopped in the hole
}

INSTANTIATE_TEST_SUITE_P(
    Planner, SpindleSyncWait,
    ::testing::Values(SpindleWaitCase{ "never_started", 0.0, -1, -1, MotionCmd::StateErrorSync },
                      SpindleWaitCase{ "never_started_with_a_start_time", 2.0, -1, -1, MotionCmd::StateErrorSync },
                      SpindleWaitCase{ "started_within_the_bound", 0.0, 4900, -1, MotionCmd::StateFinish },
                      SpindleWaitCase{ "started_within_the_start_time", 2.0, 6900, -1, MotionCmd::StateFinish },
                      SpindleWaitCase{ "started_too_late", 0.0, 5100, -1, MotionCmd::StateErrorSync },
                      SpindleWaitCase{ "stopped_by_hand_in_the_hole", 0.0, 1, 500, MotionCmd::StateErrorSync }),
    [](const ::testing::TestParamInfo<SpindleWaitCase>& i) { return std::string(i.param.name); });
}

namespace
{
/// Steps a tap whose spindle does not turn through 3 s of its wait.
void WaitThreeSeconds(TapRun& run)
{
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.ring.sent.size() < 3000)
        run.ring.Feed();
}

// A hold while the tap waits for its spindle is the operator's: the wait
// starts again after the resume (the operator may start the spindle now); a
// stop while it waits ends the run as a stop, not as an error.
TEST(SpindleSync, AHoldDuringTheWaitStartsItAgainAndAStopEndsIt)
{
    Limits(0, 1000, 1000, 1000);
    {
        TapRun run(0, true);
        WaitThreeSeconds(run);
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
        const size_t beforeResume = run.ring.sent.size();
        run.ring.ctrl = MotionCmd::CtrlPauseEnd;
        ASSERT_EQ(run.Go(), MotionCmd::StateErrorSync);
        EXPECT_EQ(run.planner.syncFailure, SyncFailure::SpindleStill);
        // The whole bound after the resume, not what was left of it.
        EXPECT_NEAR(double(run.ring.sent.size() - beforeResume), 5000.0, 3.0);
    }
    {
        TapRun run(0, true);
        WaitThreeSeconds(run);
        run.ring.ctrl = MotionCmd::CtrlStopSoftBegin;
        EXPECT_EQ(run.Go(), MotionCmd::StateStopSoft);
        EXPECT_EQ(run.planner.syncFailure, SyncFailure::Unknown);
    }
}
}
