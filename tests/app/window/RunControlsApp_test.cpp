// The controls around a run's end, through the window on the simulator: after
// an error the machine is at rest and the buttons come back once its message
// is closed; a double click on the emergency-stop button leaves the stop
// engaged; the window's close button and a close from the window system do
// not end a run that File › Exit could not end.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
class RunControlsApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        // X ends at 150 on the plus side.
        SettingsDataInstance.motionLimitPos[0] = 150.0;
        SettingsDataInstance.motionLimitPosAct[0] = 1;
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
    }

    /// Two clicks at the centre of `c` as one double click: the event times
    /// are those of a double click, and so is the time between them.
    static void DoubleClickCentre(juce::Component& c)
    {
        const juce::Point<int> at = c.getLocalBounds().getCentre();
        const juce::int64 t = NextEventTime();
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        MouseAt(c, at, {}, t);
        Pump(20);
        for (juce::int64 click : { t + 1, t + 120 })
        {
            MouseAt(c, at, left, click);
            Pump(20);
            MouseAt(c, at, {}, click + 40);
            Pump(20);
        }
    }
};
}

// "Machine limit reached." ends a code text before it moves. Once its message
// is closed the machine is at rest, and the toolbar's Open and the left
// column's buttons are on again and act.
TEST_F(RunControlsApp, ControlsComeBackAfterAMachineLimitError)
{
    Mdi("G0 X20");
    ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(MachineX() - 20.0) < 1e-6; }));

    Mdi("G53 G0 X170");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no error shown";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Machine limit reached.")) << OpenAlert()->getDescription();
    ASSERT_TRUE(PumpUntil(AtRest));
    Pump(500);   // the run's end and the controller's last status are through
    Shot("limit-error.png");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));

    const struct { int bar, command; } buttons[] = { { 0, 3 }, { 1, 880 }, { 1, 895 }, { 1, 896 }, { 1, 944 }, { 1, 1004 } };
    for (const auto& b : buttons)
    {
        juce::Component* button = ToolbarButton(b.bar, b.command);
        ASSERT_NE(button, nullptr) << b.command;
        EXPECT_TRUE(PumpUntil([button] { return button->isEnabled(); }, 2000)) << "button " << b.command << " stays off";
    }
    Shot("after-limit-error.png");

    // "Move/To Zero" from the left column takes the machine back.
    ClickCentre(*ToolbarButton(1, 880));
    EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(MachineX()) < 1e-6; }, 10000)) << MachineX();
}

// A panicked double click on the emergency-stop button: the first click
// engages the stop and the second, within the double-click time, leaves it
// engaged. A click after that time releases it, as a single click always did.
TEST_F(RunControlsApp, ADoubleClickOnTheEmergencyStopButtonLeavesItEngaged)
{
    ASSERT_TRUE(PumpUntil(AtRest));
    juce::Component* estop = ToolbarButton(0, Command::IdEmergencyStop);
    ASSERT_NE(estop, nullptr);
    ASSERT_TRUE(PumpUntil([estop] { return estop->isShowing() && estop->isEnabled(); }));
    Pump(200);

    DoubleClickCentre(*estop);
    Pump(1000);
    EXPECT_GE(Ctrl(), MotionCmd::CtrlStopHardBegin) << "the second click released the stop";
    EXPECT_TRUE(Cmd().GetItem(Command::IdEmergencyStop)->ticked);
    Shot("estop-after-double-click.png");

    ClickCentre(*estop);
    EXPECT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000)) << "a later click does not release the stop";
    Mdi("G0 X5");
    EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(MachineX() - 5.0) < 1e-6; })) << "the machine stays stopped";
}

// While a program runs, neither the title bar's close button nor a close
// asked by the window system ends it; the status line says why. File › Exit
// is off for the same reason.
TEST_F(RunControlsApp, ClosingTheWindowDuringARunIsRefusedWithItsReason)
{
    OpenProgram("long.nc", "G21 G90\nG1 X100 F600\nM30\n");
    ClickToolbarButton(0, 228);
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 1.0; }, 5000)) << "the run did not start";
    Cmd().RefreshAll();
    EXPECT_FALSE(Cmd().GetItem(Command::IdFileExit)->enabled);

    juce::Button* close = MainWindowInstance->getCloseButton();
    ASSERT_NE(close, nullptr);
    ClickCentre(*close);
    Pump(200);
    ASSERT_NE(MainWindowInstance->getPeer(), nullptr);
    // What the window system hands over for Alt+F4 or its own close button.
    MainWindowInstance->getPeer()->handleUserClosingWindow();
    Pump(200);
    Shot("close-during-run.png");

    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("stop the program first")) << MainFormInstance->GetStatusText();
    const double x = MachineX();
    EXPECT_TRUE(PumpUntil([x] { return MachineX() > x + 1.0; }, 5000)) << "the run stopped";
    EXPECT_NE(MotionEngineInstance->GetState(), 0);
    ClickToolbarButton(0, Command::IdProgramStop);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));

    // At rest the close goes through (a test process has no application to
    // quit) and is not refused.
    MainFormInstance->SetStatusText("");
    Pump(100);
    ClickCentre(*close);
    Pump(200);
    EXPECT_EQ(MainFormInstance->GetStatusText(), "");
}
