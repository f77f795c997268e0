// Jogging through the motor-space planner: a pause or a soft stop asked for
// during a jog.
#include <gtest/gtest.h>
#include <cmath>
#include "MotorSpaceRun.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Trivial.h"

namespace
{
using namespace motorspacetest;

class MotorSpaceJogStop : public ::testing::TestWithParam<JogStopCase>
{
protected:
    void SetUp() override { KinematicsInstanceReplace(new Kinematics_Trivial()); }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

// Before, the request braked "along the window's points", which a jog plans
// with no path speed: the motors were taken from the jog speed to rest in
// one cycle. The jog now brakes at its deceleration, as on a release.
TEST_P(MotorSpaceJogStop, BrakesAtTheJogDecelerationThenTakesTheRequestAtRest)
{
    const JogStopCase& c = GetParam();
    V2Run run;
    SetUpJogStop(run.ring);
    for (int n = 0; n < 500; ++n) run.planner.SwitchState();
    const std::vector<SentPoint>& p = run.ring.sent;
    ASSERT_GT(p.size(), 100u);
    const size_t from = p.size();
    ASSERT_NEAR((p[from - 1].pos[0] - p[from - 2].pos[0]) / kCycle, 20.0, 1e-6) << "not at the jog speed";
    run.ring.ctrl = c.request;
    EXPECT_EQ(run.Go(), c.finalState) << c.name;
    EXPECT_EQ(run.ring.ctrl, c.confirmed) << c.name;
    ExpectBrakedLikeARelease(p, from, c.name);
}

INSTANTIATE_TEST_SUITE_P(MotorSpace, MotorSpaceJogStop, ::testing::ValuesIn(JogStopCases()),
                         [](const ::testing::TestParamInfo<JogStopCase>& i) { return std::string(i.param.name); });
}
