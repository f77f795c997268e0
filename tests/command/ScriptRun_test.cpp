// The script-running commands on the real engine with the recording
// controller: which text runs, what is left in the profile, and what a
// refused or impossible run does.
#include "ProfileCommandTest.h"
#include "command/Command.h"
#include "command/pipe/PipeParameters.h"
#include "command/scripts/ScriptHandlers.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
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
