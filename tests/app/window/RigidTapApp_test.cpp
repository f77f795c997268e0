// A rigid tap (G33.1) on the simulator, driven through the window: with the
// spindle never started it waits a bounded time, then the run ends in an
// alert that says why and where, and the machine takes the next MDI line; a
// tap right after M3, while the spindle speeds up, reaches its depth and comes
// back. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
class RigidTapApp : public AppWindowTest
{
protected:
    static constexpr int startId = 228;

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static double MachineAxis(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    static bool Logged(const juce::String& text)
    {
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line.contains(text)) return true;
        return false;
    }
};

TEST_F(RigidTapApp, ATapWithoutTheSpindleEndsInAnAlertAndTheMachineGoesOn)
{
    OpenProgram("tap.nc", "G21 G90\nG0 X5\nS100\nG33.1 Z-2 K1\nM2\n");
    ClickToolbar(startId);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "no run started";
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    double deepest = 0;
    ASSERT_TRUE(PumpUntil([&deepest] {
        deepest = std::min(deepest, MachineAxis(2));
        return OpenAlert() != nullptr;
    }, 15000)) << "the run still waits";
    const double waited = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
    // The wait is 5 s of standing still at the hole, after the rapid to it.
    EXPECT_GE(waited, 5.0);
    EXPECT_LE(waited, 9.0);
    EXPECT_EQ(deepest, 0.0) << "the tap moved without the spindle";
    const juce::String text = "Synchronization failed. The rigid tap (G33.1) of program line 4 waited 5.0 s without "
                              "moving: the spindle is not turning. Start the spindle (M3 or M4) before the tap.";
    EXPECT_EQ(OpenAlert()->getDescription(), "Error. " + text);
    Shot("rigid-tap-without-spindle-alert.png");
    EXPECT_TRUE(Logged(text)) << MainFormInstance->GetLogLines().joinIntoString("\n");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_NEAR(MachineAxis(0), 5.0, 1e-6);

    // The next action: an MDI move goes where it says.
    TypeLine(CompGCodeInstance->GetMDI(), "G0 X12 Z1");
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "the MDI line did not run";
    ASSERT_TRUE(PumpUntil(AtRest, 15000));
    EXPECT_NEAR(MachineAxis(0), 12.0, 1e-6);
    EXPECT_NEAR(MachineAxis(2), 1.0, 1e-6);
    EXPECT_EQ(OpenAlert(), nullptr);

    // Another run, the spindle started right before the tap: it follows the
    // spindle as it speeds up, reaches the depth and returns.
    OpenProgram("tap-m3.nc", "G21 G90\nG0 X5 Z0\nM3 S600\nG33.1 Z-2 K1\nG0 X7\nM2\n");
    ClickToolbar(startId);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "no run started";
    deepest = 0;
    ASSERT_TRUE(PumpUntil([&deepest] {
        deepest = std::min(deepest, MachineAxis(2));
        return AtRest() || OpenAlert() != nullptr;
    }, 30000)) << "the run did not end";
    ASSERT_EQ(OpenAlert(), nullptr) << OpenAlert()->getDescription();
    Shot("rigid-tap-after-m3-done.png");
    EXPECT_LE(deepest, -2.0 + 0.05) << "the tap did not reach its depth";
    EXPECT_NEAR(MachineAxis(0), 7.0, 1e-6);
    EXPECT_NEAR(MachineAxis(2), 0.0, 1e-6);
}
}
