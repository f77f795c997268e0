// Two approaches the program builds itself, driven through the window on the
// simulator: the catch-up of "Start From Selected Line" after a Stop in the
// middle of a cut, sampled while it moves (its crossing height, the feed it
// goes down at, the tool change it makes first); and a Home stopped during
// its search, then the next MDI line. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueOtherCodes.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Sample
{
    double t, x, y, z;
};

class ScriptEndsApp : public AppWindowTest
{
protected:
    static constexpr int startId = 228, stopId = 229, homeId = 1004, leftToolbar = 1;

    void PrepareProfile() override
    {
        SettingsData& s = SettingsDataInstance;
        s.displayStateGCodes = 1;
        s.displayStateOtherCodes = 1;
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T2 D3 Z5\nT3 D3 Z8\n", false, false, "\n"));
    }
    static double Param(const char* name) { return Interpreter::InterpreterInstance->state.globals.GetValue(name); }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    struct Point
    {
        double x, y, z;
    };
    static Point Pos()
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        return { s.machinePos[0], s.machinePos[1], s.machinePos[2] };
    }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), text);
    }

    template <typename T> static T* FindInside(juce::Component& root)
    {
        if (auto* c = dynamic_cast<T*>(&root)) return c;
        for (juce::Component* child : root.getChildren())
            if (T* found = FindInside<T>(*child)) return found;
        return nullptr;
    }

    /// The text a display row shows once the interface timer has had time to
    /// follow the machine.
    template <typename T> static juce::String RowText()
    {
        T* row = FindInside<T>(*MainWindowInstance);
        if (row == nullptr) return "(no row)";
        Pump(600);
        return row->GetText();
    }

    /// Chooses Machine > Advanced > Start From Selected Line with the
    /// display server's pointer, as a hand does: the submenu opens under the
    /// pointer.
    static void StartFromSelectedLine()
    {
        juce::Component* item = OpenSubmenu("Machine", "Advanced", "Start From Selected Line");
        ASSERT_NE(item, nullptr) << "no Machine > Advanced submenu";
        Shot("start-from-selected-line-menu.png");
        ClickMenuItem(*item);
    }

    /// Positions sampled until the run has ended.
    static std::vector<Sample> SampleRun()
    {
        std::vector<Sample> out;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "no run started";
        PumpUntil([&out, t0] {
            const Point p = Pos();
            out.push_back({ (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0, p.x, p.y, p.z });
            return AtRest();
        }, 60000);
        return out;
    }
};

const char* cutProgram = "G21 G90\n"
                         "G0 Z5\n"
                         "G0 X0 Y0\n"
                         "G1 Z-1 F300\n"
                         "G1 X40 Y40 F600\n"
                         "G1 X50 Y40\n"
                         "G1 X50 Y50\n"
                         "M30\n";
}

// Stopped in the cut at Z-1, then started from a line further on (the start
// lies at X50 Y40 Z-1): Z first rises to the height the program crosses at
// (Z5), X and Y move only up there, and Z enters the work at the feed of the
// start line (600 mm/min), not at rapid. The same from Z0, above the start.
// Before, the approach crossed at Z-1 (or at Z0) and then plunged at rapid.
TEST_F(ScriptEndsApp, StartFromSelectedLineCrossesAboveTheWorkAndEntersAtTheFeed)
{
    for (const char* from : { "Z-1", "Z0" })
    {
        SCOPED_TRACE(from);
        Open(Program("cut.nc", cutProgram));
        ClickToolbar(startId);
        ASSERT_TRUE(PumpUntil([] { return Pos().x > 10.0 && Pos().z < -0.999; }, 20000)) << "the cut did not begin";
        ClickToolbar(stopId);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        const double stopX = Pos().x, stopY = Pos().y;
        ASSERT_LT(stopX, 39.0) << "stopped inside the cut";
        ASSERT_NEAR(Pos().z, -1.0, 1e-6);
        if (juce::String(from) == "Z0") Mdi("G0 Z0");
        ASSERT_TRUE(PumpUntil(AtRest));
        const double startZ = Pos().z;

        juce::ListBox& list = CompGCodeInstance->GetList();
        const int row = 6;   // "G1 X50 Y50": it starts where "G1 X50 Y40" ends
        ClickAt(list, list.getRowPosition(row, true).getCentre());
        ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
        StartFromSelectedLine();
        const std::vector<Sample> trace = SampleRun();
        Shot((juce::String("start-from-line-") + from + ".png").toRawUTF8());
        ASSERT_GT(trace.size(), 20u);

        double lowestAcross = 1e9, highest = -1e9;
        bool enteredAtFeed = true, arrived = false;
        for (size_t i = 0; i < trace.size(); ++i)
        {
            const Sample& s = trace[i];
            highest = std::max(highest, s.z);
            // Until X and Y have reached the start, every sample off the stop
            // point is on the way across.
            arrived = arrived || std::hypot(s.x - 50.0, s.y - 40.0) < 0.01;
            if (!arrived && std::hypot(s.x - stopX, s.y - stopY) > 0.01) lowestAcross = std::min(lowestAcross, s.z);
            // Going down between Z4 and Z0: no faster than the feed allows
            // (600 mm/min is 10 mm/s; a rapid goes 40).
            if (i > 0 && s.z < 4.0 && trace[i - 1].z > 0.0 && s.z < trace[i - 1].z && s.t - trace[i - 1].t > 0.05)
                enteredAtFeed = enteredAtFeed && (trace[i - 1].z - s.z) / (s.t - trace[i - 1].t) < 12.0;
        }
        EXPECT_GE(lowestAcross, 5.0 - 1e-6) << "X and Y moved below the height the program crosses at";
        EXPECT_NEAR(highest, 5.0, 1e-6);
        EXPECT_TRUE(enteredAtFeed) << "Z went into the work at rapid";
        // The descent from Z5 to Z-1 at 10 mm/s takes at least 0.6 s. Stopped
        // at Z-1, the first samples may still stand there before the rise:
        // the bottom counts only after the descent began.
        double downFrom = -1, downTo = -1;
        for (const Sample& s : trace)
        {
            if (downFrom < 0 && s.z < 4.9 && std::hypot(s.x - 50.0, s.y - 40.0) < 1e-6) downFrom = s.t;
            if (downFrom >= 0 && downTo < 0 && s.z < -0.999) downTo = s.t;
        }
        EXPECT_GT(downTo - downFrom, 0.45) << "from " << startZ;
        // The start line and the program's end follow.
        EXPECT_NEAR(Pos().x, 50.0, 1e-6);
        EXPECT_NEAR(Pos().y, 50.0, 1e-6);
        EXPECT_NEAR(Pos().z, -1.0, 1e-6);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

namespace
{
// The plunge at 150, the cuts at 700 (rows 0..6).
const char* plungeProgram = "G21 G90\n"
                            "G0 Z10\n"
                            "G0 X10 Y10\n"
                            "G1 Z-3 F150\n"
                            "G1 Y30 F700\n"
                            "G1 X50 F700\n"
                            "M30\n";

// Tool 3 and its length from row 2 on (rows 0..7).
const char* toolProgram = "G21 G90 G17\n"
                          "T3 M6\n"
                          "G43 H3\n"
                          "G0 X0 Y0 Z10\n"
                          "G1 Z-1 F300\n"
                          "G1 X20 F600\n"
                          "G1 Y20\n"
                          "M30\n";
}

// Stopped in the cut after the plunge, then started from the next cut (its
// start at X10 Y30 Z-3): after crossing at Z10, Z goes down to the start at
// the program's own plunge feed, 150 mm/min (13 mm in 5.2 s), not at the
// start line's 700 (1.1 s). Before, it went into the material at 700.
TEST_F(ScriptEndsApp, StartFromSelectedLineGoesDownAtTheProgramsPlungeFeed)
{
    Open(Program("plunge.nc", plungeProgram));
    ClickToolbar(startId);
    ASSERT_TRUE(PumpUntil([] { return Pos().y > 12.0 && Pos().z < -2.999; }, 30000)) << "the cut did not begin";
    ClickToolbar(stopId);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    ASSERT_LT(Pos().y, 29.0) << "stopped inside the cut";

    juce::ListBox& list = CompGCodeInstance->GetList();
    const int row = 5;   // "G1 X50 F700"
    ClickAt(list, list.getRowPosition(row, true).getCentre());
    ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
    StartFromSelectedLine();
    const std::vector<Sample> trace = SampleRun();
    Shot("start-from-line-plunge.png");
    ASSERT_GT(trace.size(), 20u);

    // From Z9 to Z-2 over the start: 11 mm, 4.4 s at 150 mm/min.
    double from = -1, to = -1;
    for (const Sample& s : trace)
    {
        if (std::hypot(s.x - 10.0, s.y - 30.0) > 1e-6) continue;
        if (from < 0 && s.z < 9.0) from = s.t;
        if (from >= 0 && to < 0 && s.z < -2.0) to = s.t;
    }
    ASSERT_GE(from, 0.0) << "Z did not go down over the start";
    ASSERT_GE(to, 0.0);
    EXPECT_GT(to - from, 4.0) << "faster than the plunge's 150 mm/min";
    EXPECT_LT(to - from, 6.0) << "slower than the plunge's 150 mm/min";
    EXPECT_NEAR(Pos().x, 50.0, 1e-6);
    EXPECT_NEAR(Pos().z, -3.0, 1e-6);
    EXPECT_EQ(OpenAlert(), nullptr);
}

// Tool 2 (length 5) in the spindle, started from a line after the program's
// T3 M6 and G43 H3: the tool-change prompt comes first, before anything
// moves; once it is answered the start line cuts with tool 3 in the spindle
// and tool 3's length (8) in force. Before, there was no prompt, and tool 2
// cut with tool 3's length, 3 mm deeper than programmed.
TEST_F(ScriptEndsApp, StartFromSelectedLineChangesToTheProgramsToolFirst)
{
    Mdi("M61 Q2");
    ASSERT_TRUE(PumpUntil(AtRest));
    ASSERT_EQ(Param("_current_tool"), 2.0);
    Open(Program("tools.nc", toolProgram));
    const Point before = Pos();

    juce::ListBox& list = CompGCodeInstance->GetList();
    const int row = 6;   // "G1 Y20"
    ClickAt(list, list.getRowPosition(row, true).getCentre());
    ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
    StartFromSelectedLine();
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool-change prompt";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 2 to 3")) << OpenAlert()->getDescription();
    Shot("start-from-line-tool-change.png");
    EXPECT_NEAR(Pos().x, before.x, 1e-6) << "moved before the tool change";
    EXPECT_NEAR(Pos().y, before.y, 1e-6) << "moved before the tool change";
    EXPECT_NEAR(Pos().z, before.z, 1e-6) << "moved before the tool change";
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 30000));
    Pump(200);
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_EQ(Param("_current_tool"), 3.0);
    EXPECT_EQ(Param("_tooloff_z"), 8.0);
    // G1 Y20 at Z-1 with tool 3's length: machine Z 7.
    EXPECT_NEAR(Pos().x, 20.0, 1e-6);
    EXPECT_NEAR(Pos().y, 20.0, 1e-6);
    EXPECT_NEAR(Pos().z, 7.0, 1e-6);
}

// Home with X homed first towards its minus switch, on an input; the
// simulator has no switch, so X searches on, and Stop ends the search. The
// modal display then shows the state before Home (G00, absolute, the feed of
// before), not the homing move's G38.1 and F; the next MDI line of bare axis
// words goes to its target and stops there. Before, it drove X on towards
// the hard stop.
TEST_F(ScriptEndsApp, AStoppedHomeLeavesNoHomingModeAndTheNextMdiMoveEndsAtItsTarget)
{
    SettingsData& s = SettingsDataInstance;
    s.homeOrder[0] = 1;
    s.homeDir[0] = -1;
    s.refLimitNegPin[0] = 1;
    s.speedHome = 600.0;
    SettingsHandOut::HandOut();
    MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetStateTab().setCurrentTabIndex(0);

    Mdi("G0 X0 F800");
    ASSERT_TRUE(PumpUntil(AtRest));
    const juce::String codesBefore = RowText<Comp_ValueGCodes>();
    const juce::String otherBefore = RowText<Comp_ValueOtherCodes>();
    ASSERT_TRUE(codesBefore.startsWith("G00 ")) << codesBefore;
    ASSERT_TRUE(otherBefore.startsWith("F800.0")) << otherBefore;

    juce::Toolbar* bar = MainFormInstance->GetLayoutMain().GetToolbar(leftToolbar);
    juce::Component* home = nullptr;
    for (int i = 0; bar != nullptr && i < bar->getNumItems(); ++i)
        if (bar->getItemId(i) == homeId) home = bar->getItemComponent(i);
    ASSERT_NE(home, nullptr) << "the left toolbar has its Home button";
    Cmd().RefreshAll();
    Pump(100);
    ClickCentre(*home);
    ASSERT_TRUE(PumpUntil([] { return Pos().x < -8.0; }, 10000)) << "the search did not begin";
    EXPECT_TRUE(RowText<Comp_ValueGCodes>().startsWith("G38.1")) << "during the search";
    ClickToolbar(stopId);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Shot("home-stopped-codes.png");
    EXPECT_EQ(RowText<Comp_ValueGCodes>(), codesBefore);
    EXPECT_EQ(RowText<Comp_ValueOtherCodes>(), otherBefore);
    EXPECT_EQ(OpenAlert(), nullptr);

    const double stoppedAt = Pos().x;
    ASSERT_LT(stoppedAt, -8.0);
    Mdi("X-4");
    ASSERT_TRUE(PumpUntil(AtRest, 10000)) << "the move did not end";
    Pump(300);
    EXPECT_NEAR(Pos().x, -4.0, 1e-6) << "stopped at " << stoppedAt;
    EXPECT_EQ(OpenAlert(), nullptr);
    Shot("home-stopped-then-mdi.png");
}
