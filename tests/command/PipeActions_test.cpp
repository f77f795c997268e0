#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeRefusals.h"
#include "command/pipe/PipeSink.h"
#include "command/startup/StartCommandLine.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "LogCapture.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        { "handover 12 \"/a b.nc\"", Keyword::HandOver, "12 \"/a b.nc\"" },   // its quotes are its own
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

// Lines as clients write them: a "\r\n" ending, blanks and tabs around, any
// letter case. A false stop is safe, a lost one is not.
TEST(PipeLine, AnEStopIsRecognisedInAnyCaseAndAfterAnotherClientsUnfinishedLine)
{
    struct Case { const char* read; bool estop; };
    const Case cases[] = {
        { "estop", true },          { "estop\r", true },        { "estop ", true },
        { "estop\t", true },        { " \testop \r", true },    { "ESTOP", true },
        { "Estop", true },
        { "posestop", true },       // "pos" left by another client, then "estop"
        { "param _aestop", true },
        { "isestop", false },       // the query, however the reads cut it
        { "isestop\r", false },     { "ISESTOP", false },
        { "estop now", false },     { "pos", false },            { "", false },
    };
    for (const Case& c : cases) EXPECT_EQ(PipeLine::IsEStop(PipeLine::Trimmed(c.read)), c.estop) << c.read;
    EXPECT_EQ(PipeLine::Trimmed(" \tmdi G0 X1 \t\r"), "mdi G0 X1");
    EXPECT_EQ(PipeLine::Trimmed("gcode G0 X1|\tG1 Y2\r"), "gcode G0 X1|\tG1 Y2") << "inner tabs stay";
}

TEST(PipeLine, ABarAndABackslashEachStartANewProgramLine)
{
    EXPECT_EQ(PipeLine::ProgramText("G0 X1|G1 Y2\\M30"), "G0 X1\nG1 Y2\nM30");
    EXPECT_EQ(PipeLine::ProgramText("G0||M2"), "G0\n\nM2");
    EXPECT_EQ(PipeLine::ProgramText("G0\\\\M2"), "G0\n\nM2");
    EXPECT_EQ(PipeLine::ProgramText("G0 X1"), "G0 X1");
}

namespace
{
// The main window as the pipe actions see it.
struct RecordingWindow final : MainWindowControl
{
    std::vector<std::string> calls;
    bool blocked = false;   // a dialog or an alert is open
    bool busy = false;      // the busy overlay is shown
    bool IsUserInterfaceBlocked() const override { return blocked || busy; }
    bool IsAnyDialogOpen() const override { return blocked; }
    bool IsBusy() const override { return busy; }
    void SetMainWindowVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void ExecuteMdi(const juce::String& text) override { calls.push_back("mdi " + text.toStdString()); }
};

void RunPostedCalls()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

// Long enough for the held actions' timer to look again.
void RunPostedCallsAndTimers()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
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
        command = std::make_unique<Command>(Command::KeyMap {});
    }
    void TearDown() override
    {
        command.reset();
        MainWindowControlInstance = nullptr;
        Interpreter::ProgramStoreInstance = savedStore;
        TempFolderTest::TearDown();
    }

    Interpreter::LineListCls store;
    Interpreter::LineListCls* savedStore = nullptr;
    RecordingWindow window;
    std::unique_ptr<Command> command;
};

TEST_F(PipeActions, AGcodeLineLoadsItsLinesOnTheMessageThreadWhenPasteIsEnabled)
{
    // From the command thread, as pipe lines arrive.
    std::thread([this] { command->Pipe().ProcessCommandLine("gcode \"G0 X1||G1 Y2\\M30\"", false); }).join();
    EXPECT_EQ(store.GetLineCount(), 0) << "run on the calling thread";
    RunPostedCalls();
    ASSERT_EQ(store.GetLineCount(), 4);
    EXPECT_EQ(store.GetLineText(0), "G0 X1");
    EXPECT_EQ(store.GetLineText(1), "");
    EXPECT_EQ(store.GetLineText(2), "G1 Y2");
    EXPECT_EQ(store.GetLineText(3), "M30");

    // "File/Close" needs a previewed program; without the preview builder
    // the text stays.
    command->Pipe().ProcessCommandLine("close", false);
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 4);
}

// The window's actions need no command. An MDI text that cannot run is
// refused in the log and the status line: the MDI line would say so in an
// alert, which nobody at the pipe can close.
TEST_F(PipeActions, WindowActionsNeedNoEnabledCommandAndAnMdiTextWithoutAControllerIsRefused)
{
    LogCapture log("", "status: ");
    for (const char* line : { "hide", "show", "mdi G0 X5", "/hide", "-show", "profile x", "Show" })
        command->Pipe().ProcessCommandLine(line, false);
    EXPECT_TRUE(window.calls.empty());
    RunPostedCalls();
    EXPECT_EQ(window.calls, (std::vector<std::string> { "hide", "show" }));
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Pipe: \"mdi\" refused: no controller is connected",
                                                     "status: Pipe: \"mdi\" refused: no controller is connected" }));
}

namespace
{
// Takes the actions and answers in place of the message thread and the pipe.
struct CapturingSink final : PipeSink
{
    std::vector<std::string> actions, answers;
    void PostAction(const PipeLine::Match& action) override
    {
        static const char* const names[] = { "none", "estop", "start", "stop", "pause", "open", "gcode",
                                             "close", "exit", "show", "hide", "mdi", "handover" };
        actions.push_back(std::string(names[(int) action.keyword]) + (action.argument.isEmpty() ? "" : " ")
                          + action.argument.toStdString());
    }
    void Answer(const std::string& text, bool) override { answers.push_back(text); }
};
}

TEST_F(PipeActions, ExactKeywordsBecomeActionsAndAreNotAnswered)
{
    CapturingSink sink;
    command->Pipe().SetPipeSink(&sink);
    for (const char* line : { "start", "stop ", "pause", "exit", "estop", "Estop", "START", "Profile start" })
        command->Pipe().ProcessCommandLine(line, false);
    EXPECT_EQ(sink.actions, (std::vector<std::string> { "start", "pause", "exit", "estop" }));
    EXPECT_TRUE(sink.answers.empty()) << "actions are not answered";
}

TEST_F(PipeActions, OpenPostsOnlyForAnExistingFile)
{
    const juce::File part = dir.getChildFile("my part.nc");
    ASSERT_TRUE(part.replaceWithText("G0 X1\n"));
    CapturingSink sink;
    command->Pipe().SetPipeSink(&sink);
    command->Pipe().ProcessCommandLine("open \"" + dir.getFullPathName() + "\"", false);          // a folder
    command->Pipe().ProcessCommandLine("open " + dir.getChildFile("none.nc").getFullPathName(), false);
    command->Pipe().ProcessCommandLine("open \"" + part.getFullPathName() + "\"", false);
    EXPECT_EQ(sink.actions, std::vector<std::string> { "open " + part.getFullPathName().toStdString() });

    // A relative name is taken from the working folder.
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(dir.setAsCurrentWorkingDirectory());
    sink.actions.clear();
    command->Pipe().ProcessCommandLine("open my part.nc", false);
    before.setAsCurrentWorkingDirectory();
    EXPECT_EQ(sink.actions, std::vector<std::string> { "open " + part.getFullPathName().toStdString() });
}

TEST_F(PipeActions, AnActionWhoseCommandIsOffIsRefusedWithItsReason)
{
    // "File/Close" needs a previewed program, and there is none: the state,
    // not the preview, keeps it off, so the line is refused, not held.
    command->Pipe().ProcessCommandLine("gcode G0 X1", false);
    RunPostedCalls();
    ASSERT_EQ(store.GetLineCount(), 1);
    LogCapture log("", "status: ");
    command->Pipe().ProcessCommandLine("close", false);
    RunPostedCallsAndTimers();
    EXPECT_EQ(store.GetLineCount(), 1);
    EXPECT_EQ(command->Pipe().Actions().Held(), 0u);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Pipe: \"close\" refused: \"File/Close\" is off now",
                                                     "status: Pipe: \"close\" refused: \"File/Close\" is off now" }));
    store.Clear();

    // Stale flags (nothing refreshed them) do not refuse a line that may run.
    command->GetItem(224)->enabled = false;
    command->Pipe().ProcessCommandLine("gcode G0 X1", false);
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 1);
}

// Nothing waits behind a dialog or an alert to run when someone closes it:
// the client cannot see the window, and the operator never chose that moment.
// Each refused line says why in the log and the status line; "show" and
// "hide" need nothing and run.
TEST_F(PipeActions, ActionsSentWhileADialogIsOpenAreRefusedAndNeverRunLater)
{
    LogCapture log;
    window.blocked = true;
    for (const char* line : { "gcode G0 X1|G0 X2", "hide", "start", "mdi G0 X5", "exit", "open", "gcode G0 X3" })
        command->Pipe().ProcessCommandLine(line, false);
    RunPostedCallsAndTimers();
    EXPECT_EQ(command->Pipe().Actions().Held(), 0u);
    EXPECT_EQ(window.calls, std::vector<std::string> { "hide" });
    const std::string why = " refused: a dialog or an alert is open in the window";
    const std::vector<std::string> refused = { "gcode", "start", "mdi", "exit", "gcode" };
    std::vector<std::string> logged;
    for (const std::string& line : log.lines)
        if (line.find(why) != std::string::npos) logged.push_back(line.substr(7, line.find('"', 7) - 7));
    // Each once in the log and once as the status text.
    std::vector<std::string> twice;
    for (const std::string& k : refused) twice.insert(twice.end(), { k, k });
    EXPECT_EQ(logged, twice);

    window.blocked = false;
    RunPostedCallsAndTimers();
    EXPECT_EQ(store.GetLineCount(), 0) << "a program ran after the dialog closed";
    EXPECT_EQ(window.calls, std::vector<std::string> { "hide" });
}

// A client sends a program and, once "linecount" shows it, the next one. The
// window still shows the busy overlay of the first one's preview: the second
// waits for it and then replaces the first, which must never be left for the
// client's "start". An alert that opens meanwhile refuses what waits, and a
// "stop" drops it: nothing runs later than that.
TEST_F(PipeActions, AProgramSentDuringThePreviewWaitsForItUnlessAnAlertOrAStopComes)
{
    LogCapture log;
    command->Pipe().ProcessCommandLine("gcode G0 X1|G1 Y2|M30", false);
    RunPostedCalls();
    ASSERT_EQ(store.GetLineCount(), 3);
    window.busy = true;
    command->Pipe().ProcessCommandLine("gcode G1 X40 F600|M30", false);
    RunPostedCallsAndTimers();
    EXPECT_EQ(store.GetLineCount(), 3);
    EXPECT_EQ(command->Pipe().Actions().Held(), 1u);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("\"gcode\" waits for the preview of the program before it"), std::string::npos)
        << log.lines.back();

    window.busy = false;
    RunPostedCallsAndTimers();
    EXPECT_EQ(command->Pipe().Actions().Held(), 0u);
    ASSERT_EQ(store.GetLineCount(), 2);
    EXPECT_EQ(store.GetLineText(0), "G1 X40 F600");

    // The preview's error alert opens while the next program waits.
    window.busy = true;
    command->Pipe().ProcessCommandLine("gcode G0 X7", false);
    RunPostedCallsAndTimers();
    EXPECT_EQ(command->Pipe().Actions().Held(), 1u);
    window.blocked = true;
    RunPostedCallsAndTimers();
    EXPECT_EQ(command->Pipe().Actions().Held(), 0u);
    EXPECT_NE(log.lines.back().find("\"gcode\" refused: a dialog or an alert is open"), std::string::npos)
        << log.lines.back();
    window.blocked = window.busy = false;
    RunPostedCallsAndTimers();
    EXPECT_EQ(store.GetLineText(0), "G1 X40 F600");

    // A stop and an emergency stop act at once and drop what waits.
    for (const char* stop : { "stop", "estop" })
    {
        window.busy = true;
        command->Pipe().ProcessCommandLine("gcode G0 X8", false);
        command->Pipe().ProcessCommandLine(stop, false);
        RunPostedCallsAndTimers();
        EXPECT_EQ(command->Pipe().Actions().Held(), 0u) << stop;
        window.busy = false;
        RunPostedCallsAndTimers();
        EXPECT_EQ(store.GetLineText(0), "G1 X40 F600") << stop;
    }
}

TEST_F(PipeActions, OpenRefusesAFifoAndOpensNothingThatCanWait)
{
    const juce::File fifo = dir.getChildFile("part.nc");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    LogCapture log("", "status: ");
    CapturingSink sink;
    command->Pipe().SetPipeSink(&sink);
    command->Pipe().ProcessCommandLine("open " + fifo.getFullPathName(), false);
    EXPECT_TRUE(sink.actions.empty());
    ASSERT_EQ(log.lines.size(), 2u) << "in the log and the status line";
    EXPECT_NE(log.lines[0].find("a FIFO, not a regular file"), std::string::npos) << log.lines[0];
    command->Pipe().SetPipeSink(nullptr);

    // Opened on the message thread by another road (a recent file): refused
    // there too. A writer frees the reader should it wait after all.
    std::atomic<bool> done { false }, freed { false };
    std::thread writer([&] {
        for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        freed = true;
        const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY);
        if (fd >= 0) ::close(fd);
    });
    command->Files().OpenFile(fifo);
    done = true;
    writer.join();
    EXPECT_FALSE(freed) << "the message thread waited in open()";
    EXPECT_EQ(store.GetLineCount(), 0);
}

TEST_F(PipeActions, AnActionPostedBeforeTheCommandObjectWentAwayDoesNothing)
{
    command->Pipe().ProcessCommandLine("gcode G0 X1", false);
    command->RefreshASync();
    command.reset();
    RunPostedCalls();
    EXPECT_EQ(store.GetLineCount(), 0);
}

namespace
{
// A second start's side of a hand-over: its answer FIFO, read after the
// instance has handled the line.
struct AnswerFifo
{
    juce::File file;
    int fd = -1;
    explicit AnswerFifo(const juce::File& folder) : file(StartCommandLine::ReplyFifo(folder, 4242))
    {
        ::mkfifo(file.getFullPathName().toRawUTF8(), 0600);
        fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    }
    ~AnswerFifo()
    {
        ::close(fd);
        file.deleteFile();
    }
    std::string Read() const
    {
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, (size_t) n) : std::string();
    }
};

// Both sides of a hand-over in the test's folder: the running instance's
// pipe, a file to hand over, and the FIFO the second start reads its answer
// from; `line` is what the second start sends.
struct HandOverSides
{
    juce::File part;
    Command piped;
    AnswerFifo answer;
    juce::String line;
    HandOverSides(const juce::File& dir, const juce::String& text)
        : part(dir.getChildFile("my part.nc")), piped(Command::Setup { {}, dir }), answer(dir),
          line("handover 4242 \"" + part.getFullPathName() + "\"")
    {
        part.replaceWithText(text);
    }
    bool Ready() const { return part.existsAsFile() && piped.Pipe().GetPipe() != nullptr && answer.fd >= 0; }
};
}

// A file handed over while a dialog keeps it from being opened is not
// dropped without a word: the log says so with the reason, and so does the
// answer that the second start reports.
TEST_F(PipeActions, AFileHandedOverThatCannotBeOpenedIsToldToTheWindowAndTheSecondStart)
{
    HandOverSides sides(dir, "G0 X1\n");
    ASSERT_TRUE(sides.Ready());
    auto& [part, piped, answer, line] = sides;

    window.blocked = true;
    LogCapture log;
    piped.Pipe().ProcessCommandLine(line, true);
    RunPostedCalls();
    EXPECT_EQ(answer.Read(),
              "not-opened " + part.getFullPathName().toStdString() + ": a dialog or an alert is open in the window\n");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Not opened: " + part.getFullPathName().toStdString()), std::string::npos);
    EXPECT_EQ(store.GetLineCount(), 0);

    // A hand-over is never held for the dialog: the second start waits for it.
    EXPECT_EQ(piped.Pipe().Actions().Held(), 0u);

    window.blocked = false;
    piped.Pipe().ProcessCommandLine(line, true);
    RunPostedCalls();
    EXPECT_EQ(answer.Read(), "opened " + part.getFullPathName().toStdString() + "\n");

    // Text that is no file goes to the line handling, and is answered so.
    piped.Pipe().ProcessCommandLine("handover 4242 show", true);
    RunPostedCalls();
    EXPECT_EQ(answer.Read(), "handed \n");
    EXPECT_EQ(window.calls.back(), "show");
}

// A client sends a program and a second start hands over a file while the
// first one's preview still shows the busy overlay: the hand-over waits in
// line, so the file is opened after that program, not refused, and the second
// start is answered then. An emergency stop drops a waiting hand-over, and the
// second start is told so rather than left without an answer.
TEST_F(PipeActions, AFileHandedOverDuringTheBusyOverlayWaitsForItInLine)
{
    HandOverSides sides(dir, "G0 X1\nG0 Y1\nG0 Z1\n");
    ASSERT_TRUE(sides.Ready());
    auto& [part, piped, answer, line] = sides;

    window.busy = true;
    piped.Pipe().ProcessCommandLine("gcode G1 X40 F600|M30", true);
    piped.Pipe().ProcessCommandLine(line, true);
    RunPostedCallsAndTimers();
    EXPECT_EQ(answer.Read(), "");
    EXPECT_EQ(piped.Pipe().Actions().Held(), 2u);

    window.busy = false;
    RunPostedCallsAndTimers();
    EXPECT_EQ(answer.Read(), "opened " + part.getFullPathName().toStdString() + "\n");
    EXPECT_EQ(piped.Pipe().Actions().Held(), 0u);
    ASSERT_EQ(store.GetLineCount(), 3) << "the program sent first was loaded after the file";
    EXPECT_EQ(store.GetLineText(0), "G0 X1");

    window.busy = true;
    LogCapture log;
    piped.Pipe().ProcessCommandLine(line, true);
    RunPostedCalls();
    piped.Pipe().ProcessCommandLine("estop", true);
    RunPostedCallsAndTimers();
    EXPECT_EQ(piped.Pipe().Actions().Held(), 0u);
    EXPECT_EQ(answer.Read(), "not-opened " + part.getFullPathName().toStdString() + ": dropped by the emergency stop\n");
    window.busy = false;
}

// A client repeats a line that is refused, as fast as it can: what waits for
// the window stays a short line, the refusals are named ten times a second
// at most and the rest summed up. An emergency stop drops what was sent
// before it, also what was read before it and is still on its way.
TEST_F(PipeActions, AFloodOfActionsWaitsInAShortLineAndItsRefusalsAreCounted)
{
    LogCapture log("", "status: ");
    const int sent = 5000;
    std::thread([this] {
        for (int i = 0; i < sent; ++i) command->Pipe().ProcessCommandLine("start", false);
    }).join();
    RunPostedCallsAndTimers();
    command->Pipe().Actions().Refusals().Report(true);
    int named = 0, statuses = 0, waited = 0;
    long counted = 0;
    for (const std::string& line : log.Lines())
    {
        if (line.rfind("Pipe: \"start\" refused: ", 0) == 0) ++named;
        else if (line.rfind("status: Pipe: \"start\" refused: ", 0) == 0) ++statuses;
        else if (line.rfind("Pipe: ", 0) == 0 && line.find(" more \"start\" line(s) refused") != std::string::npos)
            counted += std::atol(line.c_str() + 6);
        else ADD_FAILURE() << line;
        if (line.find("actions of the pipe already wait for the window") != std::string::npos) ++waited;
    }
    EXPECT_LE(named, PipeRefusals::namedPerSecond * 2) << "a flood of a second or two";
    EXPECT_EQ(statuses, named);
    EXPECT_EQ(named + counted, sent) << "every line refused once, named or counted";
    EXPECT_GT(waited, 0) << "the first lines named said why";

    // Read before the stop, handed over after it: dropped, never run. What
    // was sent after the stop runs.
    log.lines.clear();
    command->Pipe().ProcessCommandLine("gcode G0 X8", false);
    const uint64_t before = command->Pipe().Actions().StopsSoFar();
    command->Pipe().ProcessCommandLine("estop", false);
    command->Pipe().ProcessCommandLine("gcode G0 X9", false, before);
    command->Pipe().ProcessCommandLine("hide", false);
    RunPostedCallsAndTimers();
    EXPECT_EQ(store.GetLineCount(), 0) << "a program sent before the stop was loaded after it";
    EXPECT_EQ(window.calls, std::vector<std::string> { "hide" });
    EXPECT_EQ(command->Pipe().Actions().Held(), 0u);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Pipe: 1 waiting action(s) dropped by \"estop\""), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Pipe: \"gcode\" refused: it was sent before a stop that has come since"),
              lines.end());
}
