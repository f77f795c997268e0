// A "%" line ends the program unless it is the program's first line: a line
// added above a post-processor's opening "%" turns that "%" into the end, and
// everything after it never runs. Opened through the command pipe, on the
// simulator: the load says where the program ends and how many lines are
// left; Start then ends at once with the machine where it was; the program
// with "%" only at its top and bottom loads without a word and runs whole.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "gui/MainForm.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
class ProgramDelimiterApp : public AppWindowTest
{
protected:
    static constexpr int idStart = 228;

    static double MachineAxis(int k) { return ControllerStateInstance->Snapshot().machinePos[k]; }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static int LogCount(const juce::String& text)
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line.contains(text);
        return n;
    }
    /// `text` written as `name` and opened by another program through the pipe.
    void OpenThroughThePipe(const char* name, const char* text, PipeClient& pipe, int lines)
    {
        const juce::File file = Program(name, text);
        ASSERT_TRUE(PumpUntil(AtRest));
        ASSERT_TRUE(pipe.Send("open " + file.getFullPathName().toStdString() + "\n")) << "the pipe is not read";
        ASSERT_TRUE(PumpUntil([&pipe, lines] { return pipe.Ask("linecount") == std::to_string(lines) + "\n"; }, 10000));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy(); }));
        Pump(200);
    }
    /// Start from the toolbar, and the run to its end.
    static void StartAndWaitForTheEnd()
    {
        const uint32_t runs = MotionEngineInstance->GetInterpreterChangeCount();
        ClickToolbar(idStart);
        ASSERT_TRUE(PumpUntil([runs] { return MotionEngineInstance->GetInterpreterChangeCount() != runs && AtRest(); }, 30000))
            << "the run did not end";
        Pump(300);
    }
};

const char* const post = "%\nO0100 (POCKET)\nG21 G90 G17\nG0 X5 Y5 Z5\nG1 Z-1 F1200\nG1 X15\nG1 Y12\nG0 Z5\n"
                         "G0 X20 Y15\nM30\n%\n";
const char* const note = "The program ends at line 2; the 10 lines after it are not run: a \"%\" ends the program "
                         "unless it is the program's first line.";
}

TEST_F(ProgramDelimiterApp, ALineAboveTheOpeningPercentIsSaidAtLoadAndThePostProcessorsProgramRunsWhole)
{
    PipeClient pipe(dir);
    OpenThroughThePipe("edited.nc", (std::string("(EDITED)\n") + post).c_str(), pipe, 12);
    Shot("delimiter-early-end.png");
    EXPECT_EQ(MainFormInstance->GetStatusText(), note);
    EXPECT_EQ(LogCount(note), 1) << MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_EQ(GCode_LoaderInstance->GetVertexCount(), 0);

    // Start runs the program as loaded: it ends at its second line, and the
    // machine stays where it stood. The run says why it ended there (Start
    // once wiped the note and said nothing).
    const double x = MachineAxis(0), y = MachineAxis(1), z = MachineAxis(2);
    StartAndWaitForTheEnd();
    EXPECT_EQ(MachineAxis(0), x);
    EXPECT_EQ(MachineAxis(1), y);
    EXPECT_EQ(MachineAxis(2), z);
    EXPECT_EQ(pipe.Ask("line"), "-1\n");
    EXPECT_EQ(MainFormInstance->GetStatusText(), note);
    // The log has it (once more only when other lines came between).
    const int said = LogCount(note);
    EXPECT_GE(said, 1) << MainFormInstance->GetLogLines().joinIntoString("\n");

    // The same program as the post-processor wrote it: nothing more is said
    // (the note of the program before goes from the status line, where it
    // once stayed), and the run goes to the end of its last move.
    OpenThroughThePipe("post.nc", post, pipe, 11);
    EXPECT_NE(MainFormInstance->GetStatusText(), note);
    EXPECT_FALSE(MainFormInstance->GetStatusText().contains("The program ends at line"))
        << MainFormInstance->GetStatusText();
    EXPECT_EQ(LogCount("The program ends at line"), said);
    EXPECT_GT(GCode_LoaderInstance->GetVertexCount(), 0);
    StartAndWaitForTheEnd();
    EXPECT_NEAR(MachineAxis(0), 20.0, 1e-3);
    EXPECT_NEAR(MachineAxis(1), 15.0, 1e-3);
    EXPECT_NEAR(MachineAxis(2), 5.0, 1e-3);
    EXPECT_EQ(LogCount("The program ends at line"), said);
}
