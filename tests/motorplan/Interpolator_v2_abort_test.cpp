// The controller's abort word reaching the motor-space planner while a motor
// window is stepped: it is answered by the motion sent, at once, not by the
// axis planner a window ahead of it.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "MotorSpaceRun.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_HBot.h"

namespace
{
using namespace motorspacetest;

// Runs the planner with H-bot kinematics, so a straight axis move drives several motors together
// and path and limits are checked on motor positions.
class MotorSpaceAbort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 40 and 400 carry the braking bounds below: 40 / 400 = 0.1 s, counted there as 100
        // cycles. Changing either means changing the 102 in the tests.
        Limits(60, 1000, 40, 400);
        KinematicsInstanceReplace(new Kinematics_HBot());
    }
    // The kinematics instance is global, so it is taken out again before another test runs.
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

// A probing-like move (slot 1) and a move after it (slot 2) that must never run.
std::vector<MotionCmd::Data> ProbeProgram(uint8_t expectSignal)
{
    // The second move turns off the probe's line at (30, 20), so any blending into it shows up as
    // a distance in OffProbeLine.
    const Pos a = At(0, 0), b = At(30, 20), c = At(30, 40);
    MotionCmd::Data probe = Line(a.data(), b.data(), 50);
    probe.expectSignal = expectSignal;
    return { Begin(a.data()), probe, Line(b.data(), c.data(), 50), Simple(MotionCmd::End) };
}

// Distance of motor position p from the motor-space line through the probe move.
double OffProbeLine(const Pos& p)
{
    // Projects p onto the line: t is the fraction of the way from m0 to m1, and the distance is
    // taken to the point at t. In two motors, with m0 (0, 0), m1 (4, 0) and p (2, 3), t = 8 / 16 =
    // 0.5 and the distance is 3. As t is not clamped, running past the end along the line still
    // gives 0; the slot check has to catch that.
    const Pos m0 = Motors(At(0, 0).data()), m1 = Motors(At(30, 20).data());
    double len2 = 0, t = 0;
    for (int i = 0; i < 9; ++i) len2 += (m1[i] - m0[i]) * (m1[i] - m0[i]);
    for (int i = 0; i < 9; ++i) t += (p[i] - m0[i]) * (m1[i] - m0[i]);
    t /= len2;
    double d2 = 0;
    for (int i = 0; i < 9; ++i) d2 += std::pow(m0[i] + t * (m1[i] - m0[i]) - p[i], 2);
    return std::sqrt(d2);
}

struct AbortCase
{
    const char* name;
    // A negative word asks for a braked stop, any other for a stop at once, so `brakes` must agree
    // with its sign.
    int word;
    // Copied into the probe record; 1 leads to StateSignal, 0 to StateSignalUnexpected.
    uint8_t expectSignal;
    int endState;
    bool brakes;
};

class MotorSpaceAbortWord : public MotorSpaceAbort, public ::testing::WithParamInterface<AbortCase>
{
};

TEST_P(MotorSpaceAbortWord, IsAnsweredByTheMotionSentNotAtTheWindowsEnd)
{
    const AbortCase& c = GetParam();
    V2Run run;
    run.ring.program = ProbeProgram(c.expectSignal);
    // Stops mid-move; the two asserts below prove a window is still being stepped, without which
    // the test would show nothing.
    run.Go([&] { return run.ring.sent.size() >= 300; });
    ASSERT_EQ(run.planner.motorActive, 1) << "the word must come while a window is stepped";
    ASSERT_EQ(run.planner.GetState(), MotionCmd::StateInterpolate);
    const size_t before = run.Moves().size();
    run.ring.abortWord = c.word;
    int s = MotionCmd::StateInterpolate;
    size_t steps = 0;
    // The step bound turns a planner that never stops into a failure instead of a hang.
    while (Running(s) && steps < 100000)
    {
        const size_t sent = run.ring.sent.size();
        s = run.planner.SwitchState();
        ASSERT_LE(run.ring.sent.size(), sent + 1) << "braking is stepped one output cycle per step";
        ++steps;
    }
    EXPECT_EQ(s, c.endState);
    const std::vector<Pos> pts = run.Moves();
    if (c.brakes)
    {
        // Every motor stops within 40 / 400 s from its top speed: 100 cycles.
        EXPECT_LE(pts.size(), before + 102) << "the braking waited for the window's end";
        EXPECT_GT(pts.size(), before + 5) << "the motion came to rest without braking";
        ExpectMotorsWithinLimits(Motors(At(0, 0).data()), pts, c.name);
    }
    else
    {
        EXPECT_EQ(steps, 1u) << "a non-negative word stops the motion at once";
        EXPECT_EQ(pts.size(), before);
    }
    for (const Pos& p : pts) ASSERT_LT(OffProbeLine(p), 1e-9) << "left the probe move's path";
    for (const SentPoint& p : run.ring.sent) ASSERT_NE(p.slot, 2) << "the move after the signalled one ran";
    // Begin is record 0 and the probe record 1, so 2 stands just past the probe.
    EXPECT_EQ(run.ring.readIdx, 2) << "the records after the signalled one are dropped";
    // The engine keeps the word until it has handled it: nothing more moves.
    for (int n = 0; n < 20; ++n) run.planner.SwitchState();
    EXPECT_EQ(run.Moves().size(), pts.size());
    EXPECT_EQ(run.planner.GetState(), c.endState);
}

INSTANTIATE_TEST_SUITE_P(
    Planner, MotorSpaceAbortWord,
    ::testing::Values(AbortCase{ "expected_at_once", 201, 1, MotionCmd::StateSignal, false },
                      AbortCase{ "unexpected_at_once", 122, 0, MotionCmd::StateSignalUnexpected, false },
                      AbortCase{ "expected_braking", -1, 1, MotionCmd::StateSignal, true },
                      AbortCase{ "unexpected_braking", -1, 0, MotionCmd::StateSignalUnexpected, true }),
    [](const ::testing::TestParamInfo<AbortCase>& i) { return std::string(i.param.name); });

TEST_F(MotorSpaceAbort, AWordWhileAPauseIsHeldEndsTheRunWithoutMoving)
{
    // At rest there is nothing to brake, so both kinds of word must give the same result in a
    // single step.
    for (const int word : { 201, -1 })
    {
        V2Run run;
        run.ring.program = ProbeProgram(1);
        run.Go([&] { return run.ring.sent.size() >= 200; });
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
        // Counts everything sent, not just moves, so even a repeated resting point would fail.
        const size_t atRest = run.ring.sent.size();
        run.ring.abortWord = word;
        EXPECT_EQ(run.planner.SwitchState(), MotionCmd::StateSignal) << word;
        for (int n = 0; n < 20; ++n) run.planner.SwitchState();
        EXPECT_EQ(run.ring.sent.size(), atRest) << word;
        EXPECT_EQ(run.planner.GetState(), MotionCmd::StateSignal) << word;
    }
}

TEST_F(MotorSpaceAbort, ANegativeWordWhileAPauseBrakesEndsThatBrakingOnTheSignal)
{
    V2Run run;
    run.ring.program = ProbeProgram(1);
    run.Go([&] { return run.ring.sent.size() >= 300; });
    run.ring.ctrl = MotionCmd::CtrlPauseBegin;
    // One step lets the planner take up the pause while it is still moving.
    run.planner.SwitchState();
    ASSERT_EQ(run.planner.GetState(), MotionCmd::StateInterpolate) << "the pause must still be braking";
    const size_t before = run.Moves().size();
    run.ring.abortWord = -1;
    // The pause request is still set, so ending in StatePaused would mean the word was lost.
    EXPECT_EQ(run.Go(), MotionCmd::StateSignal);
    EXPECT_LE(run.Moves().size(), before + 102);
    ExpectMotorsWithinLimits(Motors(At(0, 0).data()), run.Moves(), "pause then abort");
    EXPECT_EQ(run.ring.readIdx, 2);
}
}  // namespace
