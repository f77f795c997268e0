// The maximum-speed point-to-point mode: every axis moves on its own within
// its own speed and rates, targets are passed by turning early, and the last
// one known is reached exactly and at rest.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
/// X may go 40 at 100, Y 20 at 50, Z 30 at 400; the path limits are unset.
void AxisLimits()
{
    Limits(0, 0, 0, 0);
    PlannerSettings& s = Settings();
    const double speed[3] = { 40, 20, 30 }, rate[3] = { 100, 50, 400 };
    for (int i = 0; i < 3; ++i)
    {
        s.motorMaxSpeed[i] = speed[i];
        s.motorMaxAcceleration[i] = s.motorMaxDeceleration[i] = rate[i];
    }
}

/// Per axis: the largest speed and speed change per cycle seen in the points.
void ExpectEachAxisWithinItsLimits(const double start[9], const std::vector<SentPoint>& pts)
{
    const PlannerSettings& s = Settings();
    const double dt = s.cycleTime;
    for (int i = 0; i < 3; ++i)
    {
        double prev = start[i], vPrev = 0, worstV = 0, worstA = 0;
        for (const SentPoint& p : pts)
        {
            const double v = (p.pos[i] - prev) / dt;
            worstV = std::max(worstV, std::fabs(v));
            worstA = std::max(worstA, std::fabs(v - vPrev) / dt);
            prev = p.pos[i];
            vPrev = v;
        }
        EXPECT_LE(worstV, s.motorMaxSpeed[i] * (1 + 1e-9)) << "axis " << i;
        // The last cycle lands on the end point: one cycle's rounding allowed.
        EXPECT_LE(worstA, s.motorMaxAcceleration[i] * 1.5 + 1e-6) << "axis " << i;
    }
}

TEST(MaxSpeedMode, ASingleLineFromRestEndsAtRestExactlyOnItsEndPoint)
{
    AxisLimits();
    const double o[9] = {}, e[9] = { 30, 10, -5 };
    PlannerRun run;
    run.planner.maxSpeedMode = true;
    run.ring.program = { Begin(o), Line(o, e, 1000), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(e, e + 9));
    ExpectEachAxisWithinItsLimits(o, pts);
    // X, the longest, runs at its own top speed for a while: no axis waits
    // for the others as on the programmed path.
    double topX = 0;
    for (size_t k = 1; k < pts.size(); ++k) topX = std::max(topX, (pts[k].pos[0] - pts[k - 1].pos[0]) / 0.001);
    EXPECT_NEAR(topX, 40.0, 1e-6);
    EXPECT_EQ(run.ring.sent.back().type, MotionCmd::End);
}

// Targets inside a chain are turned at before they are reached; the chain
// ends exactly on its last point, and each axis stays within its limits.
TEST(MaxSpeedMode, AChainTurnsEarlyAndEndsOnItsLastPoint)
{
    AxisLimits();
    const double o[9] = {}, a[9] = { 20 }, b[9] = { 20, 15 }, c[9] = { 0, 15 };
    PlannerRun run;
    run.planner.maxSpeedMode = true;
    run.ring.program = { Begin(o), Line(o, a, 1000), Line(a, b, 1000), Line(b, c, 1000), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(c, c + 9));
    ExpectEachAxisWithinItsLimits(o, pts);
    double nearestB = 1e9;
    for (const SentPoint& p : pts) nearestB = std::min(nearestB, std::hypot(p.pos[0] - b[0], p.pos[1] - b[1]));
    EXPECT_GT(nearestB, 0.01);   // the corner at b was cut, not stopped at
    EXPECT_LT(nearestB, 15.0);
}

// A pause brakes every axis within its rate and rests in Paused; the resumed
// run approaches the same end point and ends on it.
TEST(MaxSpeedMode, APauseBrakesEveryAxisAndTheResumeEndsOnTheEndPoint)
{
    AxisLimits();
    const double o[9] = {}, e[9] = { 60, 20 };
    PlannerRun run;
    run.planner.maxSpeedMode = true;
    run.ring.program = { Begin(o), Line(o, e, 1000), Simple(MotionCmd::End) };
    run.ring.Feed();
    while (run.planner.SwitchState() <= MotionCmd::StateInterpolate && run.ring.sent.size() < 500)
        ;
    const double requestedAt = run.Moves().back().pos[0];
    run.ring.ctrl = MotionCmd::CtrlPauseBegin;
    ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
    const std::vector<SentPoint> paused = run.Moves();
    // At rest after braking from X's top speed 40 at 100: 8 further on.
    EXPECT_LE(std::fabs(paused.back().pos[0] - paused[paused.size() - 2].pos[0]), 100 * 1e-6);
    EXPECT_NEAR(paused.back().pos[0] - requestedAt, 8.0, 0.1);
    run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9), std::vector<double>(e, e + 9));
    ExpectEachAxisWithinItsLimits(o, pts);
}
}
