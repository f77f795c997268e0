#include "command/Command.h"
#include "command/PipeLine.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <thread>

using PipeLine::Keyword;

TEST(PipeLine, KeywordsMatchWholeLinesOrPrefixesWithTheirCase)
{
    struct Case { const char* line; Keyword keyword; const char* argument; };
    const Case cases[] = {
        { "estop", Keyword::EStop, "" },
        { "start", Keyword::Start, "" },
        { "Start", Keyword::None, "" },
        { "start ", Keyword::None, "" },
        { "stop", Keyword::Stop, "" },
        { "pause", Keyword::Pause, "" },
        { "isestop", Keyword::None, "" },
        { "ispause", Keyword::None, "" },
        { "open", Keyword::None, "" },
        { "open a.nc", Keyword::Open, "a.nc" },
        { "open \"/tmp/my part.nc\"", Keyword::Open, "/tmp/my part.nc" },
        { "open \"\"x\"\"", Keyword::Open, "x" },
        { "gcode G0 X1", Keyword::GCode, "G0 X1" },
        { "gcode \"G0 X1|G1 Y2\"", Keyword::GCode, "G0 X1|G1 Y2" },
        { "close", Keyword::Close, "" },
        { "exit", Keyword::Exit, "" },
        { "show", Keyword::Show, "" },
        { "hide", Keyword::Hide, "" },
        { "mdi G0 X\"1\"", Keyword::Mdi, "G0 X\"1" },
        { "mdi", Keyword::None, "" },
        { "param _x", Keyword::None, "" },
        { "", Keyword::None, "" },
    };
    for (const Case& c : cases)
    {
        const PipeLine::Match m = PipeLine::MatchLine(c.line);
        EXPECT_EQ(m.keyword, c.keyword) << c.line;
        EXPECT_EQ(m.argument, c.argument) << c.line;
    }
}

TEST(PipeLine, OnlyABarStartsANewProgramLineSoPathsKeepTheirBackslashes)
{
    EXPECT_EQ(PipeLine::ProgramText("G0 X1|G1 Y2|M2"), "G0 X1\nG1 Y2\nM2");
    EXPECT_EQ(PipeLine::ProgramText("G0||M2"), "G0\n\nM2");
    EXPECT_EQ(PipeLine::ProgramText("(msg,C:\\parts\\a.nc)|M2"), "(msg,C:\\parts\\a.nc)\nM2");
}

namespace
{
// The main window as the pipe actions see it.
struct RecordingWindow final : MainWindowControl
{
    std::vector<std::string> calls;
    void SetMainWindowVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void ExecuteMdi(const juce::String& text) override { calls.push_back("mdi " + text.toStdString()); }
};

void RunPostedCalls()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}
}

class PipeActions : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        static const bool loaded = (SettingsData::Load(), true);
        (void) loaded;
        savedStore = Interpreter::ProgramStoreInstance;
        Interpreter::ProgramStoreInstance = &store;
        MainWindowControlInstance = &window;
        command = std::make_unique<Command>();
    }
    void TearDown() override
    {
        command.reset();
        MainWindowControlInstance = nullptr;
        Interpreter::ProgramStoreInstance = savedStore;
        TempFolderTest::TearDown();
    }
    void Enable(int id) { command->GetItem(id)->enabled = true; }

    Interpreter::LineListCls store;
    Interpreter::LineListCls* savedStore = nullptr;
    RecordingWindow window;
    std::unique_ptr<Command> command;
};

TEST_F(PipeActions, AGcodeLineLoadsItsLinesOnTheMessageThreadWhenPasteIsEnabled)
{
    command->ProcessCommandLine("gcode G0 X1|G1 Y2", false);
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 0) << "posted while disabled";

    Enable(224);
    // From the command thread, as pipe lines arrive.
    std::thread([this] { command->ProcessCommandLine("gcode \"G0 X1||(C:\\dir\\a.nc)\"", false); }).join();
    EXPECT_EQ(store.GetLineCount(), 0) << "run on the calling thread";
    RunPostedCalls();
    ASSERT_EQ(store.GetLineCount(), 3);
    EXPECT_EQ(store.GetLineText(0), "G0 X1");
    EXPECT_EQ(store.GetLineText(1), "");
    EXPECT_EQ(store.GetLineText(2), "(C:\\dir\\a.nc)");

    Enable(2);
    command->ProcessCommandLine("close", false);
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 0);
}

TEST_F(PipeActions, WindowAndMdiActionsNeedNoEnabledCommand)
{
    for (const char* line : { "hide", "show", "mdi G0 X5", "/hide", "-show", "profile x", "Show" })
        command->ProcessCommandLine(line, false);
    EXPECT_TRUE(window.calls.empty());
    RunPostedCalls();
    EXPECT_EQ(window.calls, (std::vector<std::string> { "hide", "show", "mdi G0 X5" }));
}

// Each machine action ends with a refresh of every command; "File/Open ..."
// (3), which is on whenever the machine is idle, shows whether one ran.
TEST_F(PipeActions, MachineActionsPostOnlyWhenTheirCommandIsEnabledExceptEmergencyStop)
{
    auto ran = [this] { return command->GetItem(3)->enabled.load(); };
    for (const char* line : { "start", "stop", "pause" }) command->ProcessCommandLine(line, false);
    RunPostedCalls();
    EXPECT_FALSE(ran()) << "posted while disabled";
    command->ProcessCommandLine("estop", false);
    RunPostedCalls();
    EXPECT_TRUE(ran());

    command->GetItem(3)->enabled = false;
    Enable(228);
    command->ProcessCommandLine("start", false);
    RunPostedCalls();
    EXPECT_TRUE(ran());
}

TEST_F(PipeActions, OpenPostsOnlyForAnExistingFile)
{
    const juce::File part = dir.getChildFile("my part.nc");
    ASSERT_TRUE(part.replaceWithText("G0 X1\nG1 Y2\n"));
    Enable(3);
    command->ProcessCommandLine("open \"" + dir.getFullPathName() + "\"", false);          // a folder
    command->ProcessCommandLine("open " + dir.getChildFile("none.nc").getFullPathName(), false);
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 0);
    command->ProcessCommandLine("open \"" + part.getFullPathName() + "\"", false);
    RunPostedCalls();
    ASSERT_EQ(store.GetLineCount(), 2);
    EXPECT_EQ(store.GetLineText(1), "G1 Y2");

    // A relative name is taken from the working folder.
    store.Clear();
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(dir.setAsCurrentWorkingDirectory());
    command->ProcessCommandLine("open my part.nc", false);
    RunPostedCalls();
    before.setAsCurrentWorkingDirectory();
    EXPECT_EQ(store.GetLineCount(), 2);
}

TEST_F(PipeActions, AnActionPostedBeforeTheCommandObjectWentAwayDoesNothing)
{
    Enable(224);
    command->ProcessCommandLine("gcode G0 X1", false);
    command->RefreshASync();
    command.reset();
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 0);
}
