// Another program drives the whole application through its command pipe
// while the operator works the window, on the simulator: a stop from the pipe
// acts at once with an alert open; a line that cannot run is refused with its
// reason and runs neither then nor when the alert is closed; a program sent
// while an import's options are open is refused and the import stays whole.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "dialogs/ImportOptionsForm.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <cmath>
#include <unistd.h>

namespace
{
class PipeRefusalsApp : public AppWindowTest
{
protected:
    static constexpr int idStart = 228;

    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static int Alerts()
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i) n += dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr;
        return n;
    }
    static bool LogHas(const juce::String& text)
    {
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line.contains(text)) return true;
        return false;
    }
    void Send(const juce::String& line) const
    {
        ASSERT_TRUE(PipeClient(dir).Send((line + "\n").toStdString())) << "the pipe is not read";
    }
    /// Where X stands once two readings half a second apart agree.
    static double StandingX()
    {
        double x = MachineX();
        PumpUntil([&x] {
            const double before = MachineX();
            Pump(500);
            x = MachineX();
            return std::fabs(x - before) < 1e-6;
        }, 10000);
        return x;
    }
};

const char* const boardText = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.500*%\nD10*\n"
                              "X0Y0D02*\nX100000Y0D01*\nX100000Y50000D01*\nX0Y50000D01*\nM02*\n";
}

// The operator's MDI line refused during a run opens its alert; the pipe's
// refused line opens none. "stop", "pause" and "estop" from the pipe then
// stand the machine still within 0.2 s, with the alert still open.
TEST_F(PipeRefusalsApp, AStopFromThePipeActsAtOnceWhileAnAlertIsOpen)
{
    OpenProgram("long.nc", "G21 G90\nG1 X150 F300\nM2\n");
    for (const char* stop : { "stop", "pause", "estop" })
    {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(PumpUntil(AtRest));
        const double from = MachineX();
        ClickToolbar(idStart);
        ASSERT_TRUE(PumpUntil([from] { return MachineX() > from + 1.0; }, 10000)) << "the run did not begin";

        // The pipe's MDI line is refused without a box nobody at the pipe could close.
        Send("mdi G0 X100");
        Pump(400);
        EXPECT_EQ(Alerts(), 0);
        EXPECT_TRUE(LogHas("Pipe: \"mdi\" refused: the machine is running"));
        EXPECT_TRUE(MainFormInstance->GetStatusText().contains("\"mdi\" refused")) << MainFormInstance->GetStatusText();

        TypeLine(CompGCodeInstance->GetMDI(), "G0 X100");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 3000)) << "the window's MDI line said nothing";
        const double before = MachineX();
        Send(stop);
        Pump(200);
        const double at = MachineX();
        Pump(600);
        // Moving on at the feed would add 3 mm; the last braking points of a
        // loaded machine a few hundredths.
        EXPECT_NEAR(MachineX(), at, 0.05) << "still moving 0.2 s after \"" << stop << "\"";
        EXPECT_LT(at, before + 2.0);
        EXPECT_NE(OpenAlert(), nullptr) << "the stop needed the alert closed";
        Shot((juce::String("pipe-") + stop + "-with-alert.png").toRawUTF8());

        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
        if (juce::String(stop) == "pause") Send("stop");
        if (juce::String(stop) == "estop") ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([] { return AtRest() && MotionEngineInstance->GetCtrl() == 0; }));
        EXPECT_NEAR(MachineX(), at, 0.05) << "the machine moved again after the stop";
    }
}

// A "start" that arrives while an alert is open is refused at once: clicking
// the alert away later does not start the machine.
TEST_F(PipeRefusalsApp, AStartSentWhileAnAlertIsOpenNeverMovesTheMachine)
{
    OpenProgram("short.nc", "G21 G90\nG1 X50 F600\nM2\n");
    const double x = StandingX();
    Send("mdi G4 P-1");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000)) << "the dwell's error was not shown";
    Send("start");
    Pump(1500);
    Shot("pipe-start-behind-alert.png");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    Pump(2000);
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
    EXPECT_NEAR(MachineX(), x, 1e-6) << "the start ran once the alert was closed";
    EXPECT_TRUE(LogHas("Pipe: \"start\" refused: a dialog or an alert is open in the window"));
}

// A program sent while the Gerber options are open is refused; after OK the
// loaded program is the import's, whole, as the same import gives alone.
TEST_F(PipeRefusalsApp, AProgramSentDuringAnImportsOptionsIsRefusedAndTheImportStaysWhole)
{
    const juce::File board = dir.getChildFile("board.gbr");
    ASSERT_TRUE(board.replaceWithText(boardText));
    const auto import = [&](bool interfere) {
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && AtRest() && !MainFormInstance->IsBusy(); }));
        Send("open " + board.getFullPathName());
        ASSERT_TRUE(PumpUntil([] { return ImportWindow() != nullptr; })) << "no Gerber options";
        Pump(100);
        if (interfere)
        {
            Send("gcode G0 X1|G0 X2");
            Send("close");
            Pump(400);
            Shot("pipe-gcode-during-gerber-options.png");
        }
        auto* form = dynamic_cast<ImportOptionsForm*>(ImportWindow()->getContentComponent());
        ASSERT_NE(form, nullptr);
        ClickCentre(form->GetOkButton());
        ASSERT_TRUE(PumpUntil([] { return ImportWindow() == nullptr; }));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy(); }));
        Pump(300);
    };
    import(true);
    const juce::String interfered = StoreText();
    EXPECT_TRUE(LogHas("Pipe: \"gcode\" refused: a dialog or an alert is open in the window"));
    EXPECT_TRUE(LogHas("Pipe: \"close\" refused: a dialog or an alert is open in the window"));
    EXPECT_FALSE(interfered.contains("G0 X1\n")) << interfered;

    import(false);
    EXPECT_EQ(interfered, StoreText()) << "the import was not whole";
    EXPECT_GT(Interpreter::ProgramStoreInstance->GetLineCount(), 5);
}

// A program that failed its check is not loading any more: a "start" from
// the pipe says what the check found and at which line, each time it is sent.
TEST_F(PipeRefusalsApp, AStartOfAProgramThatFailedItsCheckSaysWhy)
{
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && AtRest(); }));
    Send("gcode G21 G90|o100 if [1]|G1 X10 F300");
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->HasFailed() && !MainFormInstance->IsBusy(); }))
        << "the check passed";
    Pump(300);
    if (OpenAlert() != nullptr) ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    const double x = MachineX();
    for (int twice = 0; twice < 2; ++twice)
    {
        Send("start");
        Pump(400);
    }
    juce::StringArray said;
    for (const juce::String& line : MainFormInstance->GetLogLines())
        if (line.startsWith("Pipe: \"start\" refused: ")) said.add(line);
    ASSERT_EQ(said.size(), 2) << said.joinIntoString("\n");
    for (const juce::String& line : said)
    {
        EXPECT_TRUE(line.startsWith("Pipe: \"start\" refused: the program did not pass its check: ")) << line;
        EXPECT_TRUE(line.contains("Line (")) << line;
    }
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
    EXPECT_NEAR(MachineX(), x, 1e-9);
}

// A parameter spelt as in a program ("#100", "<_walk4>") is no name the pipe
// takes: the write is refused and named in the window's log, the question is
// answered with the reason, and what the window's MDI line then reads is the
// program's own value. The manual's spelling reaches it.
TEST_F(PipeRefusalsApp, AParameterSpeltAsInAProgramIsRefusedAndTheProgramsValueStays)
{
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && AtRest(); }));
    PipeClient pipe(dir);
    const auto mdi = [](const char* line) {
        TypeLine(CompGCodeInstance->GetMDI(), line);
        ASSERT_TRUE(PumpUntil([] { return AtRest(); }, 10000));
        Pump(200);
    };
    mdi("#<_walk4>=7");
    Send("param #100=9");
    Send("param <_walk4>=3");
    EXPECT_EQ(pipe.Ask("param <_walk4>"), "error: \"<_walk4>\" names no parameter: write it \"_walk4\" (the number or the name alone)\n");
    EXPECT_EQ(pipe.Ask("param 12abc"), "error: \"12abc\" names no parameter: a numbered one is written with digits alone\n");
    EXPECT_TRUE(PumpUntil([] {
        return LogHas("\"param #100=9\" not taken: \"#100\" names no parameter: write it \"100\"")
               && LogHas("\"param <_walk4>=3\" not taken: \"<_walk4>\" names no parameter: write it \"_walk4\"")
               && LogHas("\"param 12abc\" not taken");
    }, 3000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
    mdi("#101=[#100+#<_walk4>]");
    EXPECT_EQ(pipe.Ask("param 101"), "7.000000\n") << "a refused write reached the program";
    Send("param 100=9");
    EXPECT_EQ(pipe.Ask("param 100"), "9.000000\n");
    mdi("#102=[#100+#<_walk4>]");
    EXPECT_EQ(pipe.Ask("param 102"), "16.000000\n");
    Shot("pipe-param-spellings.png");
}

// The pipe's "open" of a file that cannot be opened is refused in the
// window's log with the reason, in the words a second start uses.
TEST_F(PipeRefusalsApp, AnOpenOfNoFileItCanOpenIsNamedWithTheReason)
{
    OpenProgram("kept.nc", "G21 G90\nG1 X5 F300\nM2\n");
    const juce::File loop = dir.getChildFile("loop.nc");
    const juce::File loop2 = dir.getChildFile("loop2.nc");
    ASSERT_EQ(::symlink(loop2.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink(loop.getFullPathName().toRawUTF8(), loop2.getFullPathName().toRawUTF8()), 0);
    const juce::String longName = dir.getChildFile(juce::String::repeatedString("y", 5000) + ".nc").getFullPathName();
    struct Case { juce::String path, logged; };
    const Case cases[] = {
        { dir.getChildFile("missing.nc").getFullPathName(),
          "Not opened: " + dir.getChildFile("missing.nc").getFullPathName()
              + " (sent through the command pipe): there is no such file." },
        { loop.getFullPathName(),
          "Not opened: " + loop.getFullPathName() + " (sent through the command pipe): its path holds a loop of symbolic links." },
        { longName, "(" + juce::String(longName.length()) + " characters) (sent through the command pipe): its name is too long" },
        { dir.getFullPathName(), "Not opened: " + dir.getFullPathName() + " (sent through the command pipe): it is a folder, not a file." },
    };
    PipeClient pipe(dir);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.substring(0, 80));
        Send("open " + c.path);
        EXPECT_TRUE(PumpUntil([&c] { return LogHas(c.logged); }, 5000)) << MainFormInstance->GetLogLines().joinIntoString("\n");
        EXPECT_EQ(pipe.Ask("linecount"), "3\n");
        EXPECT_EQ(Alerts(), 0);
    }
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains("Not opened: ")) << MainFormInstance->GetStatusText();
}

// A menu open in the window is no dialog: it asks nothing and closes at the
// next click elsewhere. The pipe's "mdi", "open" and "start" each act with it
// open (they were refused "a dialog or an alert is open in the window").
TEST_F(PipeRefusalsApp, AnOpenMenuHoldsNoPipeAction)
{
    const juce::File program = dir.getChildFile("menu.nc");
    ASSERT_TRUE(program.replaceWithText("G21 G91\nG1 X2 F600\nM2\n"));
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && AtRest(); }));
    const double x = StandingX();
    ASSERT_NE(OpenMenu("File", "Settings ..."), nullptr) << "the menu did not open";
    const auto menuOpen = [] { return MenuItem("Settings ...") != nullptr; };

    Send("mdi G91 G1 X1 F600");
    EXPECT_TRUE(PumpUntil([x] { return AtRest() && std::fabs(MachineX() - (x + 1.0)) < 1e-3; }, 10000))
        << "the MDI line did not run: X " << MachineX();
    ASSERT_TRUE(menuOpen()) << "the menu closed";
    Send("open " + program.getFullPathName());
    EXPECT_TRUE(PumpUntil([] { return StoreText().contains("X2 F600") && GCode_LoaderInstance->IsLoaded(); }, 10000))
        << "the program was not opened";
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
    ASSERT_TRUE(menuOpen()) << "the menu closed";
    Send("start");
    EXPECT_TRUE(PumpUntil([x] { return AtRest() && std::fabs(MachineX() - (x + 3.0)) < 1e-3; }, 15000))
        << "the program did not run: X " << MachineX();
    Shot("pipe-with-menu-open.png");
    EXPECT_FALSE(LogHas("a dialog or an alert is open")) << MainFormInstance->GetLogLines().joinIntoString("\n");
    juce::PopupMenu::dismissAllActiveMenus();
    Pump(200);
}
