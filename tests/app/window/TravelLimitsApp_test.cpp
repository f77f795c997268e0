// Homing and huge targets in the running application on the simulator, as an
// operator meets them: the left toolbar's Home button with homing not set up,
// with a switch input missing, and set up with the soft limits on; a target
// past every range typed into the MDI line. Set VT_SHOT_DIR to keep
// screenshots of the alerts.
#include "AppWindowTest.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/GuiInstances.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
class TravelLimitsApp : public AppWindowTest
{
protected:
    static constexpr int leftToolbar = 1, homeCommand = 1004;

    static bool EngineIdle() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

    static juce::Component* HomeButton()
    {
        juce::Toolbar* bar = MainFormInstance->GetLayoutMain().GetToolbar(leftToolbar);
        for (int i = 0; bar != nullptr && i < bar->getNumItems(); ++i)
            if (bar->getItemId(i) == homeCommand) return bar->getItemComponent(i);
        return nullptr;
    }

    // The alert's text once one is on screen; empty when none came.
    static juce::String AwaitAlert(int ms = 20000)
    {
        if (!PumpUntil([] { return OpenAlert() != nullptr; }, ms)) return {};
        Pump(100);
        juce::AlertWindow* alert = OpenAlert();
        // The framework keeps the text for screen readers only, after the title.
        return alert == nullptr ? juce::String() : alert->getDescription().fromFirstOccurrenceOf(alert->getName() + ". ", false, false);
    }

    // Its only button, as a hand presses it.
    static void DismissAlert()
    {
        juce::AlertWindow* alert = OpenAlert();
        ASSERT_NE(alert, nullptr);
        juce::Button* ok = nullptr;
        for (int i = 0; i < alert->getNumChildComponents() && ok == nullptr; ++i)
            ok = dynamic_cast<juce::TextButton*>(alert->getChildComponent(i));
        ASSERT_NE(ok, nullptr);
        ClickCentre(*ok);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    }

    static void PressHome()
    {
        ASSERT_TRUE(PumpUntil(EngineIdle));
        Cmd().RefreshAll();
        Pump(50);
        juce::Component* home = HomeButton();
        ASSERT_NE(home, nullptr) << "the left toolbar has its Home button";
        ClickCentre(*home);
    }

    static void Type(const juce::String& text)
    {
        Comp_MDI& mdi = CompGCodeInstance->GetMDI();
        ClickCentre(mdi);
        juce::ComponentPeer* peer = MainWindowInstance->getPeer();
        ASSERT_NE(peer, nullptr);
        for (juce::juce_wchar c : text) peer->handleKeyPress(juce::KeyPress((int) c, juce::ModifierKeys(), c));
        ASSERT_EQ(mdi.getText(), text);
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        Pump(50);
    }
};
}

// Before, Home with the default settings did nothing and said nothing, and
// once set up the homing move stopped at the soft limit, 2 mm short of its
// switch, with "Probe was expected to trip.". A search that finds no switch
// now ends at its bound and names the switch.
TEST_F(TravelLimitsApp, HomeSaysWhatToSetAndThenPassesTheSoftLimitTowardsItsSwitch)
{
    ASSERT_TRUE(PumpUntil(EngineIdle));
    const double x = MachineX();
    PressHome();
    const juce::String unset = AwaitAlert(5000);
    EXPECT_TRUE(unset.startsWith("No axis is set to be homed.")) << unset;
    EXPECT_TRUE(unset.contains("Program Options > Home")) << unset;
    Shot("home-not-set-up.png");
    DismissAlert();
    EXPECT_TRUE(EngineIdle());
    EXPECT_EQ(MachineX(), x) << "nothing moved";

    // X is to be homed towards plus, but its switch has no input.
    SettingsData& s = SettingsDataInstance;
    s.homeOrder[0] = 1;
    s.homeDir[0] = 1;
    s.homePos[0] = 100.0;
    s.speedHome = 12000.0;
    SettingsHandOut::HandOut();
    PressHome();
    const juce::String noSwitch = AwaitAlert(5000);
    EXPECT_TRUE(noSwitch.startsWith("Limit switch X+ is not configured.")) << noSwitch;
    EXPECT_TRUE(noSwitch.contains("\"Limit +\"") && noSwitch.contains("Motors > Limit Switches")) << noSwitch;
    Shot("home-switch-missing.png");
    DismissAlert();
    EXPECT_EQ(MachineX(), x) << "nothing moved";

    // Set up, with the soft limit of X at 200 (the default) and the switch
    // 2 mm beyond it: the homing move passes the limit. The simulator has no
    // switches, so the move ends after the span between the switches.
    s.refLimitPosPin[0] = 1;
    SettingsHandOut::HandOut();
    ASSERT_EQ(s.motionLimitPos[0], 200.0);
    ASSERT_EQ(s.motionLimitPosAct[0], 1);
    ASSERT_TRUE(MotionEngineInstance->RunCode("G10 L9 X150", nullptr));
    ASSERT_TRUE(PumpUntil([] { return EngineIdle() && MachineX() == 150.0; })) << MachineX();
    PressHome();
    double farthest = 0.0;
    ASSERT_TRUE(PumpUntil([&] {
        farthest = std::max(farthest, MachineX());
        return farthest > 202.5;
    })) << "the homing move stopped at " << farthest;
    const juce::String end = AwaitAlert();
    Shot("home-no-switch-on-the-simulator.png");
    // It says which switch was not found, not that a probe was expected to trip.
    EXPECT_TRUE(end.startsWith("Home switch X+ not found")) << end;
    farthest = std::max(farthest, MachineX());
    EXPECT_LE(farthest, 150.0 + 220.0 + 2 * 2.0 + 1e-6) << "never further than the span between the switches";
    DismissAlert();
}

// Before, the X readout jumped to 21474836.470 without a word.
TEST_F(TravelLimitsApp, AHugeTargetTypedIntoTheMdiLineIsRefusedWithAnAlert)
{
    ASSERT_TRUE(PumpUntil(EngineIdle));
    const double x = MachineX();
    const struct { const char* line; const char* reason; } rows[] = {
        { "G0 X[10**200]", "Position out of range on axis X" },
        { "G10 L9 X[10**8]", "Position out of the controller's range." },
    };
    for (const auto& r : rows)
    {
        ASSERT_TRUE(PumpUntil(EngineIdle));
        Type(r.line);
        const juce::String alert = AwaitAlert(10000);
        EXPECT_TRUE(alert.contains(r.reason)) << r.line << ": " << alert;
        Shot((juce::String("mdi-out-of-range-") + juce::String(&r - rows) + ".png").toRawUTF8());
        Pump(300);
        EXPECT_EQ(MachineX(), x) << r.line << ": the machine did not move";
        DismissAlert();
    }
}
