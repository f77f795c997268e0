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
#include "interpreter/InterpCls.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueMCodes.h"
#include "gui/panels/Comp_ValueOtherCodes.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "view3d/Comp_OpenGL.h"
#include "controller/ControllerVantrello.h"
#include "fakes/FakeUdpController.h"
#include "view3d/View3DInstances.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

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
    static double MachinePos(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
    }

    static Layout_MainLeft& Left() { return MainFormInstance->GetLayoutMain().GetLayoutMainLeft(); }

    /// The work position's X readout, its page shown.
    static Comp_PositionPanel& ShownWorkX()
    {
        Comp_PositionTab& tabs = Left().GetPositionTab();
        tabs.setCurrentTabIndex(0);
        return *tabs.GetWorkPage().GetPanel(0);
    }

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

    /// One query through the application's own pipe (its FIFOs are in the
    /// test's folder), answered on its command thread; empty when no answer
    /// came within 3 s.
    std::string Ask(const std::string& query) const
    {
        const juce::File in = dir.getChildFile("Vantrello_in"), out = dir.getChildFile("Vantrello_out");
        const int reader = ::open(out.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        if (reader < 0) return {};
        const int writer = ::open(in.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        const std::string line = query + "\n";
        std::string answer;
        if (writer >= 0 && ::write(writer, line.data(), line.size()) == (ssize_t) line.size())
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
            {
                char buffer[256];
                const ssize_t n = ::read(reader, buffer, sizeof buffer);
                if (n > 0) answer.append(buffer, (size_t) n);
                else std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (writer >= 0) ::close(writer);
        ::close(reader);
        return answer;
    }

    static Comp_StateSpeed& SpeedPage() { return Left().GetStateTab().GetSpeedPage(); }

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

// The feed display and the pipe's speed show the machine: the feed while it
// moves, 0 while it stands in a dwell. The pipe's line is the executing one
// during the run and -1 once the run is over.
TEST_F(MachineDisplayApp, SpeedAndLineFollowTheMachineThroughADwell)
{
    Left().GetStateTab().setCurrentTabIndex(0);
    OpenProgram("dwell.nc", "G21 G90\nG1 X20 F600\nG4 P3\nG1 X0\nM30\n");
    Comp_FeedPanel& feed = SpeedPage().GetFeedPanel();
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([&] { return MainFormInstance->GetExecutingLine() == 1 && feed.GetValue() > 500.0; }, 10000))
        << "the move's feed never showed: " << feed.GetValueText();
    EXPECT_EQ(Ask("line"), "1\n");
    // The simulator stands for a cycle when the engine is late with a point
    // (a loaded machine): a single answer may catch that cycle.
    double speed = 0;
    for (int i = 0; i < 5 && speed < 500.0; ++i) speed = std::atof(Ask("speed").c_str());
    EXPECT_NEAR(speed, 600.0, 60.0);
    Shot("speed-moving.png");

    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 2; }, 10000)) << "no dwell";
    Pump(600);
    EXPECT_EQ(feed.GetValue(), 0.0) << feed.GetValueText() << " while the machine stands in the dwell";
    EXPECT_EQ(Ask("speed"), "0.000000\n");
    EXPECT_EQ(Ask("line"), "2\n");
    Shot("speed-in-dwell.png");

    ASSERT_TRUE(PumpUntil(AtRest, 20000)) << "the run did not end";
    EXPECT_EQ(Ask("line"), "-1\n") << "a line after the run";
    EXPECT_EQ(OpenAlert(), nullptr);
}

// Paused inside the arc of an inch program: the interpreter has read on to
// G18 and a G1 at F6, the panels show the arc's G3, G17 and F12.
TEST_F(MachineDisplayApp, TheCodesShowTheLineBeingCut)
{
    SettingsDataInstance.displayStateOtherCodes = 1;
    Left().GetStateTab().setCurrentTabIndex(0);
    OpenProgram("arc.nc", "G20 G17 G90\nG0 X0 Y1\nG1 Z-0.05 F6\nG3 X1 Y2 I1 J0 Z-0.15 F12\nG18\nG1 X2 F6.0\nM30\n");
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 3; }, 15000)) << "the arc never ran";
    Pump(1000);
    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 5000)) << "no pause";
    Pump(600);
    ASSERT_EQ(MainFormInstance->GetExecutingLine(), 3) << "paused outside the arc";
    const juce::String g = CodesShowing<Comp_ValueGCodes>("G03 ");
    EXPECT_TRUE(g.startsWith("G03 ")) << g;
    EXPECT_TRUE(g.contains("G17 ")) << g;
    EXPECT_TRUE(g.contains("G20 ")) << g;
    EXPECT_FALSE(g.contains("G18")) << g;
    const juce::String other = CodesShowing<Comp_ValueOtherCodes>("F12.0");
    EXPECT_TRUE(other.startsWith("F12.0 ")) << other;
    Shot("codes-paused-in-arc.png");

    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
}

// A move past the travel limit: the alert and the log say which axis and
// which program line, after the fixed text.
TEST_F(MachineDisplayApp, TheLimitAlertNamesTheAxisAndTheLine)
{
    OpenProgram("limit.nc", "G21 G90\nG0 X5 Y5\nG1 Y400 F3000\nM30\n");
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 15000)) << "no alert";
    const juce::String text = "Machine limit reached. Axis Y, positive limit. Program line 3.";
    EXPECT_EQ(OpenAlert()->getDescription(), "Error. " + text);
    Shot("limit-alert-names-axis.png");
    bool logged = false;
    for (const juce::String& line : MainFormInstance->GetLogLines()) logged = logged || line.contains(text);
    EXPECT_TRUE(logged) << MainFormInstance->GetLogLines().joinIntoString("\n");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    // The list shows the line the alert names, not the one before it that
    // the machine finished.
    EXPECT_TRUE(PumpUntil([] { return CompGCodeInstance->GetSelectedRow() == 2; }, 3000))
        << "row " << CompGCodeInstance->GetSelectedRow();
}

// Stopped in the middle of the cut, with a rapid already read ahead: the
// codes show the cut's G1 and F120, the parameters the machine's position,
// and bare axis words move at the cut's feed, not at rapid through the work.
TEST_F(MachineDisplayApp, AnMdiMoveAfterAStopMidCutRunsAtTheCutsFeed)
{
    SettingsDataInstance.displayStateOtherCodes = 1;
    Left().GetStateTab().setCurrentTabIndex(0);
    OpenProgram("cut.nc", "G21 G90 G17 G49 G54\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X60 F120\nG0 Z20\nG0 X0 Y0\nM2\n");
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 3 && MachinePos(0) > 4.0; }, 30000));
    ModalState ahead {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(ahead));
    ASSERT_EQ(ahead.motionMode, 0) << "the rapids after the cut are read ahead";
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(300);
    const juce::String g = CodesShowing<Comp_ValueGCodes>("G01 ");
    EXPECT_TRUE(g.startsWith("G01 ")) << g;
    const juce::String other = CodesShowing<Comp_ValueOtherCodes>("F120");
    EXPECT_TRUE(other.startsWith("F120")) << other;
    const double x0 = MachinePos(0);
    EXPECT_NEAR(MachinePos(2), -1.0, 1e-6);
    EXPECT_NEAR(std::atof(Ask("param _x").c_str()), x0, 1e-3);
    EXPECT_NEAR(std::atof(Ask("param _z").c_str()), -1.0, 1e-3);
    EXPECT_NEAR(std::atof(Ask("param _feedspeed").c_str()), 120.0, 1e-6);
    Shot("codes-after-stop-mid-cut.png");

    Mdi("X30");
    ASSERT_TRUE(PumpUntil([x0] { return MachinePos(0) > x0 + 0.5; }, 5000)) << "the MDI move did not start";
    const double x1 = MachinePos(0);
    const auto t1 = std::chrono::steady_clock::now();
    Pump(1500);
    const double x2 = MachinePos(0);
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / 60.0;
    EXPECT_NEAR((x2 - x1) / minutes, 120.0, 25.0) << "mm/min, from X" << x1 << " to X" << x2;
    EXPECT_LT(x2, 20.0) << "rapid";
    EXPECT_NEAR(MachinePos(2), -1.0, 1e-6);
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_EQ(OpenAlert(), nullptr);
}

// A G55 read ahead while G1 X50 of G54 runs: the work readout, the pipe's
// position and the parameters after a stop are G54's, while running and
// while paused.
TEST_F(MachineDisplayApp, TheWorkReadoutShowsTheOffsetsOfTheLineBeingCut)
{
    SettingsDataInstance.displayNumberOfDecimals = 3;
    OpenProgram("g55.nc", "G21 G90 G17 G49 G54\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X100 Y0 Z0\nG0 X0 Y0 Z0\n"
                          "G1 X50 F300\nG55 G0 X0\nM2\n");
    Comp_PositionPanel& workX = ShownWorkX();
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 4 && MachinePos(0) > 3.0; }, 30000));
    ModalState ahead {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(ahead));
    ASSERT_EQ(ahead.coordSystem, 2) << "the G55 line is read ahead";
    for (const char* when : { "running", "paused" })
    {
        Pump(300);
        // Running, the readout and the pipe's answer trail the machine by
        // their refresh and a busy display's delay (5 mm/s here); G55 would
        // put them 100 mm off.
        const double machine = MachinePos(0), tolerance = std::string(when) == "running" ? 5.0 : 1e-3;
        EXPECT_NEAR(workX.GetValueText().getDoubleValue(), machine, tolerance) << when << ": " << workX.GetValueText();
        EXPECT_NEAR(std::atof(Ask("posx").c_str()), machine, tolerance) << when;
        if (std::string(when) == "running")
        {
            ClickToolbar(230);
            ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 5000));
            Pump(600);
        }
    }
    Shot("work-readout-paused-before-g55.png");
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(300);
    EXPECT_NEAR(workX.GetValueText().getDoubleValue(), MachinePos(0), 1e-3) << workX.GetValueText();
    EXPECT_EQ(std::atof(Ask("param _coord_system_num").c_str()), 1.0) << "G54, as the machine ran it";
}

// The report's road: G54 at 0, a G10 L2 P1 X7 read ahead while G1 X60 runs,
// Stop. The work readout, _coord_system_x and the profile's file keep G54 at
// 0, and G0 X0 goes to machine X 0. Before: the readout showed machine X
// minus 7 and G0 X0 went to machine X 7.
TEST_F(MachineDisplayApp, AStopBeforeAReadAheadG10LeavesTheWorkZeroWhereItWas)
{
    SettingsDataInstance.displayNumberOfDecimals = 3;
    Mdi("G10 L2 P1 X0 Y0 Z0");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    OpenProgram("g10.nc", "G21 G90 G54\nG0 X0 Y0 Z0\nG1 X60 F300\nG10 L2 P1 X7\nG0 X0\nM2\n");
    Comp_PositionPanel& workX = ShownWorkX();
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 2 && MachinePos(0) > 3.0; }, 30000));
    ModalState ahead {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(ahead));
    ASSERT_EQ(ahead.coordSystemOffset.axis[0], 7.0) << "the G10 line is read ahead";
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(300);
    EXPECT_NEAR(workX.GetValueText().getDoubleValue(), MachinePos(0), 1e-3) << workX.GetValueText();
    EXPECT_EQ(std::atof(Ask("param _coord_system_x").c_str()), 0.0);

    Mdi("G0 X0");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_NEAR(MachinePos(0), 0.0, 1e-6);
    juce::StringArray lines;
    lines.addLines(Command::GetProfileFolder().getChildFile("CoordinateSystem.txt").loadFileAsString());
    EXPECT_TRUE(lines.contains("N1 X0.0 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R0.0")) << lines.joinIntoString("\n");
    EXPECT_EQ(OpenAlert(), nullptr);
}

// The report's road for the transformation: no transformation in force, a
// G10 L3 shifting the program 5 mm in X read ahead while G1 X50 runs, Stop.
// The work readout shows the machine's X during the cut and after the stop,
// _trans_c0 is 0, G0 X10 goes to machine X 10, and the next program is
// previewed and run where it says. Before: the readout showed machine X
// minus 5 after the stop, G0 X10 went to X 15 and the next program ended at
// X 25.
TEST_F(MachineDisplayApp, AStopBeforeAReadAheadG10L3LeavesTheProgramUntransformed)
{
    SettingsDataInstance.displayNumberOfDecimals = 3;
    OpenProgram("g10l3.nc", "G21 G90 G54\nG1 X50 F300\nG10 L3 P1 D1 E0 F5 I0 J1 K0\nG0 X0\nM2\n");
    Comp_PositionPanel& workX = ShownWorkX();
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 1 && MachinePos(0) > 3.0; }, 30000));
    ASSERT_TRUE(PumpUntil([] { return Interpreter::InterpreterInstance->transform.GetC0() == 5.0; }, 5000))
        << "the G10 L3 line is read ahead";
    // The readout follows a machine that moves 5 mm a second; the shift
    // would put it 5 mm off.
    Pump(300);
    EXPECT_NEAR(workX.GetValueText().getDoubleValue(), MachinePos(0), 1.0) << workX.GetValueText();
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(300);
    const double stoppedAt = MachinePos(0);
    ASSERT_LT(stoppedAt, 45.0) << "the run ended during the cut";
    EXPECT_NEAR(workX.GetValueText().getDoubleValue(), stoppedAt, 1e-3) << workX.GetValueText();
    EXPECT_EQ(std::atof(Ask("param _trans_c0").c_str()), 0.0);

    Mdi("G0 X10");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_NEAR(MachinePos(0), 10.0, 1e-6);

    OpenProgram("next.nc", "G21 G90\nG0 X0 Y0\nG1 X20 F600\nM2\n");
    EXPECT_NEAR(GCode_LoaderInstance->GetExtent(PreviewTotalsView::Extent::FeedMax).axis[0], 20.0, 1e-6);
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() >= 1; }, 10000));
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    EXPECT_NEAR(MachinePos(0), 20.0, 1e-6);
    Shot("g10l3-next-program.png");
    EXPECT_EQ(OpenAlert(), nullptr);
}

// The report's road for the tools: tool 2 (length -5) in the spindle by
// M61 Q2, tool 3 (length -20) in the table; an M61 Q3 or a T5 read ahead
// while G1 X50 runs, Stop. Other Codes shows T2, the pipe's _current_tool
// and _selected_tool are 2; G43 G0 Z0 goes down to Z -5, and a bare M6 asks
// to change tool 2 to 2. Before: T3 was shown, the G43 move went towards
// Z -20 and ended at the limit, and M6 asked to change tool 2 to 5.
TEST_F(MachineDisplayApp, AStopBeforeAReadAheadM61OrTLeavesTheToolsAsTheyWere)
{
    for (const char* line : { "G10 L1 P2 Z-5", "G10 L1 P3 Z-20", "M61 Q2" })
    {
        Mdi(line);
        ASSERT_TRUE(PumpUntil(AtRest, 10000)) << line;
    }
    ASSERT_EQ(std::atoi(Ask("param _current_tool").c_str()), 2);
    struct Case { const char* ahead; const char* next; };
    const Case cases[] = {
        { "M61 Q3", "G43 G0 X0 Y0 Z0" },
        { "T5", "M6" },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.ahead);
        OpenProgram("tool.nc", (std::string("G21 G90 G54 G49\nG1 X50 F300\n") + k.ahead + "\nG0 X1\nM2\n").c_str());
        ClickToolbar(228);
        ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() == 1 && MachinePos(0) > 3.0; }, 30000));
        ASSERT_TRUE(PumpUntil([] {
            ModalState ahead {};
            return MotionEngineInstance->GetModalState(ahead) && (ahead.currentTool == 3 || ahead.selectedTool == 5);
        }, 5000)) << "the tool line is read ahead";
        EXPECT_TRUE(CodesShowing<Comp_ValueOtherCodes>("T2").contains("T2")) << "the cut runs with tool 2";
        ClickToolbar(229);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        Pump(300);
        ASSERT_LT(MachinePos(0), 45.0) << "the run ended during the cut";
        const juce::String codes = CodesShowing<Comp_ValueOtherCodes>("T2");
        EXPECT_TRUE(codes.endsWith(" T2")) << codes;
        EXPECT_EQ(std::atoi(Ask("param _current_tool").c_str()), 2);
        EXPECT_EQ(std::atoi(Ask("param _selected_tool").c_str()), 2);

        Mdi(k.next);
        if (std::string(k.next) == "M6")
        {
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no prompt";
            EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 2 to 2")) << OpenAlert()->getDescription();
            Shot("m6-prompt-after-stop.png");
            ClickAlertButton("OK");
        }
        ASSERT_TRUE(PumpUntil(AtRest, 20000));
        if (std::string(k.next) != "M6") EXPECT_NEAR(MachinePos(2), -5.0, 1e-6);
        EXPECT_EQ(std::atoi(Ask("param _current_tool").c_str()), 2);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

namespace
{
// The share of the 3D view's pixels on the screen that differ from its
// background: what the display shows there, not what a frame drawn on
// request would hold. -1 when the screen cannot be read.
double SceneShownOnScreen(const juce::File& folder)
{
    const juce::File shot = folder.getChildFile("screen.png");
    const juce::String command = "import -window root png:" + shot.getFullPathName().quoted() + " 2>/dev/null";
    if (std::system(command.toRawUTF8()) != 0) return -1;
    const juce::Image screen = juce::ImageFileFormat::loadFrom(shot);
    shot.deleteFile();
    if (!screen.isValid()) return -1;
    const juce::Rectangle<int> view = Comp_OpenGLInstance->getScreenBounds().getIntersection(screen.getBounds());
    const juce::Colour back(SettingsDataInstance.color3DBack);
    int drawn = 0;
    for (int y = view.getY(); y < view.getBottom(); ++y)
        for (int x = view.getX(); x < view.getRight(); ++x)
            drawn += screen.getPixelAt(x, y).getARGB() != back.getARGB() ? 1 : 0;
    return view.isEmpty() ? -1 : (double) drawn / (double) (view.getWidth() * view.getHeight());
}
}

// The limit alert covers the 3D view; when it closes the machine stands, so
// no new position asks for a frame: the view must show the scene again, not
// stay black until the operator moves the camera.
TEST_F(MachineDisplayApp, TheViewShowsTheSceneAgainAfterTheLimitAlert)
{
    OpenProgram("limit.nc", "G21 G90\nG0 X5 Y5\nG1 X60 Y40 F3000\nG1 Y400\nM30\n");
    Pump(500);
    const double before = SceneShownOnScreen(dir);
    if (before < 0) GTEST_SKIP() << "the screen cannot be read (imagemagick's import)";
    ASSERT_GT(before, 0.002) << "no scene before the run";
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 15000)) << "no alert";
    juce::AlertWindow* alert = OpenAlert();
    // Over the view, as a box over it is when the window is small.
    alert->setCentrePosition(Comp_OpenGLInstance->getScreenBounds().getCentre());
    Pump(300);
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(800);
    Shot("view-after-limit-alert.png");
    EXPECT_GT(SceneShownOnScreen(dir), before * 0.5) << "the view stayed dark after the alert";
}

// The controller's own emergency stop (its input) cuts a run short: the
// window says so in its alert and its log, as an error, not as a run that
// ended.
TEST_F(MachineDisplayApp, AnEmergencyStopTheControllerRaisesEndsTheRunWithAnAlert)
{
    FakeUdpController fake;
    ASSERT_TRUE(fake.Ok());
    ASSERT_TRUE(PumpUntil(AtRest));
    ControllerStateInstance->OpenWith(
        std::make_unique<ControllerVantrello>(*ControllerStateInstance, -1, 127u | (1u << 24), (uint16_t) fake.Port()));
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected() && ControllerStateInstance->Snapshot().firmwareAccepted; }));
    OpenProgram("long.nc", "G21 G90\nG1 X200 F600\nM30\n");
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([&fake] {
        int32_t steps[9] = {};
        fake.Position(steps);
        return steps[0] > 100;
    }, 15000)) << "the run did not move the machine";
    fake.SetEStop(true);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no alert";
    const juce::String text = "Emergency stop raised by the controller";
    EXPECT_TRUE(OpenAlert()->getDescription().contains(text)) << OpenAlert()->getDescription();
    Shot("controller-estop-alert.png");
    bool logged = false;
    for (const juce::String& line : MainFormInstance->GetLogLines()) logged = logged || line.contains(text);
    EXPECT_TRUE(logged) << MainFormInstance->GetLogLines().joinIntoString("\n");
    int32_t steps[9] = {};
    fake.Position(steps);
    EXPECT_LT(steps[0], 20000) << "the run went on to its end";
    fake.SetEStop(false);
    ClickAlertButton("OK");
    Pump(200);
    ControllerStateInstance->Close();
}

// The pipe's line while the run waits at the tool change's prompt is the
// M6's, where the machine stands and the line list shows it; -1 once the
// run is over.
TEST_F(MachineDisplayApp, ThePipesLineAtTheToolChangePromptIsTheM6s)
{
    struct Case { const char* program; int m6; };
    const Case cases[] = {
        { "G21 G90\nG1 X5 F600\nT3 M6\nG1 X10 F600\nM30\n", 2 },
        { "T4 M6\nG1 X10 F600\nM30\n", 0 },
        { "G21 G90\nM3 S1000\nG1 X5 F600\nT5\nM6\nG1 X10 F600\nM30\n", 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(PumpUntil(AtRest));
        OpenProgram("change.nc", c.program);
        ClickToolbar(228);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no prompt";
        ASSERT_TRUE(OpenAlert()->getDescription().contains("Change tool")) << OpenAlert()->getDescription();
        Pump(300);
        EXPECT_EQ(Ask("line"), std::to_string(c.m6) + "\n");
        EXPECT_EQ(MainFormInstance->GetExecutingLine(), c.m6);
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil(AtRest, 20000));
        EXPECT_EQ(Ask("line"), "-1\n");
    }
}
