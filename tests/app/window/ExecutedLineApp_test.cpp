// What the window and the pipe say about the line the machine executes, on
// the simulator: the speed while the machine stands at a program's dialog,
// its M0, its tool-change prompt; a jog at a program pause; single step with
// an MDI line; a pause before a G55; the line a single step stands at. Set
// VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgGCode.h"
#include "gui/GuiInstances.h"
#include "interpreter/state/ModalState.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_FeedPanel.h"
#include "gui/panels/Comp_StateSpeed.h"
#include "gui/panels/Comp_StateTab.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
class ExecutedLineApp : public WindowDriving
{
protected:
    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return juce::String(client.Ask(query)).trim().toStdString();
    }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static bool AtPause()
    {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
            && MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause;
    }
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(100);
        TypeLine(CompGCodeInstance->GetMDI(), text);
        ASSERT_TRUE(CompGCodeInstance->GetMDI().getText().isEmpty()) << text << " was not taken";
    }
    /// Ticks or clears Machine > Options > Single Step through the menu.
    static void SingleStep(bool on)
    {
        juce::Component* item = OpenSubmenu("Machine", "Options", "Single Step");
        ASSERT_NE(item, nullptr);
        ClickMenuItem(*item);
        ASSERT_TRUE(PumpUntil([on] { return (bool) Cmd().GetItem(CommandId::SingleStep)->ticked == on; }, 3000));
    }
    static Comp_FeedPanel& Feed()
    {
        Comp_StateTab& tabs = MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetStateTab();
        tabs.setCurrentTabIndex(0);
        return tabs.GetSpeedPage().GetFeedPanel();
    }
};
}

// The machine stands: at a program's dialog (which opens once the moves
// before it have run), at an M0, inside a dwell, at the tool-change prompt.
// The pipe's "speed" and the feed panel say 0. Before, at the dialog they
// kept the speed of the last status read before it (0.119 and more), as the
// engine's thread read no status while the dialog held it.
TEST_F(ExecutedLineApp, TheSpeedIsZeroWhereTheMachineStands)
{
    struct Case
    {
        const char* name;
        const char* program;
        int kind;   // 0 dialog, 1 pause, 2 alert, 3 dwell
    };
    const Case cases[] = {
        { "program dialog", "G21 G90\nG1 X30 F600\n(name,Check)\n(dlg,Value,2,1,0,10)\nG1 X0\nM2\n", 0 },
        { "M0", "G21 G90\nG1 X30 F600\nM0\nG1 X0\nM2\n", 1 },
        { "dwell", "G21 G90\nG1 X30 F600\nG4 P4\nG1 X0\nM2\n", 3 },
        { "tool change", "G21 G90\nG1 X30 F600\nT2 M6\nG1 X0\nM2\n", 2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mdi("G21 G90 G0 X0 Y0 Z0");
        ASSERT_TRUE(PumpUntil(AtRest, 20000));
        Open(Program("stand.nc", c.program));
        Comp_FeedPanel& feed = Feed();
        ClickToolbar(Command::IdProgramStart);
        if (c.kind == 0)
        {
            ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() != nullptr; }, 20000));
        }
        if (c.kind == 1)
        {
            ASSERT_TRUE(PumpUntil(AtPause, 20000));
        }
        if (c.kind == 2)
        {
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 20000));
        }
        if (c.kind == 3)
        {
            ASSERT_TRUE(PumpUntil([] { return std::fabs(At(0) - 30.0) < 1e-6; }, 20000));
        }
        Pump(800);
        EXPECT_NEAR(At(0), 30.0, 1e-6);
        const std::string speed = Ask("speed");
        EXPECT_EQ(std::strtod(speed.c_str(), nullptr), 0.0) << "pipe speed " << speed;
        EXPECT_EQ(feed.GetValueText().getDoubleValue(), 0.0) << feed.GetValueText();
        if (c.kind == 0)
        {
            Shot("speed-at-dialog.png");
            juce::Button* ok = ButtonOf(*OnScreen<Form_DlgGCode>(), "OK");
            ASSERT_NE(ok, nullptr);
            ClickCentre(*ok);
        }
        if (c.kind == 1) ClickToolbar(Command::IdProgramPause);
        if (c.kind == 2) Answer("OK");
        ASSERT_TRUE(PumpUntil(AtRest, 20000));
        EXPECT_NEAR(At(0), 0.0, 1e-6) << "the run did not go on to its end";
    }
}

// A jog at an M0 runs (and goes back on resume): nothing in the log or the
// status line says it was refused. A jog during a hold is refused with its
// reason. Before, "Can not jog while the machine is running." was logged as
// the jog at the M0 ran.
TEST_F(ExecutedLineApp, AJogAtAnM0IsNotCalledRefused)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
    const int64_t key = Cmd().GetKeyForCommand(1147);
    ASSERT_EQ((int) (key & 0xffffffff), juce::KeyPress::upKey) << "the default key of Y+ changed";
    ASSERT_EQ((int) ((key >> 32) & 7), 2) << "the default key of Y+ changed";
    Mdi("G21 G90 G0 X0 Y0 Z0");
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    Open(Program("m0.nc", "G21 G90\nG1 X10 F600\nM0\nG1 X20\nM2\n"));
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil(AtPause, 20000));
    Pump(300);
    const int logged = MainFormInstance->GetLogLines().size();
    FocusWindowOf(*MainWindowInstance);
    // The second press comes as the first jog slows down, before the machine
    // stands at the pause again: it jogs on.
    const double y = At(1);
    for (int press = 0; press < 2; ++press)
    {
        std::system("xdotool keydown ctrl+Up > /dev/null 2>&1");
        Pump(600);
        std::system("xdotool keyup ctrl+Up > /dev/null 2>&1");
        Pump(30);
    }
    ASSERT_TRUE(PumpUntil([y] { return At(1) > y + 1.0 && AtPause(); }, 10000)) << "the keys did not jog";
    Pump(300);
    juce::StringArray after;
    for (int i = logged; i < MainFormInstance->GetLogLines().size(); ++i) after.add(MainFormInstance->GetLogLines()[i]);
    EXPECT_FALSE(after.joinIntoString("\n").contains("Can not jog")) << after.joinIntoString("\n");
    EXPECT_FALSE(MainFormInstance->GetStatusText().contains("Can not jog")) << MainFormInstance->GetStatusText();
    Shot("jog-at-m0.png");
    ClickToolbar(Command::IdProgramPause);
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    EXPECT_NEAR(At(0), 20.0, 1e-6);
    EXPECT_NEAR(At(1), 0.0, 1e-6);
}

// Single step holds a program's lines, not an MDI line: the line runs whole,
// and the pipe's "gcode" and "start" after it are taken. At a program's
// single-step pause they are refused, saying why and how to go on. Before,
// the MDI line stood held after its move; "gcode" and "start" were refused
// with "the machine is busy" until Pause was pressed.
TEST_F(ExecutedLineApp, SingleStepLetsAnMdiLineRunWholeAndAHeldRunSaysWhy)
{
    Mdi("G21 G90 G0 X0 Y0 Z0");
    SingleStep(true);
    Mdi("G1 X5 F600");
    ASSERT_TRUE(PumpUntil(AtRest, 10000)) << "the MDI line was held";
    EXPECT_NEAR(At(0), 5.0, 1e-6);
    const int logged = MainFormInstance->GetLogLines().size();
    ASSERT_TRUE(PipeClient(dir).Send("gcode G21 G90|G1 X10 F600|G1 X12|M2\n"));
    ASSERT_TRUE(PumpUntil([] { return StoreText().contains("G1 X12") && !MainFormInstance->IsBusy(); }, 10000))
        << MainFormInstance->GetLogLines().joinIntoString("\n");
    ASSERT_TRUE(PipeClient(dir).Send("start\n"));
    ASSERT_TRUE(PumpUntil(AtPause, 20000)) << "no single-step pause";
    while (At(0) < 10.0 - 1e-6)
    {
        ClickToolbar(Command::IdProgramPause);
        ASSERT_TRUE(PumpUntil([] { return !AtPause(); }, 5000));
        ASSERT_TRUE(PumpUntil(AtPause, 20000));
    }
    // Held at a pause of the program: both refused, with the reason.
    ASSERT_TRUE(PipeClient(dir).Send("gcode G0 X1\n"));
    ASSERT_TRUE(PipeClient(dir).Send("start\n"));
    auto refusals = [logged] {
        juce::StringArray said;
        for (int i = logged; i < MainFormInstance->GetLogLines().size(); ++i)
            if (MainFormInstance->GetLogLines()[i].contains("refused")) said.add(MainFormInstance->GetLogLines()[i]);
        return said;
    };
    ASSERT_TRUE(PumpUntil([&] { return refusals().size() >= 2; }, 5000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
    Pump(300);
    const juce::StringArray said = refusals();
    ASSERT_EQ(said.size(), 2) << said.joinIntoString("\n");
    for (const juce::String& line : said) EXPECT_TRUE(line.contains("stands at a pause: Pause goes on with it, Stop ends it")) << line;
    EXPECT_TRUE(StoreText().contains("G1 X12")) << "the loaded program was replaced";
    // The next action: Pause steps on to the end.
    for (int steps = 0; steps < 4 && !AtRest(); ++steps)
    {
        if (AtPause()) ClickToolbar(Command::IdProgramPause);
        PumpUntil([] { return AtRest() || AtPause(); }, 10000);
    }
    EXPECT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_NEAR(At(0), 12.0, 1e-6);
    SingleStep(false);
}

// Paused at an M0 in a G54 cut with a G55 on the next line, read ahead: the
// pipe's system parameters answer for the line the machine executes, as the
// work readout and "pos" do. Before, "_coord_system_num" answered 2 (G55) and "_x"
// the read-ahead value.
TEST_F(ExecutedLineApp, SystemParametersAtAPauseAreThoseOfTheExecutedLine)
{
    Mdi("G21 G90 G10 L2 P1 X0 Y0 Z0");
    Mdi("G10 L2 P2 X100 Y0 Z0");
    Mdi("G54 G0 X0 Y0 Z0");
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    Open(Program("g55.nc", "G21 G90 G54\nG1 X10 F600\nM0\nG55 G0 X30 Y5\nG54 G0 X0 Y0\nM2\n"));
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil(AtPause, 20000));
    Pump(500);
    EXPECT_EQ(std::strtod(Ask("param _coord_system_num").c_str(), nullptr), 1.0) << "G54";
    EXPECT_EQ(std::strtod(Ask("param _coord_system_x").c_str(), nullptr), 0.0);
    EXPECT_EQ(std::strtod(Ask("param _x").c_str(), nullptr), 10.0);
    EXPECT_EQ(std::strtod(Ask("param _y").c_str(), nullptr), 0.0);
    EXPECT_EQ(std::strtod(Ask("param _machine_x").c_str(), nullptr), 10.0);
    EXPECT_EQ(std::strtod(Ask("param _motion").c_str(), nullptr), 1.0) << "G1, not the G0 read ahead";
    const std::string pos = Ask("pos");
    EXPECT_EQ(pos.rfind("X10.", 0) == 0 || pos.find("10.0") != std::string::npos, true) << pos;
    ClickToolbar(Command::IdProgramPause);
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    // At rest the interpreter's own values are the machine's.
    EXPECT_EQ(std::strtod(Ask("param _coord_system_num").c_str(), nullptr), 1.0) << "G54";
    EXPECT_EQ(std::strtod(Ask("param _x").c_str(), nullptr), 0.0);
}

// In single step the line list, the pipe's "line", the status line and the
// active codes all name the line the machine has just executed. Before, the
// line list and "line" marked the next line.
TEST_F(ExecutedLineApp, ASingleStepShowsTheExecutedLineEverywhere)
{
    Mdi("G21 G90 G0 X0 Y0 Z0");
    SingleStep(true);
    const juce::StringArray lines = juce::StringArray::fromLines("G21 G90\nG0 X5\nG1 X10 F600\nG0 X15\nG1 X20\nM2");
    Open(Program("steps.nc", lines.joinIntoString("\n").toRawUTF8()));
    ClickToolbar(Command::IdProgramStart);
    int checked = 0;
    for (int steps = 0; steps < 8 && !AtRest(); ++steps)
    {
        if (!PumpUntil([] { return AtRest() || AtPause(); }, 20000)) break;
        if (AtRest()) break;
        Pump(300);
        const int row = CompGCodeInstance->GetSelectedRow();
        const std::string line = Ask("line");
        ModalState modal;
        ASSERT_TRUE(Command::ReadExecutingModalState(modal));
        SCOPED_TRACE("at X " + std::to_string(At(0)) + ", row " + std::to_string(row));
        EXPECT_EQ(line, std::to_string(row));
        ASSERT_GE(row, 0);
        ASSERT_LT(row, lines.size());
        EXPECT_EQ(MainFormInstance->GetStatusText().trim(), lines[row]);
        const double x = lines[row].fromFirstOccurrenceOf("X", false, false).getDoubleValue();
        if (lines[row].contains("X"))
        {
            ++checked;
            EXPECT_NEAR(At(0), x, 1e-6) << "the line shown is not where the machine stands";
            EXPECT_EQ(modal.motionMode, lines[row].startsWith("G1") ? 10 : 0) << "the active codes";
        }
        if (checked == 2) Shot("single-step-line.png");
        ClickToolbar(Command::IdProgramPause);
        PumpUntil([] { return !AtPause(); }, 5000);
    }
    EXPECT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_EQ(checked, 4);
    SingleStep(false);
}

// Collinear lines run as one merged move, with an assignment between two of
// them. Stopped through the window in the second line's part: the pipe's
// "line" named each line while the machine was on it, the list marks the
// line the machine stood on, the assignment the machine never reached is
// taken back, and Start From Selected Line on the marked row cuts from that
// line's start to the end. Before: "line" named G1 X30 from the start, a stop
// at X 14 left #100 at 5 and marked the last of the run's lines, and the
// restart from it left the path before it uncut.
TEST_F(ExecutedLineApp, AStopInAMergedMoveMarksAndKeepsWhatTheMachineRan)
{
    Mdi("G21 G90 G0 X0 Y0 Z0");
    Mdi("#100 = 1");
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    const juce::StringArray lines
        = juce::StringArray::fromLines("G21 G90\nG0 X0 Y0\nG1 X10 F600\nG1 X20\n#100 = 5\nG1 X30\nG1 X40\nG1 Y10\nM2");
    Open(Program("merged.nc", lines.joinIntoString("\n").toRawUTF8()));
    ClickToolbar(Command::IdProgramStart);
    // The pipe names the line of the part the machine is on.
    ASSERT_TRUE(PumpUntil([] { return At(0) > 4.0; }, 20000));
    const double firstAt = At(0);
    const std::string first = Ask("line");
    ASSERT_LT(firstAt, 9.0) << "sampled too late";
    EXPECT_EQ(first, "2") << "at X " << firstAt;
    ASSERT_TRUE(PumpUntil([] { return At(0) > 14.0; }, 20000));
    ClickToolbar(Command::IdProgramStop);
    ASSERT_TRUE(PumpUntil(AtRest, 20000));
    Pump(500);
    const double stoppedX = At(0);
    ASSERT_GT(stoppedX, 10.5);
    ASSERT_LT(stoppedX, 19.5);
    EXPECT_EQ(CompGCodeInstance->GetSelectedRow(), 3) << "stopped at X " << stoppedX;
    EXPECT_EQ(std::strtod(Ask("param 100").c_str(), nullptr), 1.0) << "the line after X20 never ran";
    Shot("merged-stop-marked.png");

    // Start From Selected Line on the marked row: from X 10, the start of
    // G1 X20, through where the machine stood, to the program's end.
    juce::Component* item = OpenSubmenu("Machine", "Advanced", "Start From Selected Line");
    ASSERT_NE(item, nullptr);
    ClickMenuItem(*item);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "no run started";
    double lowest = At(0);
    PumpUntil([&lowest] {
        lowest = std::min(lowest, At(0));
        return AtRest();
    }, 30000);
    ASSERT_TRUE(AtRest());
    EXPECT_NEAR(lowest, 10.0, 0.05) << "the restart began at X " << lowest << ", stopped at " << stoppedX;
    EXPECT_NEAR(At(0), 40.0, 1e-6);
    EXPECT_NEAR(At(1), 10.0, 1e-6);
    EXPECT_EQ(std::strtod(Ask("param 100").c_str(), nullptr), 5.0);
    EXPECT_EQ(OpenAlert(), nullptr);
}
