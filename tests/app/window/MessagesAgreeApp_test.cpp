// What the window, the pipe and standard output say agrees with what the
// machine did: the program line named by a travel limit's alert and the line
// the list marks; the G92 offset after a restart in the pipe's answers and
// the readout. Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_PositionTab.h"
#include "app/AppStartup.h"
#include "app/startup/MachineStartup.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class MessagesAgreeApp : public WindowDriving
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T1 D6 Z5\nT2 D3 Z7\n", false, false, "\n"));
    }
    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return juce::String(client.Ask(query)).trim().toStdString();
    }
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static void Mdi(const juce::String& text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(100);
        TypeLine(CompGCodeInstance->GetMDI(), text);
        ASSERT_TRUE(CompGCodeInstance->GetMDI().getText().isEmpty()) << text << " was not taken";
        ASSERT_TRUE(PumpUntil(AtRest, 20000)) << text << " did not end";
    }
};

// A run that sets a fixture's offsets (G10 L2) and ends at a travel limit:
// the list is drawn again with the new offsets after the run, and it shows the
// line the alert names (the move that would cross the limit, after one that
// ends on it), not the line selected before the drawing began. Before: the
// alert said "Program line 17" of the two-fixture program while the list
// marked line 16.
TEST_F(MessagesAgreeApp, ARunThatSetsOffsetsMarksTheLineItsLimitAlertNames)
{
    const double limitX = SettingsDataInstance.motionLimitPos[0];
    ASSERT_EQ(SettingsDataInstance.motionLimitPosAct[0], 1);
    const juce::String offset(limitX - 20.0, 3);
    const juce::String fixture = "G21 G90 G17\n"
                                 "G10 L2 P2 X" + offset + " Y10 Z0\n"
                                 "G55 G0 X0 Y0\n"
                                 "G1 Z-1 F3000\n"
                                 "G1 X20\n"          // on the limit
                                 "G1 Y5\n"
                                 "G1 X40\n"          // would cross it
                                 "G1 Y0\n"
                                 "G54\nM30\n";
    struct Case
    {
        const char* name;
        juce::File program;
        bool toolPrompt;
        int line;   ///< 1-based, as the alert says it
    };
    std::vector<Case> cases { { "fixture", Program("fixture.nc", fixture.toRawUTF8()), false, 7 } };
    const juce::File shared = juce::File(VT_SHARED_DATA_DIR).getChildFile("gcode/post-style/two-fixtures.nc");
    if (shared.existsAsFile()) cases.push_back({ "two-fixtures.nc", shared, true, 17 });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mdi("G21 G90 G54 G53 G0 X0 Y0 Z0");
        Open(c.program);
        ClickToolbar(Command::IdProgramStart);
        if (c.toolPrompt)
        {
            ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no tool-change prompt";
            ASSERT_TRUE(OpenAlert()->getDescription().contains("Change tool")) << OpenAlert()->getDescription();
            Answer("OK");
        }
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 60000)) << "no alert";
        const juce::String said = alert->getDescription();
        EXPECT_TRUE(said.contains("Machine limit reached. Axis X, positive limit. Program line " + juce::String(c.line) + "."))
            << said;
        EXPECT_NEAR(At(0), limitX, 1e-6) << "the machine stands on the limit";
        // The list is drawn again meanwhile; it comes back with that line.
        EXPECT_TRUE(PumpUntil([&c] { return CompGCodeInstance->GetSelectedRow() == c.line - 1; }, 5000))
            << "row " << CompGCodeInstance->GetSelectedRow() + 1 << " marked";
        Shot("limit-after-offsets.png");
        Answer("OK");
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded() && !MainFormInstance->IsBusy(); }, 20000));
        Pump(500);
        EXPECT_EQ(CompGCodeInstance->GetSelectedRow(), c.line - 1) << "row " << CompGCodeInstance->GetSelectedRow() + 1;
    }
}

// A G92 offset set through the pipe is kept across an exit and a restart:
// the parameters file holds it, and from the first answer and the first
// number on the readout the pipe and the window show the work position with
// it. Before: after the restart both showed X 0 (the offset not in force)
// until the engine's next run, though "_workoff_x" read -10.
TEST_F(MessagesAgreeApp, AG92OffsetIsInForceFromTheFirstAnswerAfterARestart)
{
    ASSERT_TRUE(PumpUntil(AtRest));
    const double machineX = At(0);
    SendToPipe("mdi G92 X10");
    ASSERT_TRUE(PumpUntil([this] { return Ask("posx") == "10.000000"; }, 10000)) << Ask("posx");
    ASSERT_TRUE(PumpUntil(AtRest));

    // The exit writes the offset to the profile's parameters file.
    AppStartup::Stop();
    running = false;
    const juce::String saved = Command::GetProfileFolder().getChildFile("Parameters.txt").loadFileAsString();
    EXPECT_TRUE(saved.contains("_workoff_x -10.0\n")) << saved;

    MachineStartup::Start();
    Profile::Prepare(dir.getChildFile("vantrello"), {});
    AppStartup::StartWindow(false);
    running = true;
    // Asked at once, as a script started with the program asks.
    EXPECT_EQ(Ask("posx"), "10.000000");
    EXPECT_EQ(Ask("param _workoff_x"), "-10.000000");
    // Every number the readout shows from its first is the same.
    Comp_PositionTab& tabs = MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetPositionTab();
    tabs.setCurrentTabIndex(0);
    juce::StringArray shown;
    PumpUntil([&] {
        const juce::String text = tabs.GetWorkPage().GetPanel(0)->GetValueText();
        if (text.containsAnyOf("0123456789") && !shown.contains(text)) shown.add(text);
        return ControllerStateInstance->IsConnected() && ControllerStateInstance->Snapshot().firmwareAccepted
            && shown.size() > 0;
    }, 20000);
    Pump(1500);
    const juce::String last = tabs.GetWorkPage().GetPanel(0)->GetValueText();
    if (!shown.contains(last)) shown.add(last);
    EXPECT_EQ(shown, juce::StringArray(juce::String(10.0, SettingsDataInstance.displayNumberOfDecimals)))
        << shown.joinIntoString(" | ");
    EXPECT_NEAR(At(0), machineX, 1e-9);
    EXPECT_EQ(Ask("posx"), "10.000000");
    Shot("g92-after-restart.png");
}

// A key-binding file with two lines the start cannot read: standard output
// carries each problem once from the log, then the start-up alert's record;
// the status line shows the first, the log holds both once. Before: the
// first problem was printed a second time by the status line's echo.
class KeysProblemsOnStdout : public WindowDriving
{
protected:
    std::string out;
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        WindowDriving::SetUp();
        if (IsSkipped() || HasFatalFailure()) out = testing::internal::GetCapturedStdout();
    }
    void PrepareProfile() override
    {
        const juce::File keys = Command::GetProfileFolder().getChildFile("Keys.txt");
        ASSERT_TRUE(keys.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(keys.replaceWithText("first bad line\nView/Top View=268435646\nsecond bad line\n", false, false, "\n"));
    }
};

TEST_F(KeysProblemsOnStdout, EachProblemIsPrintedOnce)
{
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000)) << "no start-up alert";
    const juce::String alertText = OpenAlert()->getDescription();
    Pump(1000);
    out = testing::internal::GetCapturedStdout();
    const juce::String path = Command::GetProfileFolder().getChildFile("Keys.txt").getFullPathName();
    const juce::String problems[] = {
        "Key binding skipped in " + path + ", line 1: it has no \"=\" between a command and its key.",
        "Key binding skipped in " + path + ", line 3: it has no \"=\" between a command and its key.",
    };
    juce::StringArray lines;
    lines.addLines(juce::String::fromUTF8(out.c_str()));
    // Up to the alert's record, which repeats the alert's whole text.
    int record = -1;
    for (int i = 0; i < lines.size() && record < 0; ++i)
        if (lines[i].startsWith("Start-up: Key binding")) record = i;
    ASSERT_GE(record, 0) << out;
    EXPECT_EQ(lines[record], "Start-up: " + problems[0]) << out;
    for (const juce::String& problem : problems)
    {
        int printed = 0;
        for (int i = 0; i < record; ++i) printed += lines[i] == problem ? 1 : 0;
        EXPECT_EQ(printed, 1) << problem << "\n" << out;
        int logged = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) logged += line == problem ? 1 : 0;
        EXPECT_EQ(logged, 1) << problem;
        EXPECT_TRUE(alertText.contains(problem)) << alertText;
    }
    int afterRecord = 0;
    for (int i = record + 1; i < lines.size(); ++i) afterRecord += lines[i] == problems[0] ? 1 : 0;
    EXPECT_EQ(afterRecord, 0) << out;
    EXPECT_EQ(MainFormInstance->GetStatusText(), problems[0]);
    Answer("OK");
}
} // namespace
