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

namespace
{
using namespace motorspacetest;

// Motor A (X + Y) of the H-bot has both limits: -20 and kLimitA. The axis
// planner holds no limit of its own for these moves (axis X stays within
// the limits on its own and Y has none), so what stops them is the motor
// window's: for a plain move and for a probe the soft limit (the probe then
// ends as one that did not trip), for a homing search (which looks for a
// switch beyond the soft limit) the span of motor A plus the switch
// hysteresis on either side, whatever the limits ignored. Before, the probe
// ended in "Machine limit reached." and the search stopped on the soft limit.
TEST_F(MotorSpaceLimit, ProbesStopAtTheMotorLimitsAndAHomingSearchAtItsSpanAndTheNextMoveEndsAtItsTarget)
{
    struct Case
    {
        const char* name;
        Pos end;
        int probeKind;   // 0: a plain move; 1: a homing search (G38.1); 2: a probe (G38.2)
        int ignoreLimits;
        int state;
        double motorA;   // where motor A comes to rest
        int side;
    };
    const double span = kLimitA + 20.0 + 2 * 2.0;
    const Case cases[] = {
        { "line", At(20, 10), 0, 0, MotionCmd::StateErrorMachineLimit, kLimitA, 1 },
        { "probe", At(20, 10), 2, 0, MotionCmd::StateErrorProbe, kLimitA, 1 },
        { "homing", At(0, 100), 1, 0, MotionCmd::StateErrorProbe, span, 0 },
        { "homing_limits_ignored", At(0, 100), 1, 3, MotionCmd::StateErrorProbe, span, 0 },
        { "homing_backwards", At(0, -100), 1, 0, MotionCmd::StateErrorProbe, -span, 0 },
    };
    for (const Case& c : cases)
    {
        Settings().motorLimitNegAct[0] = 1;
        Settings().motorLimitNeg[0] = -20.0;
        Settings().homeSwitchHysteresis = 2.0;
        Settings().ignoreLimits = c.ignoreLimits;
        V2Run run;
        MotionCmd::Data move = Line(At(0, 0).data(), c.end.data(), 50, MotionCmd::MoveLine, 6);
        if (c.probeKind != 0)
        {
            // As the interpreter writes a probing move.
            move.expectSignal = 1;
            move.move.stopAtEnd = 1;
            move.move.limitCheck = 3;
            move.move.controllerFlags = c.probeKind;
        }
        run.ring.program = { Begin(At(0, 0).data()), move, Simple(MotionCmd::End) };
        ASSERT_EQ(run.Go(), c.state) << c.name;
        const std::vector<Pos> pts = run.Moves();
        ASSERT_FALSE(pts.empty()) << c.name;
        for (const Pos& p : pts) ASSERT_LE(std::fabs(p[0]), std::fabs(c.motorA) + 1e-9) << c.name;
        EXPECT_NEAR(pts.back()[0], c.motorA, 1e-9) << c.name;
        const Interpolator_v2::LimitStop stop = run.planner.GetLimitStop();
        EXPECT_TRUE(stop.motor) << c.name;
        EXPECT_EQ(stop.axis, 0) << c.name;
        EXPECT_EQ(stop.side, c.side) << c.name;
        EXPECT_EQ(stop.line, 6) << c.name;

        // The engine finishes the run, and the next move starts where the
        // motors stand (beyond the soft limit after a search) and ends at its
        // target inside the limits.
        run.planner.SetState(MotionCmd::StateFinish);
        run.planner.SetState(MotionCmd::StateIdle);
        const Pos from = At((pts.back()[0] + pts.back()[1]) / 2, (pts.back()[0] - pts.back()[1]) / 2);
        run.ring = PlannerRing(64, &Settings());
        PlannerRing::Current() = &run.ring;
        run.ring.program = Lines({ from, At(5, 5) }, 50);
        ASSERT_EQ(run.Go(), MotionCmd::StateFinish) << c.name;
        ASSERT_FALSE(run.Moves().empty()) << c.name;
        EXPECT_NEAR(run.Moves().back()[0], 10.0, 1e-9) << c.name;
        EXPECT_NEAR(run.Moves().back()[1], 0.0, 1e-9) << c.name;
    }
}

// The motors head for the limit the window ends the probe at (or for the
// rest where the axis planner has already ended at its own limit): a probe
// that trips on the way ends the run on its signal where the motion stands,
// not at the limit with "Probe was expected to trip.".
TEST_F(MotorSpaceLimit, AProbeThatTripsOnTheWayToALimitEndsOnItsSignal)
{
    const struct
    {
        const char* name;
        bool axisLimit;   // the axis planner cuts the probe first (axis X at 15: motor A at 22.5)
        double tripAt;    // motor A, a little before the motors come to rest
    } cases[] = { { "motor limit", false, 24.0 }, { "axis limit", true, 21.5 } };
    for (const auto& c : cases)
    {
        Settings().motionLimitPosAct[0] = c.axisLimit ? 1 : 0;
        Settings().motionLimitPos[0] = 15.0;
        V2Run run;
        MotionCmd::Data probe = Line(At(0, 0).data(), At(20, 10).data(), 50, MotionCmd::MoveLine, 6);
        probe.expectSignal = 1;
        probe.move.stopAtEnd = 1;
        probe.move.limitCheck = 3;
        probe.move.controllerFlags = 2;
        run.ring.program = { Begin(At(0, 0).data()), probe, Simple(MotionCmd::End) };
        // The window is planned to its end before the motors get there.
        ASSERT_EQ(run.Go([&] { return ! run.Moves().empty() && run.Moves().back()[0] > c.tripAt; }), MotionCmd::StateInterpolate)
            << c.name;
        run.ring.abortWord = 201;
        const size_t sent = run.Moves().size();
        EXPECT_EQ(run.Go(), MotionCmd::StateSignal) << c.name;
        EXPECT_EQ(run.Moves().size(), sent) << c.name << ": the motion stops where the controller stopped";
        EXPECT_LT(run.Moves().back()[0], c.tripAt + 0.1) << c.name;
    }
}

// A limit the axis planner cuts a move at (here axis Y's, which no motor
// reaches first) is named as that axis's, with the line of the move.
TEST_F(MotorSpaceLimit, AnAxisLimitTheAxisPlannerCutsAtIsNamedAsTheAxis)
{
    Settings().motionLimitNegAct[1] = 1;
    Settings().motionLimitNeg[1] = -5.0;
    V2Run run;
    run.ring.program = { Begin(At(0, 0).data()), Line(At(0, 0).data(), At(0, -20).data(), 50, MotionCmd::MoveLine, 3),
                         Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateErrorMachineLimit);
    const Pos last = run.Moves().back();
    EXPECT_NEAR((last[0] - last[1]) / 2, -5.0, 1e-9);
    const Interpolator_v2::LimitStop stop = run.planner.GetLimitStop();
    EXPECT_FALSE(stop.motor);
    EXPECT_EQ(stop.axis, 1);
    EXPECT_EQ(stop.side, -1);
    EXPECT_EQ(stop.line, 3);
}
}  // namespace
