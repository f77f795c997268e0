// A run option switched through the window is what the next run obeys, on
// the simulator: the optional pause's toolbar button turns the stop at M1 off
// and on again, each time before a new run.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
class OptionSwitchesApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = dir.getChildFile("Profiles").getChildFile("Default");
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("BtnBottom.txt").replaceWithText("Machine.Options.Optional_Pause Pause\n"));
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static bool Near(double x) { return std::fabs(MachineX() - x) < 1e-6; }
    static bool AtProgramPause()
    {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause;
    }
    static bool OptionalPauseOn() { return Cmd().GetItem(CommandId::OptionalPause)->ticked; }

    /// Clicks the optional pause's button and waits for its command's tick.
    static void SwitchOptionalPause(bool on)
    {
        ASSERT_NE(OptionalPauseOn(), on);
        ASSERT_TRUE(PumpUntil(AtRest));
        ClickToolbar(CommandId::OptionalPause, 2);
        ASSERT_TRUE(PumpUntil([on] { return OptionalPauseOn() == on; }, 5000)) << "the click ran no command";
    }

    /// Starts the loaded program with the toolbar's Start.
    static void StartRun()
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        ClickToolbar(CommandId::ProgramStart);
        ASSERT_TRUE(PumpUntil([] { return !AtRest(); }, 5000)) << "the run did not start";
    }

    /// The run stops at M1 (X 10) and stays there until it is stopped.
    static void ExpectStopAtTheOptionalPause()
    {
        ASSERT_TRUE(PumpUntil([] { return AtProgramPause() && Near(10.0); }, 20000)) << "X " << MachineX();
        Pump(500);
        EXPECT_TRUE(AtProgramPause());
        EXPECT_TRUE(Near(10.0)) << "the machine went on past M1 to X " << MachineX();
        ClickToolbar(CommandId::ProgramStop);
        ASSERT_TRUE(PumpUntil(AtRest));
    }
};
}

TEST_F(OptionSwitchesApp, TheOptionalPauseButtonDecidesWhetherTheNextRunStopsAtM1)
{
    Open(Program("m1.nc", "G21 G90\nG0 X10\nM1\nG0 X20\nM30\n"));
    ASSERT_TRUE(OptionalPauseOn()) << "on by default";
    StartRun();
    ExpectStopAtTheOptionalPause();

    SwitchOptionalPause(false);
    Shot("optional-pause-off.png");
    StartRun();
    ASSERT_TRUE(PumpUntil([] { return AtRest() && Near(20.0); }, 20000)) << "X " << MachineX();

    SwitchOptionalPause(true);
    StartRun();
    ExpectStopAtTheOptionalPause();
}
