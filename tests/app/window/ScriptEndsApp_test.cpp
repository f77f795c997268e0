// Two approaches the program builds itself, driven through the window on the
// simulator: the catch-up of "Start From Selected Line" after a Stop in the
// middle of a cut, sampled while it moves (its crossing height, the feed it
// goes down at, the tool change it makes first); the moves to the selected
// line with another tool in the spindle, after a zero on the MDI line and
// from a stop in the cut, sampled the same way; and a Home stopped during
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
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueOtherCodes.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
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
    /// Clicks `row` of the line list. The list may still scroll to the line
    /// a run ended at when the click comes (once seen under load: the row
    /// below was hit); a hand then clicks the right row again.
    static void SelectRow(int row)
    {
        juce::ListBox& list = CompGCodeInstance->GetList();
        for (int attempt = 0; attempt < 3 && (attempt == 0 || CompGCodeInstance->GetSelectedRow() != row); ++attempt)
        {
            list.scrollToEnsureRowIsOnscreen(row);
            Pump(100);
            ClickAt(list, list.getRowPosition(row, true).getCentre());
            PumpUntil([row] { return CompGCodeInstance->GetSelectedRow() == row; }, 500);
        }
        ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
    }

    static constexpr int startId = 228, stopId = 229, homeId = 1004, leftToolbar = 1;

    void PrepareProfile() override
    {
        SettingsData& s = SettingsDataInstance;
        s.displayStateGCodes = 1;
        s.displayStateOtherCodes = 1;
        s.displayNumberOfDecimals = 3;
        s.units = 0;
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T2 D3 Z5\nT3 D3 Z8\n", false, false, "\n"));
    }
    static double Param(const char* name) { return Interpreter::InterpreterInstance->state.globals.GetValue(name); }
    /// The work position's readout of an axis, as the panel shows it.
    static juce::String WorkReadout(int axis)
    {
        Comp_PositionTab& tabs = MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetPositionTab();
        tabs.setCurrentTabIndex(0);
        return tabs.GetWorkPage().GetPanel(axis)->GetValueText();
    }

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

    /// Positions sampled until the run has ended (or `until` holds).
    static std::vector<Sample> SampleRun(const std::function<bool()>& until = AtRest)
    {
        std::vector<Sample> out;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "no run started";
        PumpUntil([&out, t0, &until] {
            const Point p = Pos();
            out.push_back({ (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0, p.x, p.y, p.z });
            return until();
        }, 60000);
        return out;
    }

    /// The lowest Z at which X or Y stood away from `from` before they first
    /// reached (x, y): the height the move crossed at.
    static double LowestAcross(const std::vector<Sample>& trace, const Point& from, double x, double y)
    {
        bool over = false;
        double lowest = 1e9;
        for (const Sample& s : trace)
        {
            over = over || std::hypot(s.x - x, s.y - y) < 1e-6;
            if (!over && std::hypot(s.x - from.x, s.y - from.y) > 1e-6) lowest = std::min(lowest, s.z);
        }
        return lowest;
    }

    /// The time Z takes, over (x, y), to go down from `from` to `to`: from
    /// the first sample there below `from` to the first below `to`; -1 when
    /// it never does.
    static double Descent(const std::vector<Sample>& trace, double x, double y, double from, double to)
    {
        double begin = -1;
        for (const Sample& s : trace)
        {
            if (std::hypot(s.x - x, s.y - y) > 1e-6) continue;
            if (begin < 0 && s.z < from) begin = s.t;
            if (begin >= 0 && s.z < to) return s.t - begin;
        }
        return -1;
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

        const int row = 6;   // "G1 X50 Y50": it starts where "G1 X50 Y40" ends
        SelectRow(row);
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

    const int row = 5;   // "G1 X50 F700"
    SelectRow(row);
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
// T3 M6 and G43 H3: the tool-change prompt comes first, before X and Y move
// (Z only rises, to the program's clearance for tool 2: the program crosses
// at work Z10 with tool 3, machine Z18; tool 2's tip is there at machine
// Z15); once it is answered the start line cuts with tool 3 in the spindle
// and tool 3's length (8) in force. Before, there was no prompt, and tool 2
// cut with tool 3's length, 3 mm deeper than programmed.
TEST_F(ScriptEndsApp, StartFromSelectedLineChangesToTheProgramsToolFirst)
{
    Mdi("M61 Q2");
    ASSERT_TRUE(PumpUntil(AtRest));
    ASSERT_EQ(Param("_current_tool"), 2.0);
    Open(Program("tools.nc", toolProgram));
    const Point before = Pos();

    const int row = 6;   // "G1 Y20"
    SelectRow(row);
    StartFromSelectedLine();
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool-change prompt";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 2 to 3")) << OpenAlert()->getDescription();
    Shot("start-from-line-tool-change.png");
    EXPECT_NEAR(Pos().x, before.x, 1e-6) << "moved before the tool change";
    EXPECT_NEAR(Pos().y, before.y, 1e-6) << "moved before the tool change";
    EXPECT_NEAR(Pos().z, 15.0, 1e-6) << "from Z " << before.z;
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

namespace
{
// The program of a machinist's afternoon (rows 0..14): tool 2 cuts at
// X0..X10, tool 3 at X20..X30.
const char* twoToolProgram = "T2 M6\n"
                             "G43 H2\n"
                             "G0 Z10\n"
                             "G0 X0 Y0\n"
                             "G1 Z-1 F100\n"
                             "G1 X10 F500\n"
                             "G0 Z10\n"
                             "T3 M6\n"
                             "G43 H3\n"
                             "G0 X20 Y0\n"
                             "G0 Z5\n"
                             "G1 Z-1 F100\n"
                             "G1 X30 F500\n"
                             "G0 Z10\n"
                             "M2\n";
}

// Tool 2 stopped in its cut (work Z-1), started again from tool 3's cut "G1
// X30 F500", with tools of very different lengths each way round (the table
// set on the MDI line) on a machine whose Z travels up to machine Z40. Z rises
// alone, before the prompt, to where the program crossed with tool 2 in the
// spindle (its G0 Z10: machine Z15, Z35 or Z20), above the cut and within the
// travel; at the prompt the readout shows tool 2's tip at work Z10 and tool
// 2's length is in force. A Stop at the prompt ends the run there with nothing
// of tool 3 in force. Started again and answered: X and Y move no lower than
// tool 3's clearance (the program's G0 Z5 with tool 3's length), Z comes down
// over the start at rapid to it and then at the plunge's 100 mm/min, and the
// rest of the program runs with tool 3's length; nothing reaches the travel's
// limit. Last, with tool 2 higher up: no rise, the prompt up there, and the
// same after it. With the travel cut to Z28 no rise of tool 2 fits (its
// crossing is at Z35, its tip at the program's clearance would be at Z30):
// the restart says so and nothing moves. Before, the prompt came at once with
// tool 2 in the cut (5 mm and 8 mm; 10 mm and 25 mm: it stayed there through
// the prompt), and with 25 mm and 10 mm the rise aimed at machine Z50 and
// stopped at the limit with "Machine limit reached".
TEST_F(ScriptEndsApp, StartFromSelectedLineLiftsTheToolOutOfTheCutBeforeTheToolChange)
{
    // `promptZ`: machine Z at the prompt, -1 when the restart is refused;
    // `clear`: tool 3's clearance and `depth` the cut's machine Z with it;
    // `highZ`: where tool 2 stands for the last pass; `top`: the Z travel.
    struct Case { const char* name; double length2, length3, top, promptZ, clear, depth, highZ; };
    const Case cases[] = {
        { "tool 2 5 mm, tool 3 8 mm", 5, 8, 40, 15, 13, 7, 25 },
        { "tool 2 25 mm, tool 3 10 mm", 25, 10, 40, 35, 15, 9, 38 },
        { "tool 2 10 mm, tool 3 25 mm", 10, 25, 40, 20, 30, 24, 28 },
        { "tool 2 25 mm, travel to Z28", 25, 10, 28, -1, 0, 0, 0 },
    };
    const int row = 12;   // "G1 X30 F500"
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String key(&c - cases);
        SettingsDataInstance.motionLimitPos[2] = 40;
        SettingsHandOut::HandOut();
        Mdi("G49 G53 G0 Z0");
        Mdi("G53 G0 X0 Y0");
        Mdi((juce::String("G10 L1 P2 Z") + juce::String(c.length2)).toRawUTF8());
        Mdi((juce::String("G10 L1 P3 Z") + juce::String(c.length3)).toRawUTF8());
        Mdi("M61 Q2");
        ASSERT_TRUE(PumpUntil(AtRest));
        Open(Program("two-tools.nc", twoToolProgram));
        ClickToolbar(startId);
        // The program's own first change, to the tool already in the spindle.
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no prompt for T2";
        ClickAlertButton("OK");
        const double cutZ = c.length2 - 1.0;
        ASSERT_TRUE(PumpUntil([cutZ] { return Pos().x > 0.5 && std::fabs(Pos().z - cutZ) < 0.001; }, 30000))
            << "the cut did not begin";
        ClickToolbar(stopId);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        const Point stop = Pos();
        ASSERT_LT(stop.x, 9.5) << "stopped inside the cut";
        ASSERT_NEAR(stop.z, cutZ, 1e-6);
        ASSERT_EQ(Param("_current_tool"), 2.0);
        SettingsDataInstance.motionLimitPos[2] = c.top;
        SettingsHandOut::HandOut();
        const int logBefore = MainFormInstance->GetLogLines().size();

        if (c.promptZ < 0)
        {
            SelectRow(row);
            StartFromSelectedLine();
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "nothing said";
            const juce::String said = OpenAlert()->getDescription();
            Shot("restart-rise-beyond-travel.png");
            EXPECT_TRUE(said.contains("Can not rise clear of the work before the tool change: tool 2 needs machine Z "
                                      "30.000, above the Z travel limit 28.000")) << said;
            ClickAlertButton("OK");
            ASSERT_TRUE(PumpUntil(AtRest, 10000));
            EXPECT_NEAR(Pos().x, stop.x, 1e-6) << "moved";
            EXPECT_NEAR(Pos().z, stop.z, 1e-6) << "moved";
            EXPECT_EQ(Param("_current_tool"), 2.0);
            continue;
        }
        // `mdi`: what is typed before the start; `at`: machine Z at the
        // prompt.
        struct Pass { const char* name; juce::String mdi; bool answer; double at; };
        const Pass passes[] = {
            { "from the cut, Stop at the prompt", {}, false, c.promptZ },
            { "from the rise, OK", {}, true, c.promptZ },
            { "from higher up, OK", "M61 Q2 G43 H2 G53 G0 Z" + juce::String(c.highZ), true, c.highZ },
        };
        for (const Pass& pass : passes)
        {
            SCOPED_TRACE(pass.name);
            if (pass.mdi.isNotEmpty())
            {
                Mdi(pass.mdi.toRawUTF8());
                ASSERT_TRUE(PumpUntil([&pass] { return AtRest() && std::fabs(Pos().z - pass.at) < 1e-6; }, 10000))
                    << "Z " << Pos().z;
                ASSERT_EQ(Param("_current_tool"), 2.0);
            }
            const Point from = Pos();
            SelectRow(row);
            StartFromSelectedLine();
            const std::vector<Sample> toPrompt = SampleRun([] { return OpenAlert() != nullptr || AtRest(); });
            ASSERT_NE(OpenAlert(), nullptr) << "no tool-change prompt";
            EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 2 to 3")) << OpenAlert()->getDescription();
            Pump(300);
            Shot(("restart-tool-prompt-" + key + "-" + juce::String(&pass - passes) + ".png").toRawUTF8());
            double highest = -1e9;
            for (const Sample& s : toPrompt)
            {
                highest = std::max(highest, s.z);
                ASSERT_TRUE(std::hypot(s.x - from.x, s.y - from.y) < 1e-6) << "X or Y moved before the change, at Z " << s.z;
            }
            RecordProperty((key + "_" + juce::String(&pass - passes) + "_prompt_machine_z").toStdString(),
                           juce::String(Pos().z).toStdString());
            EXPECT_NEAR(Pos().z, pass.at, 1e-6) << "from Z " << from.z;
            EXPECT_LE(highest, c.top + 1e-6);
            const juce::String readout = juce::String(pass.at - c.length2, 3);
            EXPECT_EQ(WorkReadout(2), readout) << "the readout during the prompt";
            EXPECT_EQ(Param("_current_tool"), 2.0);
            EXPECT_EQ(Param("_tooloff_z"), c.length2);
            if (!pass.answer)
            {
                ClickToolbar(stopId);
                ASSERT_TRUE(PumpUntil([] { return AtRest() && OpenAlert() == nullptr; }, 10000)) << "the run goes on";
                Pump(600);
                EXPECT_EQ(Param("_current_tool"), 2.0);
                EXPECT_EQ(Param("_tooloff_z"), c.length2);
                EXPECT_EQ(WorkReadout(2), readout) << "after the stop at the prompt";
                EXPECT_NEAR(Pos().z, pass.at, 1e-6);
                continue;
            }
            ClickAlertButton("OK");
            const std::vector<Sample> trace = SampleRun();
            Shot(("restart-tool-changed-" + key + "-" + juce::String(&pass - passes) + ".png").toRawUTF8());
            ASSERT_GT(trace.size(), 20u);
            for (const Sample& s : trace) highest = std::max(highest, s.z);
            EXPECT_GE(LowestAcross(trace, from, 20.0, 0.0), c.clear - 1e-6) << "X and Y moved below tool 3's clearance";
            EXPECT_LE(highest, c.top + 1e-6);
            // Over the start: at rapid down to the clearance when above it
            // (the plunge feed takes 0.6 s a mm), then the last 5 mm less the
            // margins at 100 mm/min, 3 s.
            const double above = std::max(pass.at, from.z) - c.clear;
            if (above > 2.0)
            {
                const double rapidDown = Descent(trace, 20.0, 0.0, c.clear + above - 0.5, c.clear + 0.5);
                ASSERT_GE(rapidDown, 0.0) << "Z did not come down over the start";
                RecordProperty((key + "_" + juce::String(&pass - passes) + "_rapid_down_s").toStdString(),
                               juce::String(rapidDown).toStdString());
                EXPECT_LT(rapidDown, (above - 1.0) / (100.0 / 60.0) / 2.0) << "not at rapid above the clearance";
            }
            const double down = Descent(trace, 20.0, 0.0, c.clear - 0.5, c.depth + 0.5);
            RecordProperty((key + "_" + juce::String(&pass - passes) + "_plunge_s").toStdString(), juce::String(down).toStdString());
            EXPECT_GT(down, 2.4) << "faster than the plunge's 100 mm/min";
            EXPECT_LT(down, 3.6) << "slower than the plunge's 100 mm/min";
            EXPECT_EQ(OpenAlert(), nullptr);
            EXPECT_EQ(Param("_current_tool"), 3.0);
            EXPECT_EQ(Param("_tooloff_z"), c.length3);
            // The last line, G0 Z10, with tool 3's length.
            EXPECT_NEAR(Pos().x, 30.0, 1e-6);
            EXPECT_NEAR(Pos().z, 10.0 + c.length3, 1e-6);
            Pump(600);
            EXPECT_EQ(WorkReadout(2), "10.000");
        }
        const juce::StringArray& log = MainFormInstance->GetLogLines();
        for (int i = logBefore; i < log.size(); ++i)
            EXPECT_FALSE(log[i].contains("Machine limit reached")) << log[i];
    }
}

namespace
{
// A program that crosses before it names a height, then goes down at rapid
// to its clearance and plunges at its own feed (rows 0..7), in millimetres
// and in inches (clearance 0.2 in = 5.08 mm, plunge 6 in/min = 152.4
// mm/min).
const char* crossFirstMm = "G21 G90 G17\n"
                           "G0 X0 Y0\n"
                           "G0 Z5\n"
                           "G1 Z-1 F150\n"
                           "G1 X40 F600\n"
                           "G1 Y40\n"
                           "G0 Z20\n"
                           "M2\n";
const char* crossFirstInch = "G20 G90 G17\n"
                             "G0 X0 Y0\n"
                             "G0 Z0.2\n"
                             "G1 Z-0.04 F6\n"
                             "G1 X1.6 F24\n"
                             "G1 Y1.6\n"
                             "G0 Z0.8\n"
                             "M2\n";
}

// The machine at Z20, started from "G1 Y40" (its start X40 Y0 at the
// cut's depth): across at Z20, down at rapid to the program's clearance
// (Z5), then at the program's plunge feed to the start. The same for a
// program in inches and for a start from a bookmark. Before, the clearance
// was taken from where the machine stood when the run began (Z20): Z came
// down all the way at the plunge feed, 21 mm at 150 mm/min.
TEST_F(ScriptEndsApp, StartFromALineAboveTheClearanceComesDownAtRapidFirst)
{
    // x: the start's X and the cut's length in Y (mm).
    struct Case { const char* name; const char* program; bool bookmark; double x, clear, bottom, feed; };
    const Case cases[] = {
        { "mm", crossFirstMm, false, 40.0, 5.0, -1.0, 150.0 },
        { "inch", crossFirstInch, false, 40.64, 5.08, -1.016, 152.4 },
        { "bookmark", crossFirstMm, true, 40.0, 5.0, -1.0, 150.0 },
    };
    const int row = 5;   // "G1 Y40"
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mdi("G21 G90 G0 X0 Y0 Z20");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(Pos().z - 20.0) < 1e-6; }, 10000)) << "Z " << Pos().z;
        Open(Program((juce::String(c.name) + ".nc").toRawUTF8(), c.program));
        juce::ListBox& list = CompGCodeInstance->GetList();
        SelectRow(row);
        if (c.bookmark)
        {
            juce::Component* toggle = OpenSubmenu("Program", "Bookmarks", "Toggle");
            ASSERT_NE(toggle, nullptr);
            ClickMenuItem(*toggle);
            ASSERT_TRUE(PumpUntil([row] { return CompGCodeInstance->IsBookmarked(row); }, 3000)) << "no bookmark";
            // Started from the bookmark, with another row selected.
            ClickAt(list, list.getRowPosition(1, true).getCentre());
            juce::Component* start = OpenSubmenu("Machine", "Advanced", "Start From Bookmark To End");
            ASSERT_NE(start, nullptr);
            ClickMenuItem(*start);
        }
        else
            StartFromSelectedLine();
        const std::vector<Sample> trace = SampleRun();
        Shot((juce::String("restart-from-z20-") + c.name + ".png").toRawUTF8());
        ASSERT_GT(trace.size(), 20u);
        // Over the start: Z20 to just above the clearance at rapid (1.2 s
        // on the simulator; the plunge feed would take 5.6 s for these 14
        // mm), then from 0.5 mm below the clearance to 0.5 mm above the
        // bottom at the plunge feed.
        const double rapidDown = Descent(trace, c.x, 0.0, 19.5, c.clear + 0.5);
        ASSERT_GE(rapidDown, 0.0) << "Z did not come down over the start";
        EXPECT_LT(rapidDown, (19.0 - c.clear) / (c.feed / 60.0) / 2.0) << "not at rapid above the clearance";
        const double plunge = Descent(trace, c.x, 0.0, c.clear - 0.5, c.bottom + 0.5);
        const double expected = (c.clear - c.bottom - 1.0) / (c.feed / 60.0);
        EXPECT_GT(plunge, expected * 0.85) << "faster than the plunge feed";
        EXPECT_LT(plunge, expected * 1.3) << "slower than the plunge feed";
        // Across only up there.
        bool over = false;
        for (const Sample& s : trace)
        {
            over = over || std::hypot(s.x - c.x, s.y) < 1e-6;
            if (!over && std::hypot(s.x, s.y) > 1e-6)
            {
                EXPECT_GE(s.z, 20.0 - 1e-6) << "crossed low at X " << s.x;
            }
        }
        EXPECT_NEAR(Pos().x, c.x, 1e-6);
        EXPECT_NEAR(Pos().y, c.x, 1e-6);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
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

namespace
{
/// The lowest machine Z of `trace`.
double Lowest(const std::vector<Sample>& trace)
{
    double lowest = 1e9;
    for (const Sample& s : trace) lowest = std::min(lowest, s.z);
    return lowest;
}
}

// Tool 3's cut "G1 X30 F500" (row 12, its end X30 Y0 at work Z-1) selected
// with tool 2 in the spindle, with tools of very different lengths each way
// round, then with tool 3 but without its length in force, then with tool 3
// and its length: Machine > Move > To Selected Line and Work Position >
// Selected Line refuse, nothing moves and the box names the tool the line
// needs and the one in the spindle; with tool 3 and H3 the move goes there.
// To Selected Line XY runs with any tool, from a tool standing 5 mm deep:
// it crosses with the spindle's tip at the program's clearance (work Z5)
// or higher. No sample has the tip below the line's depth. Before, the move
// took tool 2 (25 mm) to tool 3's depth, machine Z9: work Z-16, 15 mm below
// the cut, the last 10 mm at rapid; the XY form crossed with the 25 mm tool
// at machine Z20, its tip 5 mm in the work.
TEST_F(ScriptEndsApp, MoveToSelectedLineAccountsForTheToolInTheSpindle)
{
    // `spindle`/`h`: the tool in the spindle and the length in force (H0:
    // G49); `refused`: the two commands are refused; `said`: what the box
    // says then.
    struct Case { const char* name; double length2, length3; int spindle, h; bool refused; const char* said; };
    const Case cases[] = {
        { "tool 2 25 mm in the spindle, the line's tool 3 10 mm", 25, 10, 2, 2, true,
          "the selected line is cut with tool 3 (length 10.000 mm in force), the spindle holds tool 2 (length "
          "25.000 mm in force)" },
        { "tool 2 10 mm in the spindle, the line's tool 3 25 mm", 10, 25, 2, 2, true,
          "the selected line is cut with tool 3 (length 25.000 mm in force), the spindle holds tool 2 (length "
          "10.000 mm in force)" },
        { "tool 3 in the spindle without its length", 25, 10, 3, 0, true,
          "the selected line is cut with tool 3 at length 10.000 mm, the length in force for it is 0.000 mm" },
        { "tool 3 10 mm in the spindle with its length", 25, 10, 3, 3, false, "" },
    };
    const int row = 12;   // "G1 X30 F500"
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String key(&c - cases);
        const double spindleLength = c.spindle == 2 ? c.length2 : c.length3;
        // Where the spindle's tip is at the line's depth: no sample lower.
        const double tipAtDepth = -1.0 + spindleLength;
        for (const juce::String& line : { juce::String("G49 G53 G0 Z0"), juce::String("G53 G0 X0 Y0"),
                                         "G10 L1 P2 Z" + juce::String(c.length2), "G10 L1 P3 Z" + juce::String(c.length3),
                                         "M61 Q" + juce::String(c.spindle),
                                         c.h > 0 ? "G43 H" + juce::String(c.h) : juce::String("G49"),
                                         "G53 G0 Z" + juce::String(10.0 + spindleLength) })
        {
            Mdi(line.toRawUTF8());
            ASSERT_TRUE(PumpUntil(AtRest, 10000)) << line;
        }
        Open(Program("two-tools.nc", twoToolProgram));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                              10000));
        SelectRow(row);

        struct Command { const char* sub; const char* item; };
        for (const Command& command : { Command{ "Move", "To Selected Line" }, Command{ "Work Position", "Selected Line" } })
        {
            SCOPED_TRACE(command.item);
            const Point from = Pos();
            const double workOffsetZ = Param("_workoff_z");
            juce::Component* item = OpenSubmenu("Machine", command.sub, command.item);
            ASSERT_NE(item, nullptr) << "no Machine > " << command.sub << " > " << command.item;
            ClickMenuItem(*item);
            if (!c.refused)
            {
                if (juce::String(command.sub) != "Move") continue;   // sets the work position only
                const std::vector<Sample> trace = SampleRun();
                EXPECT_EQ(OpenAlert(), nullptr);
                RecordProperty((key + "_lowest_machine_z").toStdString(), juce::String(Lowest(trace)).toStdString());
                EXPECT_GE(Lowest(trace), tipAtDepth - 1e-6);
                EXPECT_GE(LowestAcross(trace, from, 30.0, 0.0), 5.0 + c.length3 - 1e-6) << "crossed below the clearance";
                EXPECT_NEAR(Pos().x, 30.0, 1e-6);
                EXPECT_NEAR(Pos().z, tipAtDepth, 1e-6) << "not at the line's depth";
                continue;
            }
            std::vector<Sample> trace;
            PumpUntil([&trace] {
                const Point p = Pos();
                trace.push_back({ 0, p.x, p.y, p.z });
                return OpenAlert() != nullptr;
            }, 5000);
            ASSERT_NE(OpenAlert(), nullptr) << "nothing said";
            const juce::String said = OpenAlert()->getDescription();
            Shot(("selected-line-other-tool-" + key + ".png").toRawUTF8());
            EXPECT_TRUE(said.contains(c.said)) << said;
            EXPECT_TRUE(MainFormInstance->GetStatusText().contains(c.said)) << MainFormInstance->GetStatusText();
            ClickAlertButton("OK");
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
            Pump(300);
            EXPECT_EQ(MotionEngineInstance->GetState(), 0) << "moved";
            EXPECT_NEAR(Lowest(trace), from.z, 1e-6) << "moved";
            EXPECT_NEAR(Pos().x, from.x, 1e-6) << "moved";
            EXPECT_NEAR(Pos().z, from.z, 1e-6) << "moved";
            EXPECT_EQ(Param("_workoff_z"), workOffsetZ) << "the work position changed";
        }
        if (!c.refused) continue;

        // The XY form from a tool standing 5 mm deep at X0 Y0: up to where
        // the spindle's tip is as high as the program's crossing (work Z5),
        // then across, and no lower.
        const double deep = -5.0 + spindleLength;
        Mdi(("G53 G0 Z" + juce::String(deep)).toRawUTF8());
        ASSERT_TRUE(PumpUntil([deep] { return AtRest() && std::fabs(Pos().z - deep) < 1e-6; }, 10000));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                              10000));
        ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
        const Point from = Pos();
        juce::Component* xy = OpenSubmenu("Machine", "Move", "To Selected Line XY");
        ASSERT_NE(xy, nullptr);
        ClickMenuItem(*xy);
        const std::vector<Sample> trace = SampleRun();
        EXPECT_EQ(OpenAlert(), nullptr);
        const double cross = 5.0 + std::max(spindleLength, c.length3);
        const double across = LowestAcross(trace, from, 30.0, 0.0);
        RecordProperty((key + "_xy_cross_machine_z").toStdString(), juce::String(across).toStdString());
        EXPECT_GE(across, cross - 1e-6) << "crossed with the tip below the program's clearance";
        EXPECT_GE(Lowest(trace), from.z - 1e-6) << "went down";
        EXPECT_NEAR(Pos().x, 30.0, 1e-6);
        EXPECT_NEAR(Pos().z, cross, 1e-6);
    }
}

// Tool 2 (25 mm) stopped 1 mm deep at machine Z24, a program whose first
// line that moves is "G28 G91 Z0." (to the G28 position, machine Z0: below
// where the tool stands) before its "T1 M6", started from tool 1's "N110
// Y35.": before the prompt Z rises to where tool 2's tip is as high as the
// program's clearance (tool 1's G43 Z15., machine Z35 with its 20 mm: Z40
// for 25 mm), X and Y stay. Before, the G28 was taken as tool 2's crossing
// height: the prompt came with the tool still in the cut, at machine Z24.
TEST_F(ScriptEndsApp, TheRiseBeforeTheRestartsToolChangeLeavesTheWorkAfterAG28BelowTheTool)
{
    const juce::File program = juce::File(VT_SHARED_DATA_DIR).getChildFile("gcode/post-style/mill-contour.nc");
    if (!program.existsAsFile()) GTEST_SKIP() << "no shared data at " << program.getFullPathName();
    SettingsDataInstance.motionLimitPos[2] = 60;
    SettingsHandOut::HandOut();
    for (const char* line : { "G49 G53 G0 Z0", "G53 G0 X0 Y0", "G10 L1 P1 Z20", "G10 L1 P2 Z25", "M61 Q2", "G43 H2",
                              "G0 X20 Y20", "G1 Z-1 F300" })
    {
        Mdi(line);
        ASSERT_TRUE(PumpUntil(AtRest, 10000)) << line;
    }
    ASSERT_NEAR(Pos().z, 24.0, 1e-6);
    Open(program);
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                          10000));
    int row = -1;
    for (int r = 0; r < CompGCodeInstance->GetLineCount() && row < 0; ++r)
        if (CompGCodeInstance->GetProgram()->GetLineText(r).trim() == "N110 Y35.") row = r;
    ASSERT_GE(row, 0) << "no N110";
    SelectRow(row);
    const Point from = Pos();
    StartFromSelectedLine();
    const std::vector<Sample> toPrompt = SampleRun([] { return OpenAlert() != nullptr || AtRest(); });
    ASSERT_NE(OpenAlert(), nullptr) << "no tool-change prompt";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 2 to 1")) << OpenAlert()->getDescription();
    Pump(300);
    Shot("restart-after-g28-prompt.png");
    RecordProperty("prompt_machine_z", juce::String(Pos().z).toStdString());
    for (const Sample& s : toPrompt)
        ASSERT_TRUE(std::hypot(s.x - from.x, s.y - from.y) < 1e-6) << "X or Y moved before the change, at Z " << s.z;
    // Tool 2's tip above the work (work Z0 is machine Z25 with it), as high
    // as the program's clearance.
    EXPECT_GT(Pos().z, 25.0);
    EXPECT_NEAR(Pos().z, 40.0, 1e-6);
    ClickToolbar(stopId);
    ASSERT_TRUE(PumpUntil([] { return AtRest() && OpenAlert() == nullptr; }, 10000)) << "the run goes on";
    EXPECT_EQ(Param("_current_tool"), 2.0);
}

namespace
{
// Tool 2's cuts at work Z-2 (rows 0..14): the first along X at Y0, the
// second along X at Y20; the program crosses at work Z8 and goes down at
// rapid to Z3 before each plunge.
const char* offsetProgram = "G21 G90 G17\n"
                            "G43 H2\n"
                            "G0 Z8\n"
                            "G0 X0 Y0\n"
                            "G0 Z3\n"
                            "G1 Z-2 F150\n"
                            "G1 X40 F300\n"
                            "G0 Z8\n"
                            "G0 X60 Y20\n"
                            "G0 Z3\n"
                            "G1 Z-2 F150\n"
                            "G1 X80 F300\n"
                            "G0 Z8\n"
                            "G0 X0 Y0\n"
                            "M2\n";
}

class SelectedLineApp : public ScriptEndsApp
{
protected:
    static constexpr double toolLength = 10.0;

    /// Tool 2 (10 mm) in the spindle with its length in force, no work
    /// offsets, the machine at X0 Y0 Z35.
    static void Prepare()
    {
        for (const char* line : { "G92.1", "G54", "G10 L2 P1 X0 Y0 Z0", "G49 G53 G0 Z35", "G53 G0 X0 Y0",
                                  "G10 L1 P2 Z10", "M61 Q2", "G43 H2" })
        {
            Mdi(line);
            ASSERT_TRUE(PumpUntil(AtRest, 10000)) << line;
        }
    }

    /// Chooses Machine > `sub` > `item` as a hand does, at once. When the
    /// path is still being drawn for the offsets now in force the command
    /// says so and nothing moves; it is chosen again once the path is drawn.
    /// Returns how often it was refused.
    static int Choose(const char* sub, const char* item)
    {
        int refused = 0;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const Point from = Pos();
            const char* said = "not run: the preview is being redrawn for the offsets now in force";
            const int saidBefore = LogCount(said);
            juce::Component* entry = OpenSubmenu("Machine", sub, item);
            EXPECT_NE(entry, nullptr) << "no Machine > " << sub << " > " << item;
            if (entry == nullptr) return refused;
            ClickMenuItem(*entry);
            Pump(200);
            if (LogCount(said) == saidBefore) return refused;
            ++refused;
            EXPECT_TRUE(MainFormInstance->GetStatusText().contains(said)) << MainFormInstance->GetStatusText();
            EXPECT_EQ(MotionEngineInstance->GetState(), 0) << "moved while refused";
            EXPECT_NEAR(Pos().z, from.z, 1e-6) << "moved while refused";
            EXPECT_NEAR(Pos().x, from.x, 1e-6) << "moved while refused";
            EXPECT_TRUE(PumpUntil([] {
                return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current;
            }, 10000)) << "the path was not drawn again";
            Pump(100);
        }
        ADD_FAILURE() << "refused three times";
        return refused;
    }

    /// The highest machine Z reached before X or Y left `from`.
    static double RoseBeforeCrossing(const std::vector<Sample>& trace, const Point& from)
    {
        double highest = from.z;
        for (const Sample& s : trace)
        {
            if (std::hypot(s.x - from.x, s.y - from.y) > 1e-6) break;
            highest = std::max(highest, s.z);
        }
        return highest;
    }
};

// A program drawn with no work offset, then zeroed on the MDI line at
// machine X30 Y20 Z30 (tool 2, 10 mm, in force: work Z0 at machine Z20),
// with G10 L20 and with G92, the path redrawn by the settings at once or
// only once a command asks, the line selected after the zero or before. The selected line "G1 X40 F300" (row 6) ends at
// work X40 Y0 Z-2: machine X70 Y20 Z28 now, X40 Y0 Z8 as first drawn.
// Move > To Selected Line goes there, rising to the program's clearance
// (work Z8, machine Z38) before X and Y move, crossing no lower, and down
// at the plunge feed from there; To Selected Line XY from a tool standing
// in the cut crosses at the clearance and stays there; Work Position > Selected Line
// makes where the tool stands read as the line's end. A command chosen
// before the path was drawn again moves nothing and says so.
TEST_F(SelectedLineApp, TheMovesToTheSelectedLineGoWhereTheOffsetsSetOnTheMdiLinePutIt)
{
    // `selectFirst`: the line is selected before the zero.
    struct Case { const char* name; const char* zero; int reload; bool selectFirst; };
    const Case cases[] = {
        { "G10 L20, path redrawn at once", "G10 L20 P1 X0 Y0 Z0", 1, false },
        { "G92, path redrawn when asked", "G92 X0 Y0 Z0", 0, false },
        { "G10 L20, line selected before, path redrawn when asked", "G10 L20 P1 X0 Y0 Z0", 0, true },
    };
    const int row = 6;
    const Point line = { 70.0, 20.0, 28.0 };
    const double clearance = 38.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String key(&c - cases);
        SettingsDataInstance.displayAutoReload2 = c.reload;
        Prepare();
        Open(Program("offsets.nc", offsetProgram));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                              10000));
        Mdi("G53 G0 X30 Y20 Z30");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(Pos().x - 30.0) < 1e-6; }, 10000));
        if (c.selectFirst) SelectRow(row);
        Mdi(c.zero);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        ASSERT_TRUE(PumpUntil([] { return WorkReadout(2) == "0.000"; }, 5000)) << WorkReadout(2);
        if (!c.selectFirst) SelectRow(row);
        ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);

        // The whole move, from the zero point at the work's surface.
        Point from = Pos();
        int refused = Choose("Move", "To Selected Line");
        std::vector<Sample> trace = SampleRun();
        Shot(("selected-line-after-zero-" + key + ".png").toRawUTF8());
        RecordProperty((key + "_move_refused").toStdString(), refused);
        RecordProperty((key + "_move_lowest_across").toStdString(),
                       juce::String(LowestAcross(trace, from, line.x, line.y)).toStdString());
        EXPECT_EQ(OpenAlert(), nullptr);
        EXPECT_NEAR(RoseBeforeCrossing(trace, from), clearance, 1e-6) << "X or Y moved before Z rose";
        EXPECT_GE(LowestAcross(trace, from, line.x, line.y), clearance - 1e-6) << "crossed below the clearance";
        EXPECT_GE(Lowest(trace), line.z - 1e-6);
        EXPECT_NEAR(Pos().x, line.x, 1e-6);
        EXPECT_NEAR(Pos().y, line.y, 1e-6);
        EXPECT_NEAR(Pos().z, line.z, 1e-6);
        Pump(600);
        EXPECT_EQ(WorkReadout(0), "40.000");
        EXPECT_EQ(WorkReadout(2), "-2.000");
        // Below the clearance at the program's plunge feed: 9 mm at 150
        // mm/min is 3.6 s (at rapid, 0.23 s).
        const double down = Descent(trace, line.x, line.y, clearance - 0.5, line.z + 0.5);
        RecordProperty((key + "_move_plunge_s").toStdString(), juce::String(down).toStdString());
        EXPECT_GT(down, 3.6 * 0.85) << "faster than the plunge feed";

        // The XY form from a tool standing in the other cut (work X10 Y20
        // Z-2): up to the clearance, across, and no lower.
        Mdi("G53 G0 X40 Y40");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(Pos().y - 40.0) < 1e-6; }, 10000));
        from = Pos();
        ASSERT_NEAR(from.z, line.z, 1e-6);
        refused = Choose("Move", "To Selected Line XY");
        trace = SampleRun();
        RecordProperty((key + "_xy_refused").toStdString(), refused);
        EXPECT_EQ(OpenAlert(), nullptr);
        EXPECT_NEAR(RoseBeforeCrossing(trace, from), clearance, 1e-6) << "X or Y moved before Z rose";
        EXPECT_GE(LowestAcross(trace, from, line.x, line.y), clearance - 1e-6) << "crossed below the clearance";
        EXPECT_NEAR(Pos().x, line.x, 1e-6);
        EXPECT_NEAR(Pos().y, line.y, 1e-6);
        EXPECT_NEAR(Pos().z, clearance, 1e-6);

        // Work Position > Selected Line elsewhere: where the tool stands
        // reads as the line's end; nothing moves.
        Mdi("G53 G0 X50 Y25 Z35");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(Pos().z - 35.0) < 1e-6; }, 10000));
        from = Pos();
        refused = Choose("Work Position", "Selected Line");
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        Pump(600);
        RecordProperty((key + "_work_refused").toStdString(), refused);
        EXPECT_EQ(OpenAlert(), nullptr);
        EXPECT_NEAR(Pos().x, from.x, 1e-6);
        EXPECT_NEAR(Pos().z, from.z, 1e-6);
        EXPECT_EQ(WorkReadout(0), "40.000");
        EXPECT_EQ(WorkReadout(1), "0.000");
        EXPECT_EQ(WorkReadout(2), "-2.000");
        Mdi("G92.1");
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
    }
    SettingsDataInstance.displayAutoReload2 = 1;
}

// Stopped in the first cut (work Z-2, the tip 2 mm in the material), then
// Move > To Selected Line to the second cut's "G1 X80 F300" (row 11, its
// end X80 Y20 Z-2) and, with nothing clicked, to the line the list marks
// after the stop ("G1 X40 F300", its end further along the same cut): Z
// first rises alone to the program's clearance (work Z8), X and Y cross
// there, and Z goes down at the plunge feed to the line's end; no sample
// moves X or Y with the tip below the clearance.
TEST_F(SelectedLineApp, MoveToSelectedLineFromAStopInTheCutRisesBeforeItCrosses)
{
    // `row`: the row clicked, -1 for none.
    struct Case { const char* name; int row; double x, y; };
    const Case cases[] = {
        { "another line selected", 11, 80.0, 20.0 },
        { "the line marked at the stop", -1, 40.0, 0.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::String key(&c - cases);
        Prepare();
        Open(Program("offsets.nc", offsetProgram));
        ClickToolbar(startId);
        // Work Z-2 is machine Z8 with the 10 mm tool.
        ASSERT_TRUE(PumpUntil([] { return Pos().x > 12.0 && Pos().z < 8.001; }, 30000)) << "the cut did not begin";
        ClickToolbar(stopId);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        Pump(300);
        const Point from = Pos();
        ASSERT_LT(from.x, 38.0) << "stopped inside the cut";
        ASSERT_NEAR(from.z, 8.0, 1e-6);
        RecordProperty((key + "_stopped_at_x").toStdString(), juce::String(from.x).toStdString());

        if (c.row >= 0) SelectRow(c.row);
        else ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), 6) << "the list does not mark the line cut at the stop";
        const int refused = Choose("Move", "To Selected Line");
        const std::vector<Sample> trace = SampleRun();
        Shot(("selected-line-from-a-stop-in-the-cut-" + key + ".png").toRawUTF8());
        RecordProperty((key + "_refused").toStdString(), refused);
        ASSERT_GT(trace.size(), 20u);
        const double clearance = 18.0;
        RecordProperty((key + "_lowest_across").toStdString(),
                       juce::String(LowestAcross(trace, from, c.x, c.y)).toStdString());
        EXPECT_EQ(OpenAlert(), nullptr);
        EXPECT_NEAR(RoseBeforeCrossing(trace, from), clearance, 1e-6) << "X or Y moved before Z rose";
        EXPECT_GE(LowestAcross(trace, from, c.x, c.y), clearance - 1e-6) << "dragged through the work";
        // The first sample off the stop point and off the line's end with the
        // tip below the clearance, if any.
        const auto low = std::find_if(trace.begin(), trace.end(), [&](const Sample& s) {
            return s.z < clearance - 1e-6 && std::hypot(s.x - from.x, s.y - from.y) > 1e-6
                && std::hypot(s.x - c.x, s.y - c.y) > 1e-6;
        });
        EXPECT_TRUE(low == trace.end()) << "below the clearance at X " << low->x << " Y " << low->y << " Z " << low->z;
        const double down = Descent(trace, c.x, c.y, clearance - 0.5, 8.5);
        RecordProperty((key + "_plunge_s").toStdString(), juce::String(down).toStdString());
        EXPECT_GT(down, 3.6 * 0.85) << "faster than the plunge feed";
        EXPECT_NEAR(Pos().x, c.x, 1e-6);
        EXPECT_NEAR(Pos().y, c.y, 1e-6);
        EXPECT_NEAR(Pos().z, 8.0, 1e-6);
    }
}
