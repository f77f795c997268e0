// Straight moves through the planner alone: profiles, look-ahead across
// joints, corners, rotary-only moves, all judged from the points it sends.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
struct Vec9
{
    double v[9] = {};
    Vec9() = default;
    Vec9(double x, double y, double z, double a = 0) { v[0] = x; v[1] = y; v[2] = z; v[3] = a; }
};

struct LineCase
{
    const char* name;
    std::vector<Vec9> path;   ///< start point, then each move's end
    double feed;
    double pathAcc;           ///< path and axis acceleration
    double axisSpeed;
    double expectedTime;      ///< closed-form motion time
    double peakSpeed;         ///< largest path speed the profile reaches (XYZ)
};

class LineProfiles : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LineProfiles, PointsFollowTheProfileAndLandOnEveryEndPoint)
{
    const LineCase& c = GetParam();
    Limits(0.0, c.pathAcc, c.axisSpeed, c.pathAcc);
    PlannerRun run;
    run.ring.program.push_back(Begin(c.path[0].v));
    std::vector<std::vector<double>> ends;
    for (size_t i = 1; i < c.path.size(); ++i)
    {
        run.ring.program.push_back(Line(c.path[i - 1].v, c.path[i].v, c.feed, MotionCmd::MoveLine, int(i)));
        ends.emplace_back(c.path[i].v, c.path[i].v + 9);
    }
    run.ring.program.push_back(Simple(MotionCmd::End));

    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());
    ExpectWithinLimits(c.path[0].v, pts, { c.peakSpeed, c.axisSpeed, c.pathAcc });
    ExpectLandsOn(pts, ends);
    // One point per cycle: the motion takes as many cycles as the profile's
    // time, give or take the partial cycle at each stop.
    const double t = double(pts.size()) * Settings().cycleTime;
    EXPECT_NEAR(t, c.expectedTime, 0.0031) << c.name;
    // The last records sent are the final move's end and then End.
    EXPECT_EQ(run.ring.sent.back().type, MotionCmd::End);
}

const double diag = 10.0 / std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Planner, LineProfiles,
    ::testing::Values(
        // 10 units at 10/s with 100/s^2: 0.1 s up, 0.9 s cruise, 0.1 s down.
        LineCase{ "trapezoid", { Vec9(0, 0, 0), Vec9(10, 0, 0) }, 10, 100, 1000, 1.1, 10 },
        // 0.5 units cannot reach 10/s: peak sqrt(50) in the middle.
        LineCase{ "triangle", { Vec9(0, 0, 0), Vec9(0.5, 0, 0) }, 10, 100, 1000, ProfileTime(0.5, 10, 100),
                  std::sqrt(50.0) },
        // Shorter than the distance to accelerate (0.5): a short triangle.
        LineCase{ "shorter than acceleration", { Vec9(0, 0, 0), Vec9(0, 0.02, 0) }, 10, 100, 1000,
                  ProfileTime(0.02, 10, 100), std::sqrt(2.0) },
        // Per-axis speed 10 on X and Y caps a 45 degree move at 10 / cos 45.
        LineCase{ "diagonal axis limit", { Vec9(0, 0, 0), Vec9(20, 20, 0) }, 100, 1000, 10,
                  ProfileTime(20 * std::sqrt(2.0), 10 * std::sqrt(2.0), 1000), 10 * std::sqrt(2.0) },
        // Collinear joints do not slow down: one profile over the whole chain.
        LineCase{ "collinear chain",
                  { Vec9(0, 0, 0), Vec9(1, 0, 0), Vec9(2, 0, 0), Vec9(3, 0, 0), Vec9(4, 0, 0), Vec9(5, 0, 0),
                    Vec9(6, 0, 0), Vec9(7, 0, 0), Vec9(8, 0, 0), Vec9(9, 0, 0), Vec9(10, 0, 0) },
                  10, 100, 1000, 1.1, 10 },
        // A right angle above the join angle: rest at the corner.
        LineCase{ "right angle stops", { Vec9(0, 0, 0), Vec9(5, 0, 0), Vec9(5, 5, 0) }, 10, 100, 1000,
                  2 * ProfileTime(5, 10, 100), 10 },
        // A rotary axis alone moves at its own axis limits.
        LineCase{ "rotary only", { Vec9(0, 0, 0, 0), Vec9(0, 0, 0, 90) }, 1000, 400, 40, ProfileTime(90, 40, 400),
                  0 }),
    [](const ::testing::TestParamInfo<LineCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n) if (ch == ' ') ch = '_';
        return n;
    });

TEST(PlannerLookAhead, ChainOfShortLinesReachesFullSpeed)
{
    // 200 lines of 0.1: the look-ahead must see far enough to cruise at F.
    Limits(0.0, 100, 1000, 100);
    PlannerRun run(128);
    double a[9] = {}, b[9] = {};
    run.ring.program.push_back(Begin(a));
    for (int i = 0; i < 200; ++i)
    {
        b[0] = a[0] + 0.1;
        run.ring.program.push_back(Line(a, b, 10, MotionCmd::MoveLine, i));
        a[0] = b[0];
    }
    run.ring.program.push_back(Simple(MotionCmd::End));
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_NEAR(double(pts.size()) * 0.001, 2.1, 0.003);
    EXPECT_DOUBLE_EQ(pts.back().pos[0], a[0]);
    double zero[9] = {};
    ExpectWithinLimits(zero, pts, { 10, 1000, 100 });
}

TEST(PlannerLookAhead, ReadAheadBoundsTheWindow)
{
    // With readAhead 10 the planner never analyses more than nine records
    // past the window's start; the run still ends exactly and within limits.
    Limits(0.0, 100, 1000, 100);
    Settings().readAhead = 10;
    PlannerRun run(64);
    double a[9] = {}, b[9] = {};
    run.ring.program.push_back(Begin(a));
    for (int i = 0; i < 100; ++i)
    {
        b[0] = a[0] + 0.05;
        run.ring.program.push_back(Line(a, b, 10, MotionCmd::MoveLine, i));
        a[0] = b[0];
    }
    run.ring.program.push_back(Simple(MotionCmd::End));
    run.ring.Feed();
    int maxAhead = 0;
    for (long n = 0; n < 100000; ++n)
    {
        const int s = run.planner.SwitchState();
        run.ring.Feed();
        const int ahead = (run.planner.analyzeRef.slot - run.planner.planStart.slot + 64) % 64;
        if (s == MotionCmd::StateRead) maxAhead = std::max(maxAhead, ahead);
        if (s == MotionCmd::StateFinish) break;
    }
    EXPECT_EQ(run.planner.state.load(), MotionCmd::StateFinish);
    EXPECT_LE(maxAhead, 9);
    const std::vector<SentPoint> pts = run.Moves();
    EXPECT_DOUBLE_EQ(pts.back().pos[0], a[0]);
    double zero[9] = {};
    ExpectWithinLimits(zero, pts, { 10, 1000, 100 });
    Settings().readAhead = 500;
}
}
