// The motor-space planner (MotionInterpKin) on the engine thread with the real
// interpreter and the recording controller: probing moves and homing searches
// against the default travel limits of X (-20 and 200, the switches 2 mm
// beyond them), the messages they end with, and the next MDI move; each as
// the built-in planner does it.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>
#include "EngineTestMachine.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MotionInterpKin.h"
#include "command/settings/SettingsHandOut.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_HBot.h"

namespace {

using M = EngineTestMachine;

// Before, with the motor-space planner: the motor window cut a homing search
// at the soft limit, where its switch can never be, with "Machine limit
// reached."; a probe that tripped before the limit its move was cut at ran on
// to that limit and said "Probe was expected to trip."; and a limit stop said
// only "Machine limit reached.".
TEST(MotionEngineMotorSpaceLimits, ProbesEndAtTheLimitsWithTheirMessageAndTheNextMdiMoveEndsAtItsTarget)
{
    struct Case
    {
        const char* name;
        const char* text;
        double tripAt;       // the switch or probe trips once X is at or below this; 0: never
        uint32_t tripCode;   // what the controller reports when it does
        const char* alert;   // the alert begins with this; null: none
        double lowest;       // the lowest X reached
    };
    const Case cases[] = {
        { "homing, no switch", "G91 G94 F6000\nG38.1 X-10\nG90 G53 G0 X0\n", 0, 0, "Home switch X- not found", -224 },
        // The switch lies beyond the soft limit: the search passes it.
        { "homing, switch", "G91 G94 F6000\nG38.1 X-10\nG90 G53 G0 X0\n", -202, 122, nullptr, -202 },
        { "probe, untripped", "G90 G94 F6000\nG38.2 X-1000\n", 0, 0, "Probe was expected to trip.", -20 },
        { "probe, trips", "G90 G94 F6000\nG38.2 X-1000\n", -10, 201, nullptr, -10 },
        { "rapid", "G90 G0 X-1000\n", 0, 0, "Machine limit reached. Axis X, negative limit.", -20 },
    };
    MotionInterpKin motorSpace;
    for (const bool v2 : { false, true })
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        SCOPED_TRACE(v2 ? "motor-space planner" : "built-in planner");
        M m;
        if (v2) eng_RegisterInterpolator(&motorSpace);
        m.OpenRecorder();
        std::atomic<double> lowest { 0.0 };
        std::atomic<bool> tripped { false };
        m.SetHook([&lowest, &tripped, k](int64_t) {
            const double x = ControllerStateInstance->Snapshot().machinePos[0];
            if (x < lowest.load()) lowest = x;
            if (k.tripAt < 0 && x <= k.tripAt && ! tripped.exchange(true)) eng_SetCtrlAbort((int) k.tripCode);
        });
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->RunCode(k.text, M::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(1));
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
        m.SetHook(nullptr);

        const std::vector<std::string> alerts = m.Alerts();
        EXPECT_TRUE(M::AlertsBeginWith(alerts, k.alert));
        // A trip stops the motion within the cycles the signal takes.
        EXPECT_LE(lowest.load(), k.lowest + 1e-6);
        EXPECT_GE(lowest.load(), k.lowest - (k.tripAt < 0 ? 1.0 : 1e-6));

        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->RunCode("G90 G0 X5", M::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(2));
        EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 5.0, 1e-6);
        EXPECT_EQ(m.Alerts().size(), alerts.size());
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
        if (v2) eng_RegisterInterpolator(nullptr);
    }
}

// Behind a kinematics the motors are not the axes: a limit that the motor
// window stops at is the motor's (the "Motor X" row of the motor limits), named
// with the line of the move. Before: "Machine limit reached." alone.
TEST(MotionEngineMotorSpaceLimits, AMotorLimitIsNamedAsTheMotorsWithTheProgramLine)
{
    SavedSettings saved;
    MotionInterpKin planner;
    M m;
    // Motor X of the H-bot moves by X + Y: X20 Y10 would take it to 30.
    SettingsDataInstance.motorLimitPos[0] = 25.0;
    SettingsHandOut::HandOut();
    KinematicsInstanceReplace(new Kinematics_HBot());
    eng_RegisterInterpolator(&planner);
    m.OpenRecorder();
    m.Load("G21 G90\nG1 X20 Y10 F3000\nM2\n");
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_EQ(m.Alerts(), std::vector<std::string> { "Machine limit reached. Motor X, positive limit. Program line 2." });
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    eng_RegisterInterpolator(nullptr);
}

} // namespace
