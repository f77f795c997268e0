// A motor travel limit met by the motor-space planner: the run comes to rest
// on the limit, reports it, and stays ended once the engine has finished it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>
#include "MotorSpaceRun.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_HBot.h"

namespace
{
using namespace motorspacetest;

// Motor A of an H-bot is X + Y; its positive limit is set to this.
constexpr double kLimitA = 25.0;

class MotorSpaceLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Limits(60, 1000, 40, 400);
        Settings().motorLimitPosAct[0] = 1;
        Settings().motorLimitPos[0] = kLimitA;
        KinematicsInstanceReplace(new Kinematics_HBot());
    }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

struct LimitCase
{
    const char* name;
    Pos start;
    /// Arcs about the origin in XY: the sweep (0 for a line to `lineEnd`) and
    /// the rise along Z.
    double sweep;
    double rise;
    Pos lineEnd;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

std::vector<MotionCmd::Data> Program(const LimitCase& c, Pos& end)
{
    std::vector<MotionCmd::Data> r{ Begin(c.start.data()) };
    end = c.sweep != 0.0 ? Pos(9, 0.0) : c.lineEnd;
    if (c.sweep != 0.0)
    {
        const double centre[3] = { 0, 0, 0 };
        r.push_back(Arc(c.start.data(), 0, centre, c.sweep, c.rise, 50, end.data()));
    }
    else
        r.push_back(Line(c.start.data(), end.data(), 50));
    r.push_back(Simple(MotionCmd::End));
    return r;
}

Pos Polar(double r, double degrees)
{
    return At(r * std::cos(degrees * M_PI / 180), r * std::sin(degrees * M_PI / 180));
}

class MotorSpaceLimitShapes : public MotorSpaceLimit, public ::testing::WithParamInterface<LimitCase>
{
};

// On the arcs of radius 20 motor A reaches 28.3 at 45 degrees and meets its
// limit near 17 degrees: from 15 degrees within the first motor window, from
// -90 degrees after many windows in motion.
TEST_P(MotorSpaceLimitShapes, EndsAtRestOnTheLimitAndStaysEndedOnceTheEngineFinishesTheRun)
{
    const LimitCase& c = GetParam();
    V2Run run;
    Pos end;
    run.ring.program = Program(c, end);
    ASSERT_EQ(run.Go(), MotionCmd::StateErrorMachineLimit) << c.name;
    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), 10u) << c.name;
    for (const Pos& p : pts) ASSERT_LE(p[0], kLimitA + 1e-9) << c.name;
    EXPECT_NEAR(pts.back()[0], kLimitA, 1e-9) << c.name;
    ExpectMotorsWithinLimits(Motors(c.start.data()), pts, c.name);
    if (c.sweep != 0.0)
    {
        // Still on the arc where it stopped (motors back to axes: X = (A + B) / 2, Y = (A - B) / 2).
        const double x = (pts.back()[0] + pts.back()[1]) / 2, y = (pts.back()[0] - pts.back()[1]) / 2;
        EXPECT_NEAR(std::hypot(x, y), 20.0, 1e-3) << c.name;
    }

    // The engine answers the error by finishing the run and goes on stepping
    // until it sees the finish: the limit must not be reported again.
    const size_t sent = run.ring.sent.size();
    run.planner.SetState(MotionCmd::StateFinish);
    for (int n = 0; n < 20; ++n) ASSERT_EQ(run.planner.SwitchState(), MotionCmd::StateFinish) << c.name << " step " << n;
    EXPECT_EQ(run.ring.sent.size(), sent) << c.name;

    // And a program within the limits runs on the same planner afterwards.
    run.planner.SetState(MotionCmd::StateIdle);
    run.ring = PlannerRing(64);
    PlannerRing::Current() = &run.ring;
    run.ring.program = Lines({ At(0, 0), At(5, 5) }, 50);
    EXPECT_EQ(run.Go(), MotionCmd::StateFinish) << c.name;
    ASSERT_FALSE(run.Moves().empty()) << c.name;
    EXPECT_NEAR(run.Moves().back()[0], 10.0, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Planner, MotorSpaceLimitShapes,
    ::testing::Values(LimitCase{ "line", At(0, 0), 0.0, 0.0, At(20, 10) },
                      LimitCase{ "arc_near", Polar(20, 15), M_PI / 2, 0.0, {} },
                      LimitCase{ "arc_far", Polar(20, -90), M_PI, 0.0, {} },
                      LimitCase{ "helix_near", Polar(20, 15), M_PI / 2, 4.0, {} },
                      LimitCase{ "helix_far", Polar(20, -90), M_PI, 6.0, {} }),
    [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

}  // namespace
