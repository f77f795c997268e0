// The machine keeps its state, and a move to a program line crosses above the
// work, driven through the window on the simulator: the settings dialog's OK
// with a tool in the spindle and G55 in force, then a G43 move and a tool
// change; Machine > Move > To Selected Line (and XY) sampled while it moves.
// Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/GuiInstances.h"
#include "interpreter/InterpCls.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include "settings/widgets/MySlider.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
class MachineStateApp : public WindowDriving
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T1 D6 Z5\nT2 D3 Z7\n", false, false, "\n"));
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static double Param(const char* name) { return Interpreter::InterpreterInstance->state.globals.GetValue(name); }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        juce::TextEditor& mdi = CompGCodeInstance->GetMDI();
        TypeLine(mdi, text);
        // A slow display may give the keys back to where a closed menu took
        // them from while the line is typed: the Return went there, and the
        // person presses it again in the MDI line.
        for (int attempt = 0; attempt < 3 && mdi.getText().isNotEmpty(); ++attempt)
        {
            mdi.grabKeyboardFocus();
            mdi.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            Pump(50);
        }
        ASSERT_TRUE(mdi.getText().isEmpty()) << text << " was not taken";
        ASSERT_TRUE(PumpUntil(AtRest, 20000)) << text << " did not end";
        Pump(100);
        EXPECT_EQ(OpenAlert(), nullptr) << text;
    }

    /// Machine > `submenu` > `item` with the display server's pointer, as a
    /// hand chooses it: the submenu opens under the pointer.
    static void ChooseMachine(const juce::String& submenu, const juce::String& item)
    {
        ASSERT_NE(OpenMenu("Machine", "Home"), nullptr) << "the Machine menu did not open";
        juce::Component* sub = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (sub = MenuItem(submenu)) != nullptr; }, 3000)) << "no " << submenu;
        const juce::Point<int> at = sub->localPointToGlobal(sub->getLocalBounds().getCentre());
        std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1").toRawUTF8());
        if (!PumpUntil([&item] { return MenuItem(item) != nullptr; }, 3000)) ChooseMenuItem(*sub);
        juce::Component* entry = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (entry = MenuItem(item)) != nullptr; }, 3000)) << "no " << submenu << " > " << item;
        Shot("machine-submenu.png");
        ClickMenuItem(*entry);
    }

    /// Machine > Move > `item`.
    static void ChooseMove(const juce::String& item) { ChooseMachine("Move", item); }

    /// Clicks `row` of the line list.
    static void SelectRow(int row)
    {
        juce::ListBox& list = CompGCodeInstance->GetList();
        ClickAt(list, list.getRowPosition(row, true).getCentre());
        ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
    }

    /// Machine > Move > `item` until the machine starts: a busy display may
    /// lose the click, and the person chooses again.
    static void ChooseMoveUntilItRuns(const juce::String& item)
    {
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            Pump(200);
            ChooseMove(item);
            started = PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000);
        }
        ASSERT_TRUE(started) << "nothing moved";
    }

    struct Sample
    {
        double x, y, z;
        double ms = 0;   // when it was read
    };

    /// The machine position sampled until it is at rest.
    static std::vector<Sample> SampleUntilAtRest()
    {
        std::vector<Sample> trace;
        PumpUntil([&trace] {
            trace.push_back({ Machine(0), Machine(1), Machine(2), juce::Time::getMillisecondCounterHiRes() });
            return AtRest();
        }, 30000);
        return trace;
    }

    /// The machine stands at (x, y, z).
    static void ExpectMachineAt(double x, double y, double z)
    {
        EXPECT_NEAR(Machine(0), x, 1e-6);
        EXPECT_NEAR(Machine(1), y, 1e-6);
        EXPECT_NEAR(Machine(2), z, 1e-6);
    }

    /// The mean speed (mm/min) at which Z went down from above `high` to
    /// `low` in `trace` (the first time it passed each on the way down); -1
    /// when it did not. Measured between the first and the last new position
    /// read strictly between the two, with the heights read, so that a pause
    /// of the window's loop at either end (a loaded machine) does not count
    /// as time spent moving; over the two heights themselves when fewer
    /// positions came in between.
    static double SpeedDown(const std::vector<Sample>& trace, double high, double low)
    {
        bool above = false;
        double from = -1, to = -1;
        const Sample* first = nullptr;
        const Sample* last = nullptr;
        double previousZ = std::numeric_limits<double>::quiet_NaN();
        for (const Sample& s : trace)
        {
            above = above || s.z > high;
            const bool fresh = s.z != previousZ;
            previousZ = s.z;
            if (above && from < 0 && s.z <= high) from = s.ms;
            if (from >= 0 && s.z <= low)
            {
                to = s.ms;
                break;
            }
            if (from >= 0 && fresh && s.z < high)
            {
                if (first == nullptr) first = &s;
                last = &s;
            }
        }
        if (first != nullptr && last->ms - first->ms >= 100.0)
            return (first->z - last->z) / (last->ms - first->ms) * 60000.0;
        return from >= 0 && to > from ? (high - low) / (to - from) * 60000.0 : -1.0;
    }
};
}

// Tool 1 (length 5) in the spindle, G55 with its X offset 30, and G43 in
// force: Settings > OK with nothing changed leaves the tool, the coordinate
// system and the offsets as they were, so the next G43 move ends where the
// same move ended before it, and the tool change that follows names tool 1.
// Before, OK read the profile's files again: tool 0, G54, and a G43 G0 Z20
// that ended 5 mm deeper, at X 0.
TEST_F(MachineStateApp, SettingsOkKeepsTheToolTheCoordinateSystemAndTheOffsets)
{
    Mdi("M61 Q1");
    Mdi("G10 L2 P2 X30");
    Mdi("G55");
    Mdi("G43 G0 X0 Z20");
    ASSERT_NEAR(Machine(0), 30.0, 1e-6);
    ASSERT_NEAR(Machine(2), 25.0, 1e-6);
    const char* const kept[] = { "_current_tool", "_coord_system_num", "_tooloff_z", "_coord_system_x", "_x", "_z" };
    std::vector<double> before;
    for (const char* name : kept) before.push_back(Param(name));
    EXPECT_EQ(before[0], 1.0);
    EXPECT_EQ(before[1], 2.0);

    Form_Settings* form = OpenSettings();
    ASSERT_NE(form, nullptr);
    Shot("machine-state-settings.png");
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && AtRest(); }, 10000));
    Pump(300);
    for (size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(Param(kept[i]), before[i]) << kept[i];
    EXPECT_NEAR(Machine(0), 30.0, 1e-6) << "the machine moved";
    EXPECT_NEAR(Machine(2), 25.0, 1e-6) << "the machine moved";

    Mdi("G49 G0 Z10");
    ASSERT_NEAR(Machine(2), 10.0, 1e-6);
    Mdi("G43 G0 X0 Z20");
    EXPECT_NEAR(Machine(0), 30.0, 1e-6) << "G55 is no longer in force";
    EXPECT_NEAR(Machine(2), 25.0, 1e-6) << "the tool's length is no longer in force";

    ASSERT_TRUE(PumpUntil(AtRest));
    TypeLine(CompGCodeInstance->GetMDI(), "T2 M6");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool-change prompt";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Change tool 1 to 2")) << OpenAlert()->getDescription();
    Shot("machine-state-tool-change.png");
    Answer("OK");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_EQ(Param("_current_tool"), 2.0);
}

// A refused entry in the settings dialog is in the log with the value's
// name, not only in the bubble that goes after a few seconds; OK then keeps
// the value in force.
TEST_F(MachineStateApp, TheSettingsDialogsRefusalOfAnEntryIsLogged)
{
    const double cycle = SettingsDataInstance.cycleTime;
    Form_Settings* form = OpenSettings();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(OpenSettingsPage(*form, "204 Motion:Advanced"), nullptr);
    MySlider* slider = nullptr;
    std::function<void(juce::Component&)> look = [&](juce::Component& c) {
        if (auto* s = dynamic_cast<MySlider*>(&c); s != nullptr && s->GetCaptionLabel()->getText().startsWith("Cycle Time"))
            slider = s;
        for (juce::Component* child : c.getChildren())
            if (slider == nullptr) look(*child);
    };
    look(*form);
    ASSERT_NE(slider, nullptr) << "no Cycle Time";
    juce::Label* box = slider->GetTextBox();
    ClickToType(*box);
    juce::TextEditor* editor = box->getCurrentTextEditor();
    if (editor == nullptr)
    {
        box->showEditor();
        editor = box->getCurrentTextEditor();
    }
    ASSERT_NE(editor, nullptr) << "the value does not open for typing";
    editor->selectAll();
    Type(*editor, "xyz\n");
    auto logged = [] {
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line.contains("Cycle Time") && line.contains("\"xyz\" is not a") && line.contains("The value was kept."))
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(logged, 3000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
    Shot("settings-refused-entry.png");
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));
    EXPECT_EQ(SettingsDataInstance.cycleTime, cycle);
}

namespace
{
// A line that ends in the work (row 3: X100 Y50 Z-1) and one above it
// (row 2: X100 Y50 Z5).
const char* const overTheWork = "G21 G90\n"
                                "G0 Z5\n"
                                "G0 X100 Y50\n"
                                "G1 Z-1 F300\n"
                                "G1 X90 F600\n"
                                "M30\n";
}

// Machine > Move > To Selected Line from above the work to a line's end 1 mm
// inside it: Z stays up while X and Y cross and goes down only over the
// line's end, at rapid to the program's clearance height (Z5), below it at
// the program's plunge feed (F300). To Selected Line XY moves X and Y at the
// higher of the two heights and leaves Z there. Before, the one straight
// rapid of all three axes passed Z 0 at X 91, on the way across; then the
// last move went down to Z-1 at rapid.
TEST_F(MachineStateApp, MoveToSelectedLineCrossesAboveTheWork)
{
    struct Case { const char* item; double fromZ; int row; double crossZ, endZ; };
    const Case cases[] = {
        { "To Selected Line", 10, 3, 10, -1 },
        { "To Selected Line XY", 10, 3, 10, 10 },
        { "To Selected Line XY", 0, 2, 5, 5 },
    };
    Open(Program("over.nc", overTheWork));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item << " from Z" << c.fromZ << " to row " << c.row);
        Mdi((juce::String("G0 X0 Y0 Z") + juce::String(c.fromZ)).toRawUTF8());
        ASSERT_NO_FATAL_FAILURE(SelectRow(c.row));
        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns(c.item));
        const std::vector<Sample> trace = SampleUntilAtRest();
        Shot("move-to-selected-line.png");
        ASSERT_GT(trace.size(), 10u);

        double lowestAcross = 1e9;
        for (const Sample& s : trace)
            if (std::hypot(s.x - 100.0, s.y - 50.0) > 0.01 && std::hypot(s.x, s.y) > 0.01)
                lowestAcross = std::min(lowestAcross, s.z);
        EXPECT_GE(lowestAcross, c.crossZ - 1e-6) << "X and Y moved below the crossing height";
        EXPECT_LE(lowestAcross, c.crossZ + 1e-6) << "crossed higher than asked";
        EXPECT_NEAR(Machine(0), 100.0, 1e-6);
        EXPECT_NEAR(Machine(1), 50.0, 1e-6);
        EXPECT_NEAR(Machine(2), c.endZ, 1e-6);
        if (c.endZ < 0)
        {
            const double above = SpeedDown(trace, 9.5, 5.5), below = SpeedDown(trace, 4.0, 0.0);
            RecordProperty("rapid_above_mm_min", juce::String(above).toStdString());
            RecordProperty("plunge_below_mm_min", juce::String(below).toStdString());
            EXPECT_GT(above, 400.0) << "above the clearance height Z did not come down at rapid";
            EXPECT_NEAR(below, 300.0, 30.0) << "below the clearance height Z did not come down at the plunge feed";
        }
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

namespace
{
// A cut at Z-1 whose last rapid before it is the G0 to Z5 (rows 0..7).
const char* const cutAtDepth = "G21 G90 G17 G49 G54\n"
                               "G0 X0 Y0 Z5\n"
                               "G1 Z-1 F300\n"
                               "G1 X60 F120\n"
                               "G1 Y40\n"
                               "G1 X0\n"
                               "G0 Z20\n"
                               "M2\n";
}

// Stopped in the cut of G1 X60 at Z-1, then To Selected Line to G1 X0 (row 5,
// its end at X0 Y40 Z-1): Z rises to the program's clearance height, Z5,
// before X and Y move, and goes down only over the end, at the program's
// plunge feed. To Selected Line XY
// rises the same and stays up. Before, X and Y crossed 40 mm diagonally at
// Z-1, at rapid, through the part: the tool and the line's end both stood
// at Z-1.
TEST_F(MachineStateApp, MoveToSelectedLineFromAToolStoppedInTheCutCrossesAtTheProgramsClearance)
{
    constexpr int startId = 228, stopId = 229, row = 5;
    struct Case { const char* item; double endZ; };
    const Case cases[] = { { "To Selected Line", -1 }, { "To Selected Line XY", 5 } };
    Open(Program("cut.nc", cutAtDepth));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        Mdi("G0 X0 Y0 Z0");
        ClickToolbar(startId);
        ASSERT_TRUE(PumpUntil([] { return Machine(0) > 3.0 && Machine(2) < -0.999; }, 20000)) << "the cut did not begin";
        ClickToolbar(stopId);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        const double stopX = Machine(0), stopY = Machine(1);
        ASSERT_NEAR(Machine(2), -1.0, 1e-6);
        ASSERT_LT(stopX, 59.0);

        ASSERT_NO_FATAL_FAILURE(SelectRow(row));
        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns(c.item));
        const std::vector<Sample> trace = SampleUntilAtRest();
        Shot("move-to-selected-line-from-the-cut.png");
        ASSERT_GT(trace.size(), 10u);

        double lowestAcross = 1e9, highest = -1e9;
        for (const Sample& s : trace)
        {
            highest = std::max(highest, s.z);
            if (std::hypot(s.x - stopX, s.y - stopY) > 0.01 && std::hypot(s.x, s.y - 40.0) > 0.01)
                lowestAcross = std::min(lowestAcross, s.z);
        }
        EXPECT_GE(lowestAcross, 5.0 - 1e-6) << "X and Y moved below the program's clearance height";
        EXPECT_NEAR(highest, 5.0, 1e-6);
        EXPECT_NEAR(Machine(0), 0.0, 1e-6);
        EXPECT_NEAR(Machine(1), 40.0, 1e-6);
        EXPECT_NEAR(Machine(2), c.endZ, 1e-6);
        // Into the work where the program has not cut yet: as the program
        // goes in, at its plunge feed, never at rapid (Z 4.93 to 0.79 took
        // 0.5 s).
        if (c.endZ < 0) EXPECT_NEAR(SpeedDown(trace, 4.0, 0.0), 300.0, 30.0) << "not at the plunge feed";
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

namespace
{
// A program that crosses before it names a height (rows 0..6): its clearance
// is Z5, the height it goes down to at rapid before it plunges at F300.
const char* const crossesFirst = "G21 G90 G17 G49 G54\n"
                                 "G0 X0 Y0\n"
                                 "G0 Z5\n"
                                 "G1 Z-1 F300\n"
                                 "G1 X40 F600\n"
                                 "G0 Z20\n"
                                 "M2\n";
}

// The path drawn with the machine at Z10, Z8 and Z5, then To Selected Line
// to G1 X40 (row 4, its end X40 Y0 Z-1) from there: X and Y cross no lower
// than the program's clearance, Z comes down over the end at rapid to Z5 and
// only below it at the plunge feed. Before, the clearance was the height the
// machine stood at when the path was drawn (10, 8 or 5): from Z10 the whole
// descent ran at F300.
TEST_F(MachineStateApp, MoveToSelectedLineComesDownToTheProgramsClearanceAtRapidWhereverThePathWasDrawn)
{
    for (const double drawnAt : { 10.0, 8.0, 5.0 })
    {
        SCOPED_TRACE(testing::Message() << "drawn at Z" << drawnAt);
        ASSERT_NO_FATAL_FAILURE(Mdi((juce::String("G53 G0 X0 Y0 Z") + juce::String(drawnAt)).toRawUTF8()));
        Open(Program("crosses-first.nc", crossesFirst));
        ASSERT_NO_FATAL_FAILURE(SelectRow(4));
        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns("To Selected Line"));
        const std::vector<Sample> trace = SampleUntilAtRest();
        Shot("move-to-selected-line-drawn-high.png");
        ASSERT_GT(trace.size(), 10u);
        double lowestAcross = 1e9;
        for (const Sample& s : trace)
            if (std::hypot(s.x - 40.0, s.y) > 0.01 && std::hypot(s.x, s.y) > 0.01) lowestAcross = std::min(lowestAcross, s.z);
        EXPECT_GE(lowestAcross, 5.0 - 1e-6) << "X and Y moved below the program's clearance";
        ExpectMachineAt(40, 0, -1);
        const std::string key = "drawn_at_z" + std::to_string(static_cast<int>(drawnAt));
        if (drawnAt > 6.0)
        {
            const double above = SpeedDown(trace, drawnAt - 0.5, 5.5);
            RecordProperty(key + "_above_mm_min", juce::String(above).toStdString());
            EXPECT_GT(above, 400.0) << "above the clearance Z did not come down at rapid";
        }
        const double below = SpeedDown(trace, 4.0, 0.0);
        RecordProperty(key + "_below_mm_min", juce::String(below).toStdString());
        EXPECT_NEAR(below, 300.0, 30.0) << "below the clearance Z did not come down at the plunge feed";
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

// After each Move command the motion mode and the feed are those of before
// it: G1 at F600 stays in force, so the next MDI line of a bare X moves at
// 600 mm/min (10 mm in a second), not at rapid (about 0.3 s). Before, the
// command's G00 stayed and the bare X rapided.
TEST_F(MachineStateApp, AMoveCommandGivesBackTheMotionModeAndTheFeed)
{
    struct Case { const char* item; int row; double x; };
    const Case cases[] = { { "To Zero", -1, 0 }, { "To Selected Line", 2, 100 }, { "To Selected Line XY", 2, 100 } };
    Open(Program("over.nc", overTheWork));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        Mdi("G1 X20 Y10 Z10 F600");
        ASSERT_EQ(Param("_motion"), 1.0);
        if (c.row >= 0) ASSERT_NO_FATAL_FAILURE(SelectRow(c.row));
        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns(c.item));
        ASSERT_TRUE(PumpUntil(AtRest, 30000));
        Pump(200);
        ASSERT_NEAR(Machine(0), c.x, 1e-6);
        EXPECT_EQ(Param("_motion"), 1.0) << "the motion mode is not G1";
        EXPECT_EQ(Param("_feedspeed"), 600.0);

        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), (juce::String("X") + juce::String(c.x + 10.0)).toRawUTF8());
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "the MDI line did not run";
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        double moving = -1, arrived = -1;
        PumpUntil([&] {
            const double t = juce::Time::getMillisecondCounterHiRes() - t0;
            if (moving < 0 && Machine(0) > c.x + 0.05) moving = t;
            if (arrived < 0 && Machine(0) > c.x + 9.95) arrived = t;
            return AtRest();
        }, 20000);
        EXPECT_NEAR(Machine(0), c.x + 10.0, 1e-6);
        ASSERT_GE(moving, 0.0);
        ASSERT_GE(arrived, 0.0);
        EXPECT_GT(arrived - moving, 800.0) << "the bare X ran faster than F600";
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

namespace
{
/// The machine position of a point given in machine coordinates.
struct At
{
    double x, y, z;
};

/// Brings the offsets, the working offset and the transformation back to
/// none, as the MDI line does it, then the machine to (20, 10, 10).
const char* const noOffsetsAt20_10_10[] = { "G92.1", "G10 L2 P1 X0 Y0 Z0 R0", "G10 L3 D1 E0 F0 I0 J1 K0",
                                            "G0 X20 Y10 Z10" };
}

// The work zero changed on the MDI line after the program was loaded, four
// ways: the touch-off of G10 L20 where the machine stands (20, 10), a G92, a
// G10 L2 offset and a G10 L3 shift of the transformation; and the working
// offset written through the command pipe. Then, on the
// program's G1 X60 F120 (row 3, its end at work X60 Y0 Z-1), To Selected
// Line XY and To Selected Line land where the program run now goes, and the
// work readouts read the line's end; Work Position > Selected Line from
// elsewhere makes the position read the line's end. Before, the preview was
// not drawn again: the moves went to where the line lay under the old zero
// (machine X60 Y0, work X40 Y-10 after the touch-off), at cutting depth, and
// the work position read what that old place reads.
TEST_F(MachineStateApp, MoveToSelectedLineAfterTheWorkZeroChangesOnTheMdiLineGoesWhereTheRunGoes)
{
    constexpr int row = 3;
    // `pipe`: the zero comes through the command pipe, as another program
    // writes the working offset.
    struct Case { const char* zero; At end; bool pipe = false; };
    const Case cases[] = {
        { "G10 L20 P1 X0 Y0", { 80, 10, -1 } },
        { "G92 X-10", { 90, 0, -1 } },
        { "G10 L2 P1 X25", { 85, 0, -1 } },
        { "G10 L3 D1 E0 F15 I0 J1 K5", { 75, 5, -1 } },
        { "param _workoff_y=-5", { 60, -5, -1 }, true },
    };
    Open(Program("cut.nc", cutAtDepth));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zero);
        for (const char* line : noOffsetsAt20_10_10) ASSERT_NO_FATAL_FAILURE(Mdi(line));
        ASSERT_NO_FATAL_FAILURE(SelectRow(row));
        if (c.pipe)
        {
            ASSERT_NO_FATAL_FAILURE(SendToPipe(c.zero));
            ASSERT_TRUE(PumpUntil([] { return Param("_workoff_y") == -5.0; }, 5000)) << "the pipe's write did not arrive";
        }
        else
            ASSERT_NO_FATAL_FAILURE(Mdi(c.zero));
        // The preview is drawn again for the new zero; the line stays selected.
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                              10000));
        ASSERT_TRUE(PumpUntil([] { return CompGCodeInstance->GetSelectedRow() == row; }, 3000)) << "the selection went";
        Shot("selected-line-after-a-zero.png");

        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns("To Selected Line XY"));
        SampleUntilAtRest();
        EXPECT_NEAR(Machine(0), c.end.x, 1e-6);
        EXPECT_NEAR(Machine(1), c.end.y, 1e-6);
        EXPECT_GE(Machine(2), 5.0 - 1e-6);
        EXPECT_NEAR(Param("_x"), 60.0, 1e-6);
        EXPECT_NEAR(Param("_y"), 0.0, 1e-6);

        ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns("To Selected Line"));
        const std::vector<Sample> down = SampleUntilAtRest();
        const std::string key = "case" + std::to_string(&c - cases);
        RecordProperty(key + "_landed", (juce::String(Machine(0)) + " " + juce::String(Machine(1)) + " "
                                         + juce::String(Machine(2))).toStdString());
        const double plunge = SpeedDown(down, 4.0, 0.0);
        RecordProperty(key + "_plunge_below_mm_min", juce::String(plunge).toStdString());
        ExpectMachineAt(c.end.x, c.end.y, c.end.z);
        EXPECT_NEAR(Param("_z"), -1.0, 1e-6);
        EXPECT_NEAR(plunge, 300.0, 30.0) << "not at the plunge feed";

        ASSERT_NO_FATAL_FAILURE(Mdi("G53 G0 Z10"));
        ASSERT_NO_FATAL_FAILURE(Mdi("G53 G0 X20 Y10"));
        ASSERT_TRUE(PumpUntil([] { return CompGCodeInstance->GetSelectedRow() == row; }, 3000));
        ChooseMachine("Work Position", "Selected Line");
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0 || std::abs(Param("_x") - 60.0) < 1e-6; },
                              3000));
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        EXPECT_NEAR(Machine(0), 20.0, 1e-6) << "the machine moved";
        EXPECT_NEAR(Param("_x"), 60.0, 1e-6);
        EXPECT_NEAR(Param("_y"), 0.0, 1e-6);
        EXPECT_NEAR(Param("_z"), -1.0, 1e-6);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
}

// With the preview's reload after scripts switched off in the settings, the
// preview stays as it was drawn after a touch-off: To Selected Line then does
// not move, says in the status line and the log that the preview is drawn
// again, draws it, and once it is drawn, with the line still selected, goes
// where the run goes. A program run to its end that touched off on its own
// line is followed the same way, with the reload on.
TEST_F(MachineStateApp, ASelectedLineCommandWaitsForThePreviewOfTheOffsetsInForce)
{
    constexpr int row = 3;
    SettingsDataInstance.displayAutoReload2 = 0;
    Open(Program("cut.nc", cutAtDepth));
    for (const char* line : noOffsetsAt20_10_10) ASSERT_NO_FATAL_FAILURE(Mdi(line));
    ASSERT_NO_FATAL_FAILURE(SelectRow(row));
    ASSERT_NO_FATAL_FAILURE(Mdi("G10 L20 P1 X0 Y0"));
    Pump(500);
    ASSERT_EQ(GCode_LoaderInstance->CheckPlacement(false), GCode_Loader::Placement::Changed);
    ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);

    ChooseMove("To Selected Line");
    const auto said = [] {
        return MainFormInstance->GetStatusText().contains("To Selected Line: not run: the preview is being redrawn");
    };
    EXPECT_TRUE(PumpUntil(said, 3000)) << MainFormInstance->GetStatusText();
    Shot("selected-line-refused-while-drawn.png");
    EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains("not run: the preview is being redrawn"));
    EXPECT_EQ(MotionEngineInstance->GetState(), 0) << "moved with the old preview";
    EXPECT_NEAR(Machine(0), 20.0, 1e-6);
    EXPECT_NEAR(Machine(2), 10.0, 1e-6);
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                          10000));
    ASSERT_TRUE(PumpUntil([] { return CompGCodeInstance->GetSelectedRow() == row; }, 3000)) << "the selection went";
    ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns("To Selected Line"));
    SampleUntilAtRest();
    ExpectMachineAt(80, 10, -1);
    EXPECT_EQ(OpenAlert(), nullptr);

    // A program that touches off where the machine stands, run to its end at
    // (30, 10): a run from there touches off there and cuts its X10 at
    // machine X40. Its preview was drawn at (20, 10), before the run: X30.
    SettingsDataInstance.displayAutoReload2 = 1;
    ASSERT_NO_FATAL_FAILURE(Mdi("G53 G0 Z10"));
    ASSERT_NO_FATAL_FAILURE(Mdi("G10 L2 P1 X0 Y0 Z0"));
    ASSERT_NO_FATAL_FAILURE(Mdi("G0 X20 Y10"));
    Open(Program("touch.nc", "G21 G90 G54\n"
                             "G10 L20 P1 X0 Y0\n"
                             "G0 X0 Y0 Z5\n"
                             "G1 Z-1 F300\n"
                             "G1 X10 F600\n"
                             "G0 Z20\n"
                             "M2\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the program did not start";
    ASSERT_TRUE(PumpUntil(AtRest, 30000));
    ASSERT_NEAR(Machine(0), 30.0, 1e-6);
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->CheckPlacement(false) == GCode_Loader::Placement::Current; },
                          10000));
    ASSERT_NO_FATAL_FAILURE(SelectRow(4));
    ASSERT_NO_FATAL_FAILURE(ChooseMoveUntilItRuns("To Selected Line"));
    SampleUntilAtRest();
    ExpectMachineAt(40, 10, -1);
    EXPECT_EQ(OpenAlert(), nullptr);
}
