// The motor-space planner's own speed planning: the path is limited by the
// path limits only, and the look-ahead's stopping distance counts on the
// motors' deceleration along the move.
#include <gtest/gtest.h>
#include <cmath>
#include "MotorSpaceRun.h"
#include "kinematics/Kinematics_HBot.h"
#include "motion/motorplan/Interpolator_v2.h"

namespace
{
using namespace motorspacetest;

struct StopCase
{
    const char* name;
    double dx, dy;          ///< direction of the move in the XY plane
    double decX, decY;      ///< motorMaxDeceleration of X and Y (0: unset)
    double pathAcc;         ///< motionMaxAcceleration (0: unset)
    double expected;        ///< stopping distance of group 0 from 60 units/s
};

class MotorSpaceStopDistance : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(MotorSpaceStopDistance, CountsOnTheMotorsAlongTheMoveAndIsAlwaysFinite)
{
    const StopCase& c = GetParam();
    Limits(100, c.pathAcc, 100, 400);
    Settings().motorMaxDeceleration[0] = c.decX;
    Settings().motorMaxDeceleration[1] = c.decY;
    PlannerRing ring(8, &Settings());
    Interpolator_v2 planner(&ring);
    planner.axis.feedOverride = planner.axis.traverseOverride = 1.0;
    const Pos a = At(0, 0), b = At(10 * c.dx, 10 * c.dy);
    MotionCmd::Data line = Line(a.data(), b.data(), 60);
    double stop[3] = { -1, -1, -1 };
    planner.axis.CalcMinDistance(&line, stop);
    EXPECT_NEAR(stop[0], c.expected, 1e-9) << c.name;
    EXPECT_EQ(stop[1], 0.0) << c.name;
    EXPECT_EQ(stop[2], 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Planner, MotorSpaceStopDistance,
    ::testing::Values(
        // 60² / (2 × 400)
        StopCase{ "along_x", 1, 0, 400, 400, 1000, 4.5 },
        // each motor's limit weighted by its share: |(400 × 0.6, 100 × 0.8)| = 252.98
        StopCase{ "weighted_by_direction", 0.6, 0.8, 400, 100, 1000, 3600 / (2 * std::sqrt(64000.0)) },
        // |(240, 320)| = 400, above the path's 300
        StopCase{ "never_above_the_path_limit", 0.6, 0.8, 400, 400, 300, 6.0 },
        // an unset motor limit adds nothing: |(240, 0)|
        StopCase{ "unset_motor_limit", 0.6, 0.8, 400, 0, 1000, 7.5 },
        // no motor limit at all: the path limit stands in
        StopCase{ "no_motor_limits", 0.6, 0.8, 0, 0, 200, 9.0 },
        // nothing set: the group stops at once, never an infinite distance
        StopCase{ "nothing_set", 0.6, 0.8, 0, 0, 0, 0.0 }),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace
{
class MotorSpaceNoPathDeceleration : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        Limits(60, 1000, 40, 400);
        Settings().motionMaxDeceleration = 0;   // unset: no path limit
        KinematicsInstanceReplace(new Kinematics_HBot());
    }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

// Without a path deceleration limit a pause or soft stop still decelerates:
// the motors brake on their own limits, at every moment of the run (also
// right at the start, before the motor window holds anything).
TEST_P(MotorSpaceNoPathDeceleration, APauseOrStopStillBrakesWithinTheMotorsLimits)
{
    const int word = GetParam();
    for (size_t at : { size_t(1), size_t(3), size_t(150), size_t(400) })
    {
        V2Run run;
        run.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
        run.Go([&] { return run.ring.sent.size() >= at; });
        run.ring.ctrl = word;
        const int s = run.Go();
        EXPECT_EQ(s, word == MotionCmd::CtrlPauseBegin ? MotionCmd::StatePaused : MotionCmd::StateStopSoft) << at;
        ExpectMotorsWithinLimits(Motors(At(0, 0).data()), run.Moves(), "braking");
    }
}

INSTANTIATE_TEST_SUITE_P(Planner, MotorSpaceNoPathDeceleration,
                         ::testing::Values(int(MotionCmd::CtrlPauseBegin), int(MotionCmd::CtrlStopSoftBegin)));
}  // namespace
