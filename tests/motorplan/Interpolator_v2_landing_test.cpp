// The last cycles of a move under per-motor limits that differ: every cycle,
// the one that comes to rest too, stays within each motor's acceleration and
// deceleration.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "MotorSpaceRun.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Trivial.h"
#include "motion/motorplan/Interpolator_v2.h"

namespace
{
using namespace motorspacetest;

// One move from the origin, run once per motor limit setup of the fixture; `to` doubles as the
// expected end point.
struct LandingCase
{
    const char* name;
    Pos to;
    double feed;   ///< units/s
    /// An output record half-way: its point holds the motors for a cycle.
    bool outputHalfWay = false;
};

class MotorSpaceLanding : public ::testing::TestWithParam<LandingCase>
{
protected:
    void SetUp() override
    {
        // Limits sets the same values for the motors first, so the order matters: the lines after
        // it then lower motor 0 alone, leaving motor 1 quicker.
        Limits(100, 1000, 40, 300);
        PlannerSettings& s = Settings();
        s.motorMaxSpeed[0] = 20;
        s.motorMaxAcceleration[0] = s.motorMaxDeceleration[0] = 100;
        KinematicsInstanceReplace(new Kinematics_Trivial());
    }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

TEST_P(MotorSpaceLanding, EveryCycleToRestIsWithinEachMotorsLimits)
{
    const LandingCase& c = GetParam();
    V2Run run;
    const Pos from = At(0, 0);
    if (c.outputHalfWay)
    {
        // Both lines share this midpoint, so the path stays continuous across the output. For a
        // target of (60, 80) it is (30, 40).
        Pos half(9);
        for (int i = 0; i < 9; ++i) half[i] = c.to[i] / 2;
        run.ring.program = { Begin(from.data()), Line(from.data(), half.data(), c.feed), Simple(MotionCmd::Output),
                             Line(half.data(), c.to.data(), c.feed), Simple(MotionCmd::End) };
    }
    else
        run.ring.program = Lines({ from, c.to }, c.feed);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    // The start point is put in front so that the first cycle, from standstill, is checked as
    // well.
    std::vector<Pos> pts{ from };
    for (const Pos& p : run.Moves()) pts.push_back(p);
    // Guards against a run too short for the cycle check to mean anything.
    ASSERT_GT(pts.size(), 100u);
    // Compared exactly, without a tolerance: the last point must be the target itself.
    EXPECT_EQ(pts.back(), c.to);
    // After the last point the motors stand: a rest cycle closes the run.
    pts.push_back(pts.back());
    const PlannerSettings& s = Settings();
    // The targets lie in the XY plane, so motors 0 and 1 are the ones that move.
    for (int i = 0; i < 2; ++i)
    {
        double before = 0;
        for (size_t k = 1; k < pts.size(); ++k)
        {
            const double v = (pts[k][i] - pts[k - 1][i]) / kCycle;
            // Growing speed in either direction counts as acceleration and shrinking speed as
            // deceleration, so from -20 to -15 the change is -5 and the deceleration limit
            // applies.
            const double change = std::fabs(v) - std::fabs(before);
            const double limit = change > 0 ? s.motorMaxAcceleration[i] : s.motorMaxDeceleration[i];
            ASSERT_LE(std::fabs(v - before) / kCycle, limit * (1 + 1e-6) + 1e-6)
                << c.name << " motor " << i << " cycle " << k << " of " << pts.size() << ": " << before << " -> " << v;
            before = v;
        }
    }
}

// At 50 units/s the diagonal asks 30 of motor 0, above its limit of 20. The short move never gets
// that far: 3 units at 100 units/s² peak near 17.3.
INSTANTIATE_TEST_SUITE_P(Planner, MotorSpaceLanding,
                         ::testing::Values(LandingCase{ "diagonal", At(60, 80), 50 },
                                           LandingCase{ "other_way", At(-60, 80), 50 },
                                           LandingCase{ "slow_motor_alone", At(30, 0), 50 },
                                           LandingCase{ "short", At(3, 4), 50 },
                                           LandingCase{ "through_an_output", At(60, 80), 50, true }),
                         [](const ::testing::TestParamInfo<LandingCase>& i) { return std::string(i.param.name); });
}  // namespace
