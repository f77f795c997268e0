// What the operator is told, through the running window on the simulator:
// the log window holds every error and refusal with its time (a program's
// load error, a refused G96, a tool missing from the table, a travel limit,
// homing not set up), a jog key during a hold says why it does nothing, and
// an emergency stop over the tool change's prompt closes the prompt and
// leaves the tool as it was. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "dialogs/Form_Log.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/GuiInstances.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "interpreter/state/ModalState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
class LogAndPromptsApp : public AppWindowTest
{
protected:
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static void Mdi(const char* text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(200);
        TypeLine(CompGCodeInstance->GetMDI(), text);
    }

    /// Waits for a message box, checks it says `text`, and closes it with OK.
    static void ExpectBoxAndClose(const juce::String& text)
    {
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 20000)) << "no message box for: " << text;
        Pump(100);
        EXPECT_TRUE(OpenAlert()->getDescription().contains(text)) << OpenAlert()->getDescription();
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000)) << "the box stays";
    }

    static int CurrentTool()
    {
        ModalState m;
        return Command::ReadModalState(m) ? m.currentTool : -100;
    }

    /// The log window's text, opened as the operator opens it.
    static juce::String ShowLogText()
    {
        juce::Component* item = OpenMenu("Help", "Show Log");
        if (item == nullptr) return "(no Show Log item)";
        ClickMenuItem(*item);
        if (!PumpUntil([] { return MainFormInstance->GetLogWindow() != nullptr; }, 3000)) return "(no log window)";
        Pump(200);
        auto* form = dynamic_cast<Form_Log*>(MainFormInstance->GetLogWindow()->getContentComponent());
        return form != nullptr ? form->GetText() : juce::String("(no log form)");
    }

    /// The display server's name of the default key of "Jog Axis X+".
    static juce::String JogXPlusKeys()
    {
        const int64_t key = Cmd().GetKeyForCommand(1145);
        EXPECT_EQ(key & 0xffffffff, juce::KeyPress::rightKey) << "the default binding changed";
        const int mods = (int) ((key >> 32) & 7);
        return juce::String((mods & 1) != 0 ? "shift+" : "") + ((mods & 2) != 0 ? "ctrl+" : "")
               + ((mods & 4) != 0 ? "alt+" : "") + "Right";
    }
};

// A time of day "hh:mm:ss.mmm" and two blanks, then the text.
bool StartsWithTime(const juce::String& line)
{
    if (line.length() < 14) return false;
    const juce::String pattern = "00:00:00.000  ";
    for (int i = 0; i < pattern.length(); ++i)
    {
        const juce::juce_wchar want = pattern[i], got = line[i];
        if (want == '0' ? !juce::CharacterFunctions::isDigit(got) : got != want) return false;
    }
    return true;
}
}

// Before, none of these reached the log, its lines had no time, and a load
// error was shown only in its box.
TEST_F(LogAndPromptsApp, EveryErrorAndRefusalIsInTheLogWithItsTime)
{
    // A program the load check refuses: the box, and the status line keeps it.
    const juce::File css = Program("css.nc", "G21 G90\nG0 X1\nG96 S100\nG1 X5 F100\nM30\n");
    ASSERT_TRUE(PumpUntil(AtRest));
    Cmd().Files().OpenFile(css);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 20000)) << "no box for the load error";
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("Constant surface speed (G96) is not available"))
        << MainFormInstance->GetStatusText();
    Shot("log-load-error.png");
    ExpectBoxAndClose("Constant surface speed (G96) is not available");

    Mdi("G41.1 D3");
    ExpectBoxAndClose("Cutter compensation (G41, G42) is not available");
    Mdi("G43 H7");
    ExpectBoxAndClose("Tool 7 is not in the tool table");
    // The soft limit of X is at 200: the move runs to it and stops there.
    Mdi("G0 X250");
    ExpectBoxAndClose("Machine limit reached.");
    ASSERT_TRUE(PumpUntil(AtRest));
    Pump(200);
    ClickToolbar(1004, 1);
    ExpectBoxAndClose("No axis is set to be homed.");

    const juce::String log = ShowLogText();
    Shot("log-window.png");
    const juce::StringArray lines = juce::StringArray::fromLines(log);
    const char* expected[] = { "Error in G-code!: ", "Cutter compensation (G41, G42) is not available",
                               "Constant surface speed (G96) is not available", "Tool 7 is not in the tool table",
                               "Machine limit reached.", "Home: No axis is set to be homed." };
    for (const char* text : expected)
    {
        bool found = false;
        for (const juce::String& line : lines)
            if (line.contains(text))
            {
                found = true;
                EXPECT_TRUE(StartsWithTime(line)) << "no time: " << line;
            }
        EXPECT_TRUE(found) << "not in the log: " << text << "\n" << log;
    }
    // The lines of a longer message stand under its first.
    for (const juce::String& line : lines)
    {
        if (line.isNotEmpty())
        {
            EXPECT_TRUE(StartsWithTime(line) || line.startsWith(juce::String::repeatedString(" ", 14))) << "no time: " << line;
        }
    }
}

// Before, a jog key held during a hold did nothing and said nothing.
TEST_F(LogAndPromptsApp, AJogKeyDuringAHoldSaysWhy)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
    const juce::String keys = JogXPlusKeys();
    Open(Program("slow.nc", "G21 G90\nG1 X150 F60\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the run did not start";
    Pump(500);
    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StatePaused; }, 10000))
        << "no hold";
    Pump(300);
    const double x = ControllerStateInstance->Snapshot().machinePos[0];

    FocusWindowOf(*MainWindowInstance);
    std::system(("xdotool keydown " + keys + " > /dev/null 2>&1").toRawUTF8());
    const juce::String why = "Can not jog during a hold (Pause)";
    EXPECT_TRUE(PumpUntil([&] { return MainFormInstance->GetStatusText().contains(why); }, 3000))
        << "status line: " << MainFormInstance->GetStatusText();
    Shot("jog-during-hold.png");
    std::system(("xdotool keyup " + keys + " > /dev/null 2>&1").toRawUTF8());
    // The refusal answered the press: once the key is up it is no longer
    // what the machine does, and the status line lets it go (before, it
    // stayed); the log keeps it.
    EXPECT_TRUE(PumpUntil([&] { return !MainFormInstance->GetStatusText().contains(why); }, 3000))
        << "status line: " << MainFormInstance->GetStatusText();
    EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains(why));
    EXPECT_EQ(ControllerStateInstance->Snapshot().machinePos[0], x) << "the machine moved";
    EXPECT_EQ(MotionEngineInstance->GetInterpolatorState(), MotionCmd::StatePaused) << "the hold ended";

    ClickToolbar(229);
    EXPECT_TRUE(PumpUntil(AtRest, 20000)) << "Stop did not end the held run";
}

// Before, a jog key held down again while the machine still slowed down from
// its last press logged "Can not jog while the machine is running." while
// the machine did nothing but that jog.
TEST_F(LogAndPromptsApp, HoldingAJogKeyJogsAndSaysNothingFalse)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
    const juce::String keys = JogXPlusKeys();
    ASSERT_TRUE(PumpUntil(AtRest));
    const double x = ControllerStateInstance->Snapshot().machinePos[0];
    FocusWindowOf(*MainWindowInstance);
    // Held past the display's repeat delay, so the key repeats; let go and
    // pressed again at once while the machine still slows down, and held.
    std::system(("xdotool keydown " + keys + " > /dev/null 2>&1").toRawUTF8());
    Pump(1000);
    std::system(("xdotool keyup " + keys + " sleep 0.05 keydown " + keys + " > /dev/null 2>&1").toRawUTF8());
    Pump(1500);
    std::system(("xdotool keyup " + keys + " > /dev/null 2>&1").toRawUTF8());
    ASSERT_TRUE(PumpUntil(AtRest, 5000)) << "the jog did not end with the key";
    Pump(300);
    EXPECT_GT(ControllerStateInstance->Snapshot().machinePos[0], x + 1.0) << "the key did not jog";
    const juce::String falseWhy = "Can not jog while the machine is running.";
    EXPECT_FALSE(MainFormInstance->GetStatusText().contains(falseWhy)) << MainFormInstance->GetStatusText();
    EXPECT_FALSE(MainFormInstance->GetLogLines().joinIntoString("\n").contains(falseWhy))
        << MainFormInstance->GetLogLines().joinIntoString("\n");
}

// Before, the prompt stayed open after the stop (and the toolbar's e-stop
// button took no click while it was up); its OK then ran the tool change,
// and T3 showed as the tool in the spindle.
TEST_F(LogAndPromptsApp, AnEmergencyStopClosesTheToolChangePromptAndKeepsTheTool)
{
    struct Case { const char* how; std::function<void()> stop; };
    const Case cases[] = {
        { "the toolbar's e-stop button", [] {
              juce::Component* estop = ToolbarButton(0, Command::IdEmergencyStop);
              ASSERT_NE(estop, nullptr);
              ClickCentre(*estop);
          } },
        { "an e-stop key or input", [] { Cmd().ExecuteCommand(Command::IdEmergencyStop, nullptr, 1); } },
    };
    for (const Case& c : cases)
    {
        const int before = CurrentTool();
        Mdi("T3 M6");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << c.how << ": no prompt";
        ASSERT_TRUE(OpenAlert()->getDescription().contains("Change tool " + juce::String(before) + " to 3"))
            << OpenAlert()->getDescription();
        Shot("tool-change-prompt.png");
        c.stop();
        EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 2000)) << c.how << ": the prompt stays open";
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 3000)) << c.how << ": the run goes on";
        Shot("tool-change-stopped.png");
        // Nothing may answer the prompt later and change the tool.
        if (OpenAlert() != nullptr) ClickAlertButton("OK");
        Pump(500);
        EXPECT_EQ(CurrentTool(), before) << c.how << ": the tool changed although no change was made";
        EXPECT_NE(MotionEngineInstance->GetCtrl(), 0) << c.how << ": the e-stop is not engaged";
        ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 3000)) << "the e-stop stays";
    }
}
