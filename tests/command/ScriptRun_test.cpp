// The script-running commands on the real engine with the recording
// controller: which text runs, what is left in the profile, and what a
// refused or impossible run does.
#include "ProfileCommandTest.h"
#include "command/dispatch/Command.h"
#include "command/settings/SettingsHandOut.h"
#include "command/pipe/PipeParameters.h"
#include "command/scripts/HomingSetup.h"
#include "command/scripts/ScriptHandlers.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "record/MotionCtrl.h"
#include "record/RecordInstances.h"
#include <atomic>
#include <cwchar>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

class ScriptRun : public ProfileCommandTest
{
protected:
    void SetUp() override
    {
        ProfileCommandTest::SetUp();
        if (HasFatalFailure()) return;
        command->RefreshAll();
    }
    juce::File Script(const char* name) const { return m.dir.getChildFile("Profile/Scripts").getChildFile(name); }
    // Runs a command through the dispatcher and waits for the machine to rest.
    double RunAndTakeX(int id, const void* value = nullptr)
    {
        // The settings a test changed reach the interpreter, as after the
        // operator's change.
        SettingsHandOut::HandOut();
        command->ExecuteCommand(id, value, 0);
        // The run may be over before this thread ever sees it busy.
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() != 0; }, 300);
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; });
        Pump(20);
        command->RefreshAll();
        return ControllerStateInstance->Snapshot().machinePos[0];
    }
    double Global(const char* name) { return PipeParameters::Read(name); }
};

TEST_F(ScriptRun, AMissingOrEmptyScriptRunsTheDefaultAndLeavesItInTheProfile)
{
    ASSERT_TRUE(Script("_Move.To_....gcode").create().wasOk());    // empty: counts as missing
    const Command::AxisValue value { 0, 4.0 };
    EXPECT_NEAR(RunAndTakeX(882, &value), 4.0, 1e-6) << "To Value runs the group's To ... script";
    EXPECT_TRUE(Script("_Move.To_....gcode").loadFileAsString().contains("#<_coord_x_dlg>"));
    EXPECT_EQ(Global("_coord_x_en_dlg"), 1.0);
    EXPECT_EQ(Global("_coord_y_en_dlg"), 0.0);

    EXPECT_FALSE(Script("_Move.To_Zero.gcode").exists());
    EXPECT_NEAR(RunAndTakeX(880), 0.0, 1e-6);
    EXPECT_TRUE(Script("_Move.To_Zero.gcode").loadFileAsString().contains("G00 X0 Y0 Z0"));
}

TEST_F(ScriptRun, TheProfilesScriptRunsInsteadOfTheDefault)
{
    ASSERT_TRUE(Script("_Move.Axis_To_Zero.Y.gcode").create().wasOk());
    ASSERT_TRUE(Script("_Move.Axis_To_Zero.Y.gcode").replaceWithText("G0 X2.5"));
    const int y = 1;
    EXPECT_NEAR(RunAndTakeX(883, &y), 2.5, 1e-6) << "axis index 1 runs Axis To Zero/Y";
    for (int outside : { 9, -1 })
    {
        command->ExecuteCommand(883, &outside, 0);
        EXPECT_EQ(MotionEngineInstance->GetState(), 0) << outside;
    }
    EXPECT_EQ(command->ExecuteCommand(883, nullptr, 0), 1) << "handled, with nothing to run";
    EXPECT_EQ(command->ExecuteCommand(881, nullptr, 0), 1) << "the To ... entry opens its dialog";
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
}

TEST_F(ScriptRun, AToolChangeSetsTheToolNumberAndRunsItsGroupsScript)
{
    ASSERT_TRUE(Script("_Tools.Change.gcode").create().wasOk());
    ASSERT_TRUE(Script("_Tools.Change.gcode").replaceWithText("G0 X#<_toolnumber_dlg>"));
    ASSERT_TRUE(command->GetItem(276)->enabled);
    EXPECT_NEAR(RunAndTakeX(283), 7.0, 1e-6);
    EXPECT_EQ(Global("_toolnumber_dlg"), 7.0);
}

TEST_F(ScriptRun, ARefusedScriptIsReportedAndADisabledCommandRunsNothing)
{
    ASSERT_TRUE(Script("_Move.To_G28.gcode").create().wasOk());
    ASSERT_TRUE(Script("_Move.To_G28.gcode").replaceWithText("G0 X[1+"));
    RunAndTakeX(895);
    // The engine checks the whole text before it moves and says why it refused.
    ASSERT_EQ(m.Alerts().size(), 1u);
    EXPECT_EQ(m.Alerts()[0].rfind("Unexpected end of line", 0), 0u) << m.Alerts()[0];

    ASSERT_TRUE(Script("_Move.To_G30.gcode").create().wasOk());
    ASSERT_TRUE(Script("_Move.To_G30.gcode").replaceWithText("G0 X9"));
    command->GetItem(896)->enabled = false;
    command->Scripts().RunItemScript(896, &Command::MotionEngineDone);
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
    EXPECT_NE(ControllerStateInstance->Snapshot().machinePos[0], 9.0);
}

namespace
{
// Homing X towards its plus switch, at a speed that keeps the test short.
void HomeXPlus(SettingsData& s)
{
    s.homeOrder[0] = 1;
    s.homeDir[0] = 1;
    s.refLimitPosPin[0] = 1;
    s.homePos[0] = 100.0;
    s.speedHome = 6000.0;
}
}

// With the default settings (no axis has a homing order) Home has nothing to
// do; it says what to set instead of running a script that does nothing, and
// names the switch input an axis lacks before anything moves.
TEST_F(ScriptRun, HomeSaysWhatToSetAndMovesNothingUntilItCanHome)
{
    // Home shows its box; without a factory the framework installs no X error
    // handler, and the display's first harmless error would end the test.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    SavedSettings saved;
    SettingsData& s = SettingsDataInstance;
    const double x = RunAndTakeX(880);
    EXPECT_EQ(HomingSetup::MissingSetting(s).upToFirstOccurrenceOf("\n", false, false), "No axis is set to be homed.");
    RunAndTakeX(1004);
    EXPECT_TRUE(m.Alerts().empty()) << "nothing ran, so the engine has nothing to say";
    EXPECT_EQ(ControllerStateInstance->Snapshot().machinePos[0], x);

    // X and Z in the same pass: X is homed first, and has no switch.
    HomeXPlus(s);
    s.refLimitPosPin[0] = 0;
    s.homeOrder[2] = 1;
    s.homeDir[2] = 1;
    s.refLimitPosPin[2] = 3;
    const juce::String missing = HomingSetup::MissingSetting(s);
    EXPECT_TRUE(missing.startsWith("Limit switch X+ is not configured.")) << missing;
    EXPECT_TRUE(missing.contains("Limit +") && missing.contains("Motors > Limit Switches")) << missing;
    s.refLimitPosPin[0] = 1;
    s.homeDir[2] = -1;
    EXPECT_TRUE(HomingSetup::MissingSetting(s).startsWith("Limit switch Z- is not configured."));
    s.homeOrder[2] = 0;
    EXPECT_TRUE(HomingSetup::MissingSetting(s).isEmpty());

    // A script of the operator's own is not second-guessed.
    s.homeOrder[0] = 0;
    ASSERT_TRUE(Script("_Home.gcode").create().wasOk());
    ASSERT_TRUE(Script("_Home.gcode").replaceWithText("G0 X7"));
    EXPECT_NEAR(RunAndTakeX(1004), 7.0, 1e-6);
}

// The switch lies 2 mm (the hysteresis) beyond the soft limit of X (200): the
// homing move reaches it with the limits on, the position is set there and
// the machine goes to its home position.
TEST_F(ScriptRun, HomingReachesItsSwitchBeyondTheSoftLimit)
{
    SavedSettings saved;
    HomeXPlus(SettingsDataInstance);
    ASSERT_EQ(SettingsDataInstance.motionLimitPosAct[0], 1);
    ASSERT_EQ(SettingsDataInstance.motionLimitPos[0], 200.0);
    ASSERT_TRUE(MotionEngineInstance->RunCode("G10 L9 X150", nullptr));
    EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
    // The switch: trips once, when the machine passes X 202.
    std::atomic<double> farthest { 0.0 };
    std::atomic<bool> tripped { false };
    m.SetHook([&farthest, &tripped](int64_t) {
        const double x = ControllerStateInstance->Snapshot().machinePos[0];
        if (x > farthest.load()) farthest = x;
        if (x >= 202.0 && !tripped.exchange(true)) MotionCtrlInstance->SetCtrlAbort(122);
    });
    const double x = RunAndTakeX(1004);
    m.SetHook(nullptr);
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    EXPECT_GE(farthest.load(), 202.0) << "the switch was reached";
    EXPECT_LT(farthest.load(), 210.0);
    EXPECT_NEAR(x, 100.0, 1e-6) << "homed: the position set at the switch, then the home position";
}
