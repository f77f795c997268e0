// What the window shows of the machine, on the simulator: the active codes
// after G43, M3, M5 and an emergency stop, the spindle direction ticks, the
// position view's G-code page during a run, the line list's pop-up menu and
// outline colour, and the kind of message box a program's own prompt gets.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueMCodes.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
class MachineDisplayApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        SettingsData& s = SettingsDataInstance;
        s.displayStateGCodes = 1;
        s.displayStateMCodes = 1;
        s.displaySpindleCmd = 1;
        // Home takes Z first, towards its plus switch, which has no input.
        s.homeOrder[2] = 1;
        s.homeDir[2] = 1;
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
    }

    static Layout_MainLeft& Left() { return MainFormInstance->GetLayoutMain().GetLayoutMainLeft(); }

    template <typename T> static T* FindInside(juce::Component& root)
    {
        if (auto* c = dynamic_cast<T*>(&root)) return c;
        for (juce::Component* child : root.getChildren())
            if (T* found = FindInside<T>(*child)) return found;
        return nullptr;
    }

    /// The text of the active-code row `T` once it shows `wanted` (the rows
    /// follow the machine on the interface timer); what it shows otherwise.
    template <typename T> static juce::String CodesShowing(const juce::String& wanted)
    {
        T* row = FindInside<T>(*MainWindowInstance);
        if (row == nullptr) return "(no row)";
        PumpUntil([row, &wanted] { return row->GetText().contains(wanted); }, 3000);
        return row->GetText();
    }

    /// The entries of the pop-up menu on screen, by their accessible titles.
    static juce::StringArray OpenMenuEntries()
    {
        juce::StringArray entries;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            juce::Component* window = desktop.getComponent(i);
            if (window == MainWindowInstance || !window->isShowing()) continue;
            std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
                for (juce::Component* child : c.getChildren())
                {
                    if (auto* handler = child->getAccessibilityHandler())
                        if (handler->getRole() == juce::AccessibilityRole::menuItem) entries.add(handler->getTitle());
                    walk(*child);
                }
            };
            walk(*window);
        }
        return entries;
    }
};
}

// G43 is shown once it is in force; M03 and the CW tick while the spindle
// turns and no direction once it has stopped; an emergency stop leaves the
// spindle off in the codes and the ticks.
TEST_F(MachineDisplayApp, ActiveCodesAndSpindleTicksShowTheMachine)
{
    Left().GetStateTab().setCurrentTabIndex(0);
    Mdi("G10 L1 P1 Z-5");   // a tool the table knows
    Mdi("G43 H1");
    EXPECT_TRUE(CodesShowing<Comp_ValueGCodes>("G43 ").contains("G43 ")) << CodesShowing<Comp_ValueGCodes>("G43 ");
    Mdi("G49");
    EXPECT_TRUE(CodesShowing<Comp_ValueGCodes>("G49 ").contains("G49 "));

    auto ticks = [] {
        Cmd().RefreshStates(262, 264);   // as the Machine menu does when it opens
        return juce::String(Cmd().GetItem(263)->ticked ? "CW" : "") + (Cmd().GetItem(264)->ticked ? "CCW" : "");
    };
    Mdi("M3 S1000");
    EXPECT_TRUE(CodesShowing<Comp_ValueMCodes>("M03").startsWith("M03"));
    EXPECT_EQ(ticks(), "CW");
    Mdi("M5");
    EXPECT_TRUE(CodesShowing<Comp_ValueMCodes>("M05").startsWith("M05"));
    EXPECT_EQ(ticks(), "") << "a stopped spindle shows a direction";
    Shot("codes-spindle-stopped.png");

    Mdi("M4 S1000 M8");
    EXPECT_TRUE(CodesShowing<Comp_ValueMCodes>("M04").startsWith("M04 M08"));
    EXPECT_EQ(ticks(), "CCW");
    juce::Component* estop = ToolbarButton(0, Command::IdEmergencyStop);
    ASSERT_NE(estop, nullptr);
    ClickCentre(*estop);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() >= MotionCmd::CtrlStopHardBegin; }, 3000));
    EXPECT_TRUE(CodesShowing<Comp_ValueMCodes>("M05 M09").startsWith("M05 M09"))
        << "the codes still show the spindle and coolant the stop has ended";
    EXPECT_EQ(ticks(), "");
    Shot("codes-after-estop.png");

    // The next start of the spindle from the menu takes the direction it
    // last turned in.
    Pump(juce::MouseEvent::getDoubleClickTimeout());
    ClickCentre(*estop);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 3000));
    ASSERT_TRUE(PumpUntil(AtRest));
    Cmd().RefreshAll();
    Cmd().ExecuteCommand(262);
    EXPECT_TRUE(CodesShowing<Comp_ValueMCodes>("M04").startsWith("M04"));
}

// During a run the G-code page of the position view shows where the executing
// line ends, not "---".
TEST_F(MachineDisplayApp, TheGCodePageShowsTheExecutingLine)
{
    OpenProgram("steps.nc", "G21 G90\nG1 X10 Y4 F300\nG1 X20 Y8\nM30\n");

    Comp_PositionTab& tabs = Left().GetPositionTab();
    juce::TabBarButton* gcodeTab = tabs.getTabbedButtonBar().getTabButton(3);
    ASSERT_NE(gcodeTab, nullptr);
    ClickCentre(*gcodeTab);
    ASSERT_EQ(tabs.getCurrentTabIndex(), 3);
    Comp_PositionPanel& x = *tabs.GetGCodePage().GetPanel(0);
    Comp_PositionPanel& y = *tabs.GetGCodePage().GetPanel(1);

    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 1; }, 10000)) << "the first move never ran";
    EXPECT_TRUE(PumpUntil([&] { return x.GetValueText() == "10.000" && y.GetValueText() == "4.000"; }, 2000))
        << x.GetValueText() << " " << y.GetValueText();
    Shot("gcode-page-during-run.png");
    EXPECT_NE(MotionEngineInstance->GetState(), 0) << "the run was over before the check";
    Cmd().ExecuteCommand(Command::IdProgramStop);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
}

// A right click on a line: the move entries say they are "Move" entries, and
// they act on that line. The list's outline is role 6 of the colour set in
// use, the custom set too.
TEST_F(MachineDisplayApp, TheLineListsMenuAndOutline)
{
    OpenProgram("line.nc", "G21 G90\nG0 X12 Y7\nG0 X3\nM30\n");

    juce::ListBox& list = CompGCodeInstance->GetList();
    const juce::Point<int> row = list.getRowPosition(1, true).getCentre();
    ClickAt(list, row);
    ClickAt(list, row, true);
    ASSERT_TRUE(PumpUntil([] { return OpenMenuEntries().size() > 0; }, 3000)) << "no menu";
    Shot("line-menu.png");
    const juce::StringArray entries = OpenMenuEntries();
    for (const char* entry : { "Move/To Selected Line", "Move/To Selected Line XY", "Move/Camera To Selected Line XY" })
        EXPECT_TRUE(entries.contains(entry)) << entry << " not in " << entries.joinIntoString(" | ");
    juce::PopupMenu::dismissAllActiveMenus();
    Pump(200);

    const juce::Colour before = list.findColour(juce::ListBox::outlineColourId);
    EXPECT_EQ(before, ThemeColourTable::Get(6, SettingsDataInstance.displayColorSet));
    // The custom set, as Settings › OK applies it.
    SettingsDataInstance.displayColorSet = 3;
    SettingsDataInstance.displayColorCustom = 0xFF902020u;
    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(SettingsDataInstance.displayColorCustom));
    MainFormInstance->ApplySettings();
    MainWindowInstance->repaint();
    const juce::Colour custom = ThemeColourTable::Get(6, 3);
    EXPECT_TRUE(PumpUntil([&] { return list.findColour(juce::ListBox::outlineColourId) == custom; }, 3000))
        << list.findColour(juce::ListBox::outlineColourId).toDisplayString(true) << " instead of "
        << custom.toDisplayString(true);
    Shot("line-list-custom-colours.png");
}

// A program's own message box (the tool change's prompt, the homing and
// probing scripts' word on a missing switch or sensor) is information, not an
// error; closing it lets the program go on.
TEST_F(MachineDisplayApp, ProgramPromptsAreInformation)
{
    struct Case { std::function<void()> act; const char* text; };
    const Case cases[] = {
        { [] { Mdi("T1 M6"); }, "Change tool 0 to 1" },
        { [] { ClickToolbar(1004, 1); }, "Limit switch Z+ is not configured" },
        { [] { ClickToolbar(939, 1); }, "Sensor is not configured" },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(200);
        c.act();
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << c.text << ": no message box";
        juce::AlertWindow* alert = OpenAlert();
        EXPECT_TRUE(alert->getDescription().contains(c.text)) << alert->getDescription();
        EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::InfoIcon) << c.text;
        EXPECT_NE(alert->getName(), "Error") << c.text;
        Shot((juce::String("prompt-") + juce::String(&c - cases) + ".png").toRawUTF8());
        ClickAlertButton("OK");
        EXPECT_TRUE(PumpUntil(AtRest, 10000)) << c.text << ": the program did not go on";
        EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 2000)) << c.text;
    }
    EXPECT_EQ(MotionEngineInstance->GetCtrl(), 0) << "closing a prompt stopped the machine";
}
