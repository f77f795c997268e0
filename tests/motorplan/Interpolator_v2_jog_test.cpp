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

struct JogStopCase
{
    const char* name;
    int request;     ///< the control word asked for while the jog runs
    int confirmed;   ///< the word once the planner took it
    int finalState;  ///< where the planner stands then (the engine ends a jog's own run there)
};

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
    Limits(0, 0, 1000, 0);
    PlannerSettings& s = Settings();
    s.motorMaxAcceleration[0] = 400;
    s.motorMaxDeceleration[0] = 100;
    for (int i = 0; i < 9; ++i)
        s.motionLimitNegAct[i] = s.motionLimitPosAct[i] = s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
    V2Run run;
    const double origin[9] = {};
    run.ring.jogBits = 1 << 1;   // X+, the key held throughout
    run.ring.jogSpeed = 20;
    run.ring.program = { Begin(origin), Simple(MotionCmd::Jog), Simple(MotionCmd::End) };
    run.ring.Feed();
    for (int n = 0; n < 500; ++n) run.planner.SwitchState();
    const std::vector<SentPoint>& p = run.ring.sent;
    ASSERT_GT(p.size(), 100u);
    const size_t from = p.size();
    const double at = p.back().pos[0];
    ASSERT_NEAR((p[from - 1].pos[0] - p[from - 2].pos[0]) / kCycle, 20.0, 1e-6) << "not at the jog speed";
    run.ring.ctrl = c.request;
    EXPECT_EQ(run.Go(), c.finalState) << c.name;
    EXPECT_EQ(run.ring.ctrl, c.confirmed) << c.name;
    // 20/s braked at 100/s² comes to rest 2 further on, after 0.2 s.
    EXPECT_NEAR(p.back().pos[0] - at, 2.0, 0.03) << c.name;
    EXPECT_NEAR(p.size() - from, 200.0, 5.0) << c.name;
    double worst = 0;
    for (size_t k = from; k < p.size(); ++k)
    {
        const double v0 = (p[k - 1].pos[0] - p[k - 2].pos[0]) / kCycle, v1 = (p[k].pos[0] - p[k - 1].pos[0]) / kCycle;
        worst = std::max(worst, std::fabs(v1 - v0) / kCycle);
    }
    EXPECT_LE(worst, 100 * (1 + 1e-6)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    MotorSpace, MotorSpaceJogStop,
    ::testing::Values(JogStopCase{ "pause", MotionCmd::CtrlPauseBegin, MotionCmd::CtrlPause, MotionCmd::StatePaused },
                      JogStopCase{ "soft_stop", MotionCmd::CtrlStopSoftBegin, MotionCmd::CtrlStopSoft,
                                   MotionCmd::StateStopSoft }),
    [](const ::testing::TestParamInfo<JogStopCase>& i) { return std::string(i.param.name); });
}
