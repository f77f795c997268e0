// The state machine: refusals and error states, non-motion records in order,
// program pauses, operator pauses and stops, and the ring's wrap.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
const double origin[9] = {};

std::vector<double> At(double x, double y = 0)
{
    std::vector<double> v(9, 0.0);
    v[0] = x;
    v[1] = y;
    return v;
}

MotionCmd::Data LineTo(const std::vector<double>& from, const std::vector<double>& to, double speed, int line = -1)
{
    return Line(from.data(), to.data(), speed, MotionCmd::MoveLine, line);
}

MotionCmd::Data ProgramPause()
{
    MotionCmd::Data d = Simple(MotionCmd::Pause);
    d.pause.optional = 0;
    return d;
}

TEST(PlannerStates, FirstRecordNotBeginIsRefusedBeforeAnythingIsSent)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { LineTo(At(0), At(1), 10), Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorNoPosition);
    EXPECT_TRUE(run.ring.sent.empty());
}

TEST(PlannerStates, RefusedPointStopsAfterExactlyThatCall)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.refuseAt = 2;
    run.ring.program = { Begin(origin), LineTo(At(0), At(1), 10), Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorConnection);
    EXPECT_EQ(run.ring.calls, 3);
}

struct ZeroSpeedCase
{
    const char* name;
    int linesBefore;   ///< moves of 1 unit along X before the F0 move
};

class PlannerZeroSpeed : public ::testing::TestWithParam<ZeroSpeedCase>
{
};

TEST_P(PlannerZeroSpeed, ChainComesToRestAtTheStartOfTheMoveWithoutSpeed)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program.push_back(Begin(origin));
    for (int i = 0; i < GetParam().linesBefore; ++i)
        run.ring.program.push_back(LineTo(At(i), At(i + 1), 10));
    const double x = GetParam().linesBefore;
    run.ring.program.push_back(LineTo(At(x), At(x, 5), 0.0));
    run.ring.program.push_back(LineTo(At(x, 5), At(x, 10), 10));
    run.ring.program.push_back(Simple(MotionCmd::End));
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorZeroSpeed);
    const std::vector<SentPoint> pts = run.Moves();
    if (GetParam().linesBefore == 0)
        EXPECT_TRUE(pts.empty());
    else
    {
        ASSERT_FALSE(pts.empty());
        EXPECT_EQ(pts.back().pos[0], x);   // every move before it, to its end
        EXPECT_EQ(pts.back().pos[1], 0.0);
        ExpectWithinLimits(origin, pts, { 10, 1000, 100 });
    }
}

INSTANTIATE_TEST_SUITE_P(Planner, PlannerZeroSpeed,
                         ::testing::Values(ZeroSpeedCase{ "first", 0 }, ZeroSpeedCase{ "after_one", 1 },
                                           ZeroSpeedCase{ "after_chain", 6 }),
                         [](const ::testing::TestParamInfo<ZeroSpeedCase>& i) { return std::string(i.param.name); });

TEST(PlannerStates, SpindleBoundMoveBeyondTheSpeedLimitsEndsInTheSynchronisationError)
{
    // The spindle asks for 60/s along X, the axis allows 40: the line before
    // it is finished at rest, then the run stops with the error.
    Limits(0, 100, 40, 100);
    PlannerRun run;
    MotionCmd::Data synced = LineTo(At(2), At(12), 60);
    synced.move.speedMode = 3;
    run.ring.program = { Begin(origin), LineTo(At(0), At(2), 10), synced, Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), MotionCmd::StateErrorSync);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back().pos[0], 2.0);
    ExpectWithinLimits(origin, pts, { 10, 40, 100 });
}

TEST(PlannerStates, NonMotionRecordsGoOutInOrderWithThePositionReached)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    MotionCmd::Data delay = Simple(MotionCmd::Delay, 2);
    delay.delay.seconds = 0.5;
    MotionCmd::Data flood = Simple(MotionCmd::CoolantFlood, 3);
    run.ring.program = { Begin(origin), LineTo(At(0), At(2), 10, 1), delay, flood, LineTo(At(2), At(2, 1), 10, 4),
                         Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    std::vector<MotionCmd::Type> order;
    for (const SentPoint& p : run.ring.sent)
        if (order.empty() || order.back() != p.type) order.push_back(p.type);
    const std::vector<MotionCmd::Type> expected = { MotionCmd::Begin, MotionCmd::MoveLine, MotionCmd::Delay,
                                                    MotionCmd::CoolantFlood, MotionCmd::MoveLine, MotionCmd::End };
    EXPECT_EQ(order, expected);
    for (const SentPoint& p : run.ring.sent)
        if (p.type == MotionCmd::Delay || p.type == MotionCmd::CoolantFlood)
        {
            EXPECT_EQ(p.pos[0], 2.0);   // the dwell waits at the end of the move
            EXPECT_EQ(p.pos[1], 0.0);
        }
}

TEST(PlannerStates, NoLimitsAtAllGiveNoNaN)
{
    // Every limit "none": the move jumps at its speed and still lands exactly.
    Limits(0, 0, 0, 0);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(1), 10), LineTo(At(1), At(1), 10),
                         LineTo(At(1), At(1, 1), 10), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    for (const SentPoint& p : pts)
        for (double v : p.pos) ASSERT_TRUE(std::isfinite(v));
    ExpectLandsOn(pts, { At(1), At(1, 1) });
    EXPECT_NEAR(double(pts.size()) * 0.001, 0.2, 0.003);
}

TEST(PlannerPause, ProgramPauseRestsThenResumesWithTheNextRecord)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(1), 10), ProgramPause(), LineTo(At(1), At(2), 10),
                         Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateProgramPause);
    EXPECT_EQ(run.ring.sent.back().type, MotionCmd::Pause);
    EXPECT_EQ(run.ring.sent.back().pos[0], 1.0);
    EXPECT_EQ(run.ring.ctrl, MotionCmd::CtrlPause);
    run.planner.SwitchState();
    EXPECT_EQ(run.planner.state.load(), MotionCmd::StateProgramPause);   // waits for the operator
    run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    int pauses = 0;
    for (const SentPoint& p : run.ring.sent) pauses += p.type == MotionCmd::Pause;
    EXPECT_EQ(pauses, 1);
    ExpectLandsOn(run.Moves(), { At(1), At(2) });
}

struct RaceCase
{
    const char* name;
    int request;
    int expectedState;
};

class PlannerPauseRace : public ::testing::TestWithParam<RaceCase>
{
};

TEST_P(PlannerPauseRace, StopRequestedAsAProgramPauseIsReachedEndsAsThatStop)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.raceOnPause = GetParam().request;
    run.ring.program = { Begin(origin), LineTo(At(0), At(1), 10), ProgramPause(), LineTo(At(1), At(2), 10),
                         Simple(MotionCmd::End) };
    EXPECT_EQ(run.Go(), GetParam().expectedState);
    EXPECT_EQ(run.ring.sent.back().type, MotionCmd::Pause);
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerPauseRace,
    ::testing::Values(RaceCase{ "soft", MotionCmd::CtrlStopSoftBegin, MotionCmd::StateStopSoft },
                      RaceCase{ "hard", MotionCmd::CtrlStopHardBegin, MotionCmd::StateStopHard }),
    [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

TEST(PlannerPause, OperatorPauseDeceleratesAlongThePathAndResumes)
{
    // At 50/s with deceleration 100 the machine needs 12.5 units to rest.
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(100), 50), Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.planner.pathSpeed < 50 - 1e-9)
        ;
    ASSERT_EQ(run.planner.state.load(), MotionCmd::StateInterpolate);
    const double x0 = run.planner.axisPosition[0];
    run.ring.ctrl = MotionCmd::CtrlPauseBegin;
    EXPECT_EQ(run.Go(), MotionCmd::StatePaused);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_NEAR(pts.back().pos[0] - x0, 12.5, 0.05 + 1e-9);
    ExpectWithinLimits(origin, pts, { 50, 1000, 100 });

    run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    ExpectLandsOn(run.Moves(), { At(100) });
    ExpectWithinLimits(origin, run.Moves(), { 50, 1000, 100 });
}

TEST(PlannerPause, SoftStopDeceleratesToRest)
{
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(100), 50), Simple(MotionCmd::End) };
    run.ring.Feed();
    for (int i = 0; i < 400; ++i) run.planner.SwitchState();
    run.ring.ctrl = MotionCmd::CtrlStopSoftBegin;
    EXPECT_EQ(run.Go(), MotionCmd::StateStopSoft);
    EXPECT_EQ(run.ring.ctrl, MotionCmd::CtrlStopSoft);
    ExpectWithinLimits(origin, run.Moves(), { 50, 1000, 100 });
}

TEST(PlannerPause, PauseAtTheLastMovesEndAfterTheRingWrappedFinishes)
{
    // 16 slots: the End record sits in the ring's last slot and the read
    // index has wrapped to 0 when the pause comes, right as the last move
    // has been travelled. The slot after the move is compared in ring order,
    // so the planner sees the End and finishes instead of waiting paused.
    Limits(0, 100, 1000, 100);
    PlannerRun run(16);
    run.ring.program.push_back(Begin(origin));
    for (int i = 0; i < 14; ++i)
        run.ring.program.push_back(LineTo(At(i), At(i + 1), 10));
    run.ring.program.push_back(Simple(MotionCmd::End));
    run.ring.Feed();
    bool requested = false;
    for (long n = 0; n < 100000 && run.planner.state <= MotionCmd::StateInterpolate; ++n)
    {
        run.planner.SwitchState();
        run.ring.Feed();
        // The move's last region has just ended: it is travelled to its end.
        if (!requested && run.planner.curRef.slot == 14 && run.planner.region > 3 && run.planner.needRegion
            && run.planner.state == MotionCmd::StateInterpolate)
        {
            ASSERT_EQ(run.ring.readIdx, 0);
            run.ring.ctrl = MotionCmd::CtrlPauseBegin;
            requested = true;
        }
    }
    ASSERT_TRUE(requested);
    EXPECT_EQ(run.planner.state.load(), MotionCmd::StateFinish);
    EXPECT_EQ(run.ring.sent.back().type, MotionCmd::End);
}

TEST(PlannerStates, HardStopActsAtOnceInEveryRunningState)
{
    Limits(0, 100, 1000, 100);
    for (int when : { 3, 50 })
    {
        PlannerRun run;
        run.ring.program = { Begin(origin), LineTo(At(0), At(10), 10), Simple(MotionCmd::End) };
        run.ring.Feed();
        for (int i = 0; i < when; ++i) run.planner.SwitchState();
        const size_t before = run.ring.sent.size();
        run.ring.ctrl = MotionCmd::CtrlStopHardBegin;
        EXPECT_EQ(run.planner.SwitchState(), MotionCmd::StateStopHard);
        EXPECT_EQ(run.ring.sent.size(), before);
    }
}
}

namespace
{
TEST(PlannerOverride, FeedOverrideReplansFromThePositionReached)
{
    // 100 units at 50/s: halving the feed override at full speed slows the
    // rest of the move to 25/s within the deceleration limit, and the move
    // still ends exactly at its end point.
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(100), 50), Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.planner.pathSpeed < 50 - 1e-9)
        ;
    const size_t at = run.Moves().size();
    Settings().speedFeedOverride = 0.5;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ExpectWithinLimits(origin, pts, { 50, 1000, 100 });
    ExpectLandsOn(pts, { At(100) });
    // 0.25 s after the change the machine runs at the new speed.
    const size_t later = at + 300;
    ASSERT_LT(later + 1, pts.size());
    EXPECT_NEAR((pts[later + 1].pos[0] - pts[later].pos[0]) / 0.001, 25.0, 1e-6);
}
}

namespace
{
struct AbortCase
{
    const char* name;
    int word;
    uint8_t expectSignal;
    int expectedState;
    bool decelerates;
};

class PlannerAbort : public ::testing::TestWithParam<AbortCase>
{
};

TEST_P(PlannerAbort, TheControllersSignalEndsTheMoveAsItsWordSays)
{
    // A probing-like move at 50/s; the signal arrives at full speed.
    const AbortCase& c = GetParam();
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    MotionCmd::Data probe = LineTo(At(0), At(100), 50);
    probe.expectSignal = c.expectSignal;
    run.ring.program = { Begin(origin), probe, LineTo(At(100), At(100, 10), 50), Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.planner.pathSpeed < 50 - 1e-9)
        ;
    const double x0 = run.planner.axisPosition[0];
    run.ring.abortWord = c.word;
    EXPECT_EQ(run.Go(), c.expectedState) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    // Decelerating from 50/s at 100/s^2 takes 12.5 units; stopping at once none.
    EXPECT_NEAR(pts.back().pos[0] - x0, c.decelerates ? 12.5 : 0.0, 0.06) << c.name;
    ExpectWithinLimits(origin, c.decelerates ? pts : std::vector<SentPoint>(), { 50, 1000, 100 });
    for (const SentPoint& p : pts)
        EXPECT_EQ(p.pos[1], 0.0) << "the move after the signalled one never runs";
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerAbort,
    ::testing::Values(AbortCase{ "expected_at_once", 1, 1, MotionCmd::StateSignal, false },
                      AbortCase{ "unexpected_at_once", 1, 0, MotionCmd::StateSignalUnexpected, false },
                      AbortCase{ "expected_decelerating", -1, 1, MotionCmd::StateSignal, true }),
    [](const ::testing::TestParamInfo<AbortCase>& i) { return std::string(i.param.name); });
}

namespace
{
struct CompetingCase
{
    const char* name;
    int first;          ///< the request the planner sees first
    int raceOnPause;    ///< made while the planner confirms a pause; -1 none
    int later;          ///< made 100 steps into the first request; -1 none
    int expectedState;
    double restsAfter;  ///< distance from the first request to rest (-1: at once)
};

class PlannerCompetingStops : public ::testing::TestWithParam<CompetingCase>
{
};

// Two requests that meet: the weaker one is refused by the control word and
// changes nothing; the stronger one acts from the next step on, as itself
// (a soft stop decelerates along the path, a hard stop acts at once).
TEST_P(PlannerCompetingStops, TheStrongerRequestWinsOnTheNextStep)
{
    const CompetingCase& c = GetParam();
    Limits(0, 100, 1000, 100);
    PlannerRun run;
    run.ring.program = { Begin(origin), LineTo(At(0), At(100), 50), Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.planner.pathSpeed < 50 - 1e-9)
        ;
    const double x0 = run.planner.axisPosition[0];
    run.ring.ctrl = c.first;
    run.ring.raceOnPause = c.raceOnPause;
    const size_t sentBefore = run.ring.sent.size();
    run.planner.SwitchState();
    if (c.raceOnPause >= 0)
    {
        // The refused pause: no plan of its own, no point.
        EXPECT_NE(run.planner.planMode, 4) << c.name;
        EXPECT_EQ(run.ring.sent.size(), sentBefore) << c.name;
        EXPECT_EQ(run.planner.state.load(), MotionCmd::StateInterpolate) << c.name;
    }
    for (int k = 0; k < 100 && c.later >= 0; ++k) run.planner.SwitchState();
    if (c.later >= 0) run.ring.ctrl = c.later;
    EXPECT_EQ(run.Go(), c.expectedState) << c.name;
    const std::vector<SentPoint> pts = run.Moves();
    if (c.restsAfter < 0)
        EXPECT_NEAR(pts.back().pos[0], x0, 50 * 0.001 + 1e-9) << c.name;
    else
        EXPECT_NEAR(pts.back().pos[0] - x0, c.restsAfter, 0.06) << c.name;
    ExpectWithinLimits(origin, pts, { 50, 1000, 100 });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerCompetingStops,
    ::testing::Values(
        CompetingCase{ "pause_meets_soft_stop", MotionCmd::CtrlPauseBegin, MotionCmd::CtrlStopSoftBegin, -1,
                       MotionCmd::StateStopSoft, 12.5 + 0.05 },
        CompetingCase{ "pause_meets_hard_stop", MotionCmd::CtrlPauseBegin, MotionCmd::CtrlStopHardBegin, -1,
                       MotionCmd::StateStopHard, -1 },
        // 100 cycles into the pause's deceleration (at 40/s) a soft stop
        // takes over the same deceleration and ends as a soft stop.
        CompetingCase{ "soft_stop_during_pause", MotionCmd::CtrlPauseBegin, -1, MotionCmd::CtrlStopSoftBegin,
                       MotionCmd::StateStopSoft, 12.5 },
        CompetingCase{ "hard_stop_during_soft_stop", MotionCmd::CtrlStopSoftBegin, -1, MotionCmd::CtrlStopHardBegin,
                       MotionCmd::StateStopHard, 4.5 }),
    [](const ::testing::TestParamInfo<CompetingCase>& i) { return std::string(i.param.name); });
}
