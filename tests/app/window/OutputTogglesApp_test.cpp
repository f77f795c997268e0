// The spindle, flood and mist switches of the toolbar and of the Machine
// menu, clicked through the window on the simulator: each click switches off
// what is on and on what is off, whatever switched it last (MDI, a program, a
// pause), and the tick of the menu and the toolbar's button show what the
// machine does. Sampled through the active-code row, the pipe and the
// simulator's own report. Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueMCodes.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace
{
namespace C = CommandId;

struct Toggle
{
    int id;
    const char* menuText;   ///< its entry in the Machine menu
    const char* code;       ///< what the active-code row shows while it is on
    const char* param;      ///< the pipe's name of its state
};
const Toggle toggles[] = {
    { C::Spindle, "Spindle", "M03", "_spindle_on" },
    { C::Flood, "Flood", "M08", "_flood" },
    { C::Mist, "Mist", "M07", "_mist" },
};

class OutputTogglesApp : public WindowDriving
{
protected:
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

    void SetUp() override
    {
        WindowDriving::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetStateTab().setCurrentTabIndex(0);
        Pump(200);
    }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
        ASSERT_TRUE(PumpUntil(AtRest, 10000)) << text;
        Pump(100);
    }

    static juce::String Codes()
    {
        auto* row = OnScreen<Comp_ValueMCodes>();
        return row != nullptr ? row->GetText() : juce::String("(no row)");
    }
    static bool CodesSay(const Toggle& t, bool on) { return Codes().contains(t.code) == on; }

    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return client.Ask(query);
    }
    bool PipeSays(const Toggle& t, bool on) const
    {
        return std::atof(Ask(std::string("param ") + t.param).c_str()) == (on ? 1.0 : 0.0);
    }

    static juce::Button* Button(const Toggle& t) { return dynamic_cast<juce::Button*>(ToolbarButton(0, t.id)); }

    /// The tick of the toggle's entry as the open Machine menu shows it.
    static bool MenuTick(const Toggle& t)
    {
        juce::Component* entry = MenuItem(t.menuText);
        auto* handler = entry != nullptr ? entry->getAccessibilityHandler() : nullptr;
        return handler != nullptr && handler->getCurrentState().isChecked();
    }

    /// One click of the toggle, on its toolbar button or its Machine menu
    /// entry (whose tick is read while the menu is open, before the click).
    static void Click(const Toggle& t, bool menu, bool expectedTick)
    {
        if (!menu)
        {
            juce::Button* b = Button(t);
            ASSERT_NE(b, nullptr) << "no toolbar button";
            EXPECT_EQ(b->getToggleState(), expectedTick) << "the toolbar button before the click";
            ClickToolbar(t.id);
            return;
        }
        juce::Component* entry = OpenMenu("Machine", t.menuText);
        ASSERT_NE(entry, nullptr) << "no Machine > " << t.menuText;
        EXPECT_EQ(MenuTick(t), expectedTick) << "the menu's tick before the click";
        if (expectedTick) Shot((juce::String("toggle-menu-") + t.menuText + "-ticked.png").toRawUTF8());
        ClickMenuItem(*entry);
        ASSERT_TRUE(PumpUntil([&t] { return MenuItem(t.menuText) == nullptr; }, 3000)) << "the menu stayed open";
    }

    /// Four clicks: on, off, on, off; after each the code row, the pipe, the
    /// simulator's spindle and the toolbar button say the same.
    void FourClicks(const Toggle& t, bool menu)
    {
        SCOPED_TRACE(testing::Message() << t.menuText << (menu ? " from the menu" : " from the toolbar"));
        for (int click = 0; click < 4; ++click)
        {
            const bool on = click % 2 == 0;
            SCOPED_TRACE(click + 1);
            ASSERT_TRUE(PumpUntil(AtRest));
            ASSERT_NO_FATAL_FAILURE(Click(t, menu, !on));
            EXPECT_TRUE(PumpUntil([&t, on] { return CodesSay(t, on); }, 5000)) << "codes: " << Codes();
            EXPECT_TRUE(PipeSays(t, on)) << Ask(std::string("param ") + t.param);
            if (t.id == C::Spindle)
            {
                const double rpm = std::atof(Ask("spindle").c_str());
                EXPECT_EQ(rpm, on ? 1200.0 : 0.0) << "the simulator's spindle";
            }
            const int pin = PinOf(t);
            if (pin > 0)
            {
                EXPECT_EQ(Ask("output" + std::to_string(pin)), on ? "1\n" : "0\n") << "the output pin";
            }
            EXPECT_TRUE(PumpUntil([&t, on] { return Button(t)->getToggleState() == on; }, 3000)) << "the button";
            EXPECT_EQ((bool) Cmd().GetItem(t.id)->ticked, on);
            if (on && click == 0 && !menu) Shot((juce::String("toggle-toolbar-") + t.menuText + "-on.png").toRawUTF8());
        }
    }

    static int PinOf(const Toggle& t)
    {
        const SettingsData& s = SettingsDataInstance;
        return t.id == C::Spindle ? s.ioOutputSpindlePin : t.id == C::Flood ? s.ioOutputFloodPin : s.ioOutputMistPin;
    }

    /// Every toggle four times from each place, starting from all off.
    void EveryToggle(bool fromMenuToo)
    {
        Mdi("S1200 M5 M9");
        for (const Toggle& t : toggles)
        {
            FourClicks(t, false);
            if (fromMenuToo) FourClicks(t, true);
        }
    }
};
}

// The profile as it comes: no output pin is set for the spindle or the
// coolant, and the switches send their records directly. Before, every click
// switched on again: three clicks more left M03 (M08, M07) in force, the menu
// showed no tick, and only MDI M5 M9 stopped them.
TEST_F(OutputTogglesApp, EachToggleSwitchesOffWhatIsOn)
{
    EveryToggle(true);
}

// With output pins set, the controller reports the outputs, and the switches
// and the pins agree; with the switches set to run M-codes the same.
TEST_F(OutputTogglesApp, EachToggleSwitchesOffWhatIsOnWithPinsOrMCodes)
{
    SettingsData& s = SettingsDataInstance;
    s.ioOutputSpindlePin = 1;
    s.ioOutputFloodPin = 2;
    s.ioOutputMistPin = 3;
    SettingsHandOut::HandOut();
    {
        SCOPED_TRACE("native, with pins");
        EveryToggle(false);
    }
    s.displaySpindleCmd = 1;
    s.displayCoolantCmd = 1;
    s.ioOutputSpindlePin = s.ioOutputFloodPin = s.ioOutputMistPin = 0;
    SettingsHandOut::HandOut();
    {
        SCOPED_TRACE("M-codes, without pins");
        EveryToggle(false);
    }
}

// What MDI, a program and a pause switched, the next click switches the
// other way: M3 by MDI, then the toolbar's spindle stops it. At a program's
// M0 with the flood on, flood off and on again, then the rest of the program
// runs. During a run the button follows the program's own M8 and M9.
TEST_F(OutputTogglesApp, TheNextClickFollowsWhatElseSwitched)
{
    const Toggle& spindle = toggles[0];
    const Toggle& flood = toggles[1];
    Mdi("M3 S1200");
    ASSERT_TRUE(PumpUntil([&spindle] { return CodesSay(spindle, true); }, 3000)) << Codes();
    EXPECT_TRUE(PumpUntil([&spindle] { return Button(spindle)->getToggleState(); }, 3000));
    ClickToolbar(C::Spindle);
    EXPECT_TRUE(PumpUntil([&spindle] { return CodesSay(spindle, false); }, 5000)) << Codes();
    EXPECT_EQ(std::atof(Ask("spindle").c_str()), 0.0);

    Open(Program("pause.nc", "G21 G90\nG1 X5 F600\nM8\nG1 X10\nM0\nG1 X15\nM9\nG1 X40\nM30\n"));
    ClickToolbar(C::ProgramStart);
    // Between the program's M8 (at X 5) and its M0 (at X 10) no command runs.
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 5.0; }, 10000)) << "the program did not start";
    EXPECT_TRUE(PumpUntil([&flood] { return Button(flood)->getToggleState(); }, 5000));
    EXPECT_LT(MachineX(), 9.99) << "the button does not follow the program's M8";
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause; },
                          10000));
    ASSERT_TRUE(CodesSay(flood, true)) << Codes();
    for (const bool on : { false, true })
    {
        SCOPED_TRACE(on ? "on again at the pause" : "off at the pause");
        ClickToolbar(C::Flood);
        EXPECT_TRUE(PumpUntil([&flood, on] { return CodesSay(flood, on); }, 5000)) << Codes();
        EXPECT_TRUE(PipeSays(flood, on));
        EXPECT_TRUE(PumpUntil([&flood, on] { return Button(flood)->getToggleState() == on; }, 3000));
        if (!on) Shot("toggle-flood-off-at-pause.png");
    }
    ClickToolbar(C::ProgramPause);   // goes on from M0
    // The M9 comes at X 15; the last move ends at X 40, 2.5 s later.
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 15.0; }, 10000)) << "the program did not go on";
    EXPECT_TRUE(PumpUntil([&flood] { return !Button(flood)->getToggleState(); }, 5000));
    EXPECT_LT(MachineX(), 39.99) << "the button does not follow the program's M9";
    EXPECT_TRUE(PumpUntil([&flood] { return CodesSay(flood, false); }, 3000)) << Codes();
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    EXPECT_NEAR(MachineX(), 40.0, 1e-6);
    EXPECT_EQ(OpenAlert(), nullptr);
}
