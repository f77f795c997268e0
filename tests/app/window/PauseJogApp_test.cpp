// What a program does after the operator jogged at its pause, and where the
// machine stands when a program's dialog opens, through the running window on
// the simulator: the jog keys are the display's own (xdotool), the resume and
// the dialog's OK are clicks. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "dialogs/Form_DlgGCode.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace
{
class PauseJogApp : public AppWindowTest
{
protected:
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static bool AtPause()
    {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
            && MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause;
    }

    /// The display server's name of the default keys of jog command `id`.
    static juce::String KeysOf(int id)
    {
        const int64_t key = Cmd().GetKeyForCommand(id);
        const int code = (int) (key & 0xffffffff);
        const char* name = code == juce::KeyPress::upKey       ? "Up"
                           : code == juce::KeyPress::downKey   ? "Down"
                           : code == juce::KeyPress::leftKey   ? "Left"
                           : code == juce::KeyPress::rightKey  ? "Right"
                           : code == juce::KeyPress::pageUpKey ? "Prior"
                           : code == juce::KeyPress::pageDownKey ? "Next"
                           : code == juce::KeyPress::insertKey ? "Insert"
                           : code == juce::KeyPress::deleteKey ? "Delete"
                                                                 : nullptr;
        EXPECT_NE(name, nullptr) << "the default binding of " << id << " changed";
        const int mods = (int) ((key >> 32) & 7);
        return juce::String((mods & 1) != 0 ? "shift+" : "") + ((mods & 2) != 0 ? "ctrl+" : "")
               + ((mods & 4) != 0 ? "alt+" : "") + (name != nullptr ? name : "Up");
    }

    /// Holds the keys of jog command `id` for `ms`, then waits until the
    /// program stands at its pause again away from where it was.
    static void HoldJogKeys(int id, int ms)
    {
        const juce::String keys = KeysOf(id);
        const double x = At(0), y = At(1), z = At(2);
        FocusWindowOf(*MainWindowInstance);
        std::system(("xdotool keydown " + keys + " > /dev/null 2>&1").toRawUTF8());
        Pump(ms);
        std::system(("xdotool keyup " + keys + " > /dev/null 2>&1").toRawUTF8());
        auto moved = [&] { return std::fabs(At(0) - x) + std::fabs(At(1) - y) + std::fabs(At(2) - z) > 1.0; };
        ASSERT_TRUE(PumpUntil([&] { return moved() && AtPause(); }, 10000)) << "the keys did not jog at the pause";
        Pump(300);
        ASSERT_TRUE(AtPause());
    }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(200);
        TypeLine(CompGCodeInstance->GetMDI(), text);
        Pump(300);
        ASSERT_TRUE(PumpUntil(AtRest, 20000));
    }

    /// Resumes with the Pause button and samples the machine's position
    /// until the next program pause or the end of the run: every sample taken
    /// while X is past `fromX` must lie at `y` and `z`. The last position.
    static void ResumeAndExpectLine(double fromX, double y, double z, const char* what)
    {
        ClickToolbar(Command::IdProgramPause);
        ASSERT_TRUE(PumpUntil([] { return !AtPause(); }, 5000)) << "no resume";
        int past = 0;
        const bool done = PumpUntil(
            [&] {
                const double px = At(0), py = At(1), pz = At(2);
                if (px > fromX + 0.05)
                {
                    ++past;
                    EXPECT_NEAR(py, y, 1e-6) << what << ": Y off the program's line at X " << px;
                    EXPECT_NEAR(pz, z, 1e-6) << what << ": Z off the program's height at X " << px;
                }
                return AtRest() || AtPause();
            },
            30000);
        ASSERT_TRUE(done) << what << ": the run did not come to its end";
        EXPECT_GT(past, 5) << what << ": too few samples along the line";
    }
};
}

// Before, the program went on from wherever the jog left the machine: the
// next line ran 10 mm off in Y, or cut 6.5 mm higher (a jog down would have
// cut deeper). The resume now goes back first; the program's points are
// those it has without a jog.
TEST_F(PauseJogApp, AJogAtAProgramPauseLeavesTheRestOfTheProgramAsWritten)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
    struct Case
    {
        const char* name;
        const char* program;
        int jogCommand;
        double z;
        double endX;
    };
    const Case cases[] = {
        { "M0, Y+", "G21 G90\nG1 X10 F600\nM0\nG1 X30 F600\nM2\n", 1147, 0.0, 30.0 },
        { "M0 below the top, Z+", "G21 G90\nG1 Z-1 F600\nG1 X10\nM0\nG1 X20\nM2\n", 1149, -1.0, 20.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mdi("G21 G90 G0 X0 Y0 Z0");
        Open(Program("pause.nc", c.program));
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil(AtPause, 20000)) << "no pause at M0";
        ASSERT_NEAR(At(0), 10.0, 1e-6);
        HoldJogKeys(c.jogCommand, 800);
        Shot("jogged-at-m0.png");
        ResumeAndExpectLine(10.0, 0.0, c.z, c.name);
        EXPECT_TRUE(AtRest());
        EXPECT_NEAR(At(0), c.endX, 1e-6);
        EXPECT_NEAR(At(1), 0.0, 1e-6);
        EXPECT_NEAR(At(2), c.z, 1e-6);
        EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains("back to where the program paused"))
            << "the log does not say where the machine went";
    }
}

// The same at the pause of a single step.
TEST_F(PauseJogApp, AJogAtASingleStepLeavesTheNextLineAsWritten)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
    Mdi("G21 G90 G0 X0 Y0 Z0");
    juce::Component* item = OpenSubmenu("Machine", "Options", "Single Step");
    ASSERT_NE(item, nullptr);
    ClickMenuItem(*item);
    ASSERT_TRUE(PumpUntil([] { return (bool) Cmd().GetItem(CommandId::SingleStep)->ticked; }, 3000));
    Open(Program("step.nc", "G21 G90\nG1 X10 F600\nG1 X20\nM2\n"));
    ClickToolbar(Command::IdProgramStart);
    // Step on until the machine stands at the pause after G1 X10.
    for (int steps = 0; steps < 4 && !(AtPause() && std::fabs(At(0) - 10.0) < 1e-6); ++steps)
    {
        ASSERT_TRUE(PumpUntil(AtPause, 20000)) << "no single-step pause";
        if (std::fabs(At(0) - 10.0) < 1e-6) break;
        ClickToolbar(Command::IdProgramPause);
        ASSERT_TRUE(PumpUntil([] { return !AtPause(); }, 5000));
    }
    ASSERT_TRUE(AtPause());
    ASSERT_NEAR(At(0), 10.0, 1e-6);
    HoldJogKeys(1147, 800);
    ResumeAndExpectLine(10.0, 0.0, 0.0, "the step after the jog");
    ASSERT_TRUE(AtPause()) << "single step pauses after G1 X20";
    EXPECT_NEAR(At(0), 20.0, 1e-6);
    EXPECT_NEAR(At(1), 0.0, 1e-6);
    ClickToolbar(Command::IdProgramPause);
    for (int steps = 0; steps < 3 && !AtRest(); ++steps)
    {
        if (PumpUntil(AtRest, 3000)) break;
        if (AtPause()) ClickToolbar(Command::IdProgramPause);
    }
    EXPECT_TRUE(PumpUntil(AtRest, 10000)) << "the run did not end";
}

// Before, the dialog opened about 3 s after the start with the machine at
// X0 Y0, the interpreter having read ahead of it, and the machine stood still
// while it was open.
TEST_F(PauseJogApp, AProgramDialogOpensWhereTheMovesBeforeItEnd)
{
    Mdi("G21 G90 G0 X0 Y0 Z0");
    Open(Program("check.nc", "G21 G90\nG1 X30 F300\nG1 Y20\n(name,Check)\n(dlg,Value,2,1,0,10)\nG1 X40\nM2\n"));
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() != nullptr; }, 20000)) << "no dialog";
    const double x = At(0), y = At(1);
    Shot("dialog-where-the-moves-end.png");
    EXPECT_NEAR(x, 30.0, 1e-6) << "the dialog opened before the moves above it ran";
    EXPECT_NEAR(y, 20.0, 1e-6) << "the dialog opened before the moves above it ran";
    Pump(500);
    EXPECT_NEAR(At(0), x, 1e-9) << "the machine moved while the dialog was open";
    EXPECT_NEAR(At(1), y, 1e-9);

    juce::Button* ok = ButtonOf(*OnScreen<Form_DlgGCode>(), "OK");
    ASSERT_NE(ok, nullptr);
    ClickCentre(*ok);
    ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() == nullptr; }, 3000));
    EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(At(0) - 40.0) < 1e-6; }, 20000))
        << "the line after the dialog did not run: X " << At(0);
    EXPECT_NEAR(At(1), 20.0, 1e-6);
    EXPECT_EQ(OpenAlert(), nullptr);
}
