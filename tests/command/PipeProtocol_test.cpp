// The pipe protocol end to end: the real FIFOs, the command thread, the
// message thread (this test's main thread), the engine thread with the real
// interpreter and the simulated controller.
#include "../motion/EngineTestMachine.h"
#include "command/dispatch/Command.h"
#include "command/file/ProgramFiles.h"
#include "command/file/SettingsHandlers.h"
#include "command/settings/SettingsHandOut.h"
#include "command/pipe/PipeHandlers.h"
#include "controller/ControllerSim.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "LogCapture.h"
#include "PipeClient.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The main window as far as the pipe reaches it: its MDI line runs the text
// on the engine, and a dialog may be open.
struct TestWindow final : MainWindowControl
{
    bool blocked = false;
    int mdiRuns = 0;
    std::vector<std::string> shown;
    void SetMainWindowVisible(bool visible) override { shown.push_back(visible ? "show" : "hide"); }
    void ExecuteMdi(const juce::String& text) override
    {
        if (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode()
            && MotionEngineInstance->RunCode(text, &Command::MotionEngineDone))
            ++mdiRuns;
    }
    bool IsUserInterfaceBlocked() const override { return blocked; }
    bool IsAnyDialogOpen() const override { return blocked; }
};

double Axis(const std::string& positions, char letter)
{
    const std::string key = std::string(1, letter) + ": ";
    const size_t at = positions.find(key);
    return at == std::string::npos ? std::nan("") : std::atof(positions.c_str() + at + key.size());
}
}

class PipeProtocol : public ::testing::Test
{
protected:
    EngineTestMachine m;
    std::unique_ptr<GCode_Loader> preview;
    TestWindow window;
    std::unique_ptr<Command> command;
    std::unique_ptr<PipeClient> client;

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        ASSERT_TRUE(ControllerStateInstance->IsConnected());
        MainWindowControlInstance = &window;
        preview = std::make_unique<GCode_Loader>();
        GCode_LoaderInstance = preview.get();
        command = std::make_unique<Command>(Command::Setup { {}, m.dir });
        ASSERT_NE(command->Pipe().GetPipe(), nullptr);
        CommandInstance = command.get();
        command->RefreshAll();
        client = std::make_unique<PipeClient>(m.dir);
    }
    void TearDown() override
    {
        if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
        {
            MotionEngineInstance->SetCtrlStopHardBegin();
            EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        }
        if (ControllerStateInstance != nullptr) ControllerStateInstance->EmergencyStop(false);
        Pump(50);
        // The preview's thread and the pipe's (a query still in hand) read
        // the settings: they end before the settings change.
        preview->Cancel();
        command->Pipe().StopPipe();
        SettingsDataInstance.units = 0;
        SettingsHandOut::HandOut();
        CommandInstance = nullptr;
        MainWindowControlInstance = nullptr;
        GCode_LoaderInstance = nullptr;
        preview.reset();
    }

    // The program as the application loads it: into the store, then previewed.
    void Load(const std::string& program)
    {
        m.Load(program);
        preview->Start();
        ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded(); })) << "the preview did not load";
    }

    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    static bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
    {
        for (int waited = 0; waited < ms; waited += 10)
        {
            if (done()) return true;
            Pump(10);
        }
        return done();
    }
    void Send(const std::string& line) { ASSERT_TRUE(client->Send(line + "\n")); }
    std::string Ask(const std::string& query, int lines = 1) { return client->Ask(query, lines); }
    bool Idle() const { return MotionEngineInstance->GetState() == 0; }
    // Sends an MDI text through the pipe and waits for its run to end.
    void RunMdi(const std::string& text)
    {
        const int before = window.mdiRuns;
        Send("mdi " + text);
        ASSERT_TRUE(PumpUntil([&] { return window.mdiRuns > before; }, 3000)) << text;
        ASSERT_TRUE(PumpUntil([this] { return Idle(); })) << text;
    }
};

TEST_F(PipeProtocol, AProgramSentAsTextRunsToItsEndPointWhileLineAndPositionAreAsked)
{
    Send("start");
    Pump(200);
    EXPECT_TRUE(Idle()) << "start without a program does nothing";
    EXPECT_EQ(Ask("linecount"), "0\n");

    Send("gcode \"G1 X4 Y2 F600|G1 X6 Z-1\"");
    ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded() && Interpreter::ProgramStoreInstance->GetLineCount() == 2; }));
    EXPECT_EQ(Ask("linecount"), "2\n");
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return !Idle(); }, 3000));
    std::set<int> lines;
    while (!Idle())
    {
        lines.insert(std::atoi(Ask("line").c_str()));
        Pump(20);
    }
    EXPECT_TRUE(lines.count(0) == 1 || lines.count(1) == 1) << "a program line was reported while it ran";
    for (int l : lines) EXPECT_TRUE(l >= -1 && l <= 1) << l;
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
    const std::string end = Ask("posmachine", 9);
    EXPECT_NEAR(Axis(end, 'X'), 6.0, 1e-3) << end;
    EXPECT_NEAR(Axis(end, 'Y'), 2.0, 1e-3) << end;
    EXPECT_NEAR(Axis(end, 'Z'), -1.0, 1e-3) << end;
    EXPECT_EQ(Ask("posmachinex"), "6.000000\n");
}

TEST_F(PipeProtocol, PauseHoldsTheMachineAndASecondPauseResumesIt)
{
    Load("G1 X20 F600");
    command->RefreshAll();
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return std::atof(Ask("posmachinex").c_str()) > 2.0; }, 5000));
    command->RefreshAll();
    Send("pause");
    ASSERT_TRUE(PumpUntil([this] { return Ask("ispause") == "1\n" && MotionEngineInstance->GetCtrl() == 2; }, 5000));
    // A drained buffer in one status poll can come before the last braking
    // points of a slow engine reached the simulator: the position is taken
    // once two polls apart agree.
    double held = -1;
    ASSERT_TRUE(PumpUntil([&] {
        const double before = std::atof(Ask("posmachinex").c_str());
        Pump(250);
        held = std::atof(Ask("posmachinex").c_str());
        return ControllerStateInstance->Snapshot().bufferEmpty && held == before;
    }, 1000));
    Pump(300);
    EXPECT_EQ(std::atof(Ask("posmachinex").c_str()), held) << "the machine stands while paused";
    EXPECT_LT(held, 20.0);
    command->RefreshAll();
    Send("pause");
    ASSERT_TRUE(PumpUntil([this] { return Ask("ispause") == "0\n"; }, 3000));
    ASSERT_TRUE(PumpUntil([this] { return Idle(); }));
    EXPECT_NEAR(std::atof(Ask("posmachinex").c_str()), 20.0, 1e-3);
}

// During a run with a dialog open: the lines that would replace the program,
// move the machine or start it are refused with their reasons (an MDI text
// never reaches the MDI line, whose alert nobody at the pipe could close),
// "stop" stops the machine at once, and nothing of what was refused runs once
// the dialog closes.
TEST_F(PipeProtocol, DuringARunWithADialogOpenStopActsAtOnceAndTheRestIsRefused)
{
    LogCapture log;
    Load("G1 X30 F600");
    command->RefreshAll();
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return std::atof(Ask("posmachinex").c_str()) > 2.0; }, 5000));
    window.blocked = true;
    for (const char* line : { "mdi G0 X100", "gcode G0 X1", "close", "start" }) Send(line);
    Pump(300);
    EXPECT_EQ(window.mdiRuns, 0);
    EXPECT_FALSE(Idle()) << "the run went on";
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineText(0), "G1 X30 F600");

    Send("stop");
    ASSERT_TRUE(PumpUntil([this] { return Idle(); }, 1000)) << "the stop waited for the dialog";
    const double stopped = std::atof(Ask("posmachinex").c_str());
    EXPECT_LT(stopped, 30.0);
    window.blocked = false;
    command->RefreshAll();
    Pump(1000);
    EXPECT_TRUE(Idle()) << "a refused line ran once the dialog closed";
    EXPECT_EQ(std::atof(Ask("posmachinex").c_str()), stopped);
    EXPECT_EQ(window.mdiRuns, 0);

    std::string refusals;
    for (const std::string& line : log.lines)
        if (line.find("\" refused: ") != std::string::npos) refusals += line + "\n";
    for (const char* expected : { "Pipe: \"mdi\" refused: a dialog or an alert is open in the window",
                                  "Pipe: \"gcode\" refused: a program or a machine command is running",
                                  "Pipe: \"close\" refused: a program or a machine command is running",
                                  "Pipe: \"start\" refused: a dialog or an alert is open in the window" })
        EXPECT_NE(refusals.find(expected), std::string::npos) << expected << "\nin:\n" << refusals;
}

TEST_F(PipeProtocol, EStopActsEvenWithADialogOpenInAnyLetterCase)
{
    Load("G1 X30 F600");
    command->RefreshAll();
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return !Idle(); }, 3000));
    window.blocked = true;
    command->RefreshAll();
    Send("Estop\r");
    ASSERT_TRUE(PumpUntil([this] { return Ask("isestop") == "1\n"; }, 3000));
    ASSERT_TRUE(PumpUntil([this] { return Idle(); }));
    EXPECT_LT(std::atof(Ask("posmachinex").c_str()), 30.0);
    // A second "estop" never releases it.
    Send("estop");
    Pump(300);
    EXPECT_EQ(Ask("isestop"), "1\n");
}

TEST_F(PipeProtocol, AnEStopBehindAHundredUnreadQueriesActsWithinOnePoll)
{
    Load("G1 X30 F600");
    command->RefreshAll();
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return !Idle(); }, 3000));
    // Nobody opens the output: every answer waits for a reader in vain.
    std::string burst;
    for (int i = 0; i < 100; ++i) burst += "isestop\n";
    ASSERT_TRUE(client->Send(burst + "estop\n"));
    const int ctrlStop = 8;
    EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() >= ctrlStop; }, 1000))
        << "the e-stop waited behind the answers";
    ASSERT_TRUE(PumpUntil([this] { return Idle(); }));
    // The unread answers are let go within their time-out; then a reader
    // gets the answer to its own question.
    Pump(400);
    EXPECT_LT(std::atof(Ask("posmachinex").c_str()), 30.0);
}

// The engine takes the pipe's parameter and position work between two of its
// lines. While it is held up, a burst of such queries costs one wait, not one
// each (they answered one every 250 ms), and an "estop" sent behind them acts
// at once; once the engine is free again, queries get its values.
TEST_F(PipeProtocol, QueriesBehindAHeldUpEngineWaitOnceAndNeverHoldTheEStop)
{
    Send("param 12=2.5");
    ASSERT_EQ(Ask("param 12"), "2.500000\n");
    juce::WaitableEvent release;
    std::atomic<bool> held { false };
    auto hold = [&] {
        MotionEngineInstance->RunOnEngineThread([&] {
            held = true;
            release.wait(20000);
            held = false;
        }, 0);
        ASSERT_TRUE(PumpUntil([&] { return held.load(); }, 3000));
    };
    hold();
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += i % 2 == 0 ? "param 12\n" : "posx\n";
    ASSERT_TRUE(client->Send(burst));
    const std::string answers = client->Receive(20, 2500);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 20) << "each query waited for the engine: " << answers;
    EXPECT_NE(answers.find("nan"), std::string::npos) << "a parameter the engine could not read is no number";
    release.signal();
    ASSERT_TRUE(PumpUntil([&] { return !held.load(); }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return Ask("param 12") == "2.500000\n"; }, 3000)) << "the engine caught up";

    release.reset();
    hold();
    burst.clear();
    for (int i = 0; i < 20; ++i) burst += "param 12\n";
    ASSERT_TRUE(client->Send(burst + "estop\n"));
    const int ctrlStop = 8;
    EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() >= ctrlStop; }, 1000))
        << "the e-stop waited behind the queries";
    release.signal();
    ASSERT_TRUE(PumpUntil([&] { return !held.load(); }, 3000));
}

TEST_F(PipeProtocol, ParametersAreWrittenAndReadInBothUnitSystems)
{
    struct Case { const char* line; const char* answer; };
    const Case metric[] = {
        { "param 12=2.5", nullptr }, { "param 12", "2.500000\n" },
        { "param 5001=3", nullptr }, { "param 5001", "error: numbered parameters run from 1 to 5000\n" },
        { "param \"_pipe_value = 4\"", nullptr }, { "param _pipe_value", "4.000000\n" },
        { "param depth=7", nullptr }, { "param depth", "7.000000\n" },
        { "param _absent", "0.000000\n" },
        { "param a=1=2", nullptr }, { "param  =5", nullptr }, { "param 12", "2.500000\n" },
        // Refused, not read in part: -2, 0, #12 or #4999 would be written.
        { "param 12=-2,5", nullptr }, { "param 12=abc", nullptr }, { "param 12=", nullptr },
        { "param 12=1e999", nullptr }, { "param 12abc=4", nullptr }, { "param 4999.5=3", nullptr },
        { "param 12", "2.500000\n" }, { "param 4999", "0.000000\n" },
        { "param 12abc", "error: \"12abc\" names no parameter: a numbered one is written with digits alone\n" },
        { "param 12= +1.5e1", nullptr }, { "param 12", "15.000000\n" },
    };
    for (const Case& c : metric)
    {
        if (c.answer == nullptr) Send(c.line);
        else EXPECT_EQ(Ask(c.line), c.answer) << c.line;
    }
    EXPECT_NE(Ask("param nothing_here").find("nan"), std::string::npos);
    // A huge value is answered whole, line end included; a number out of
    // range is refused and the value stays.
    Send("param 13=-1e300");
    const std::string huge = Ask("param 13");
    EXPECT_EQ(huge.size(), 310u) << huge;
    EXPECT_EQ(huge.back(), '\n');
    Send("param 13=2e5555555555555555555");
    EXPECT_EQ(Ask("param 13"), huge);

    const double limit = std::atof(Ask("param _motorlimit_xp").c_str());
    const double perMm = std::atof(Ask("param _motorspu_x").c_str());
    ASSERT_GT(perMm, 0.0);
    RunMdi("G20");
    // In inches lengths shrink and steps per unit grow, as the program reads
    // them; reading writes nothing back.
    for (int twice = 0; twice < 2; ++twice)
    {
        EXPECT_NEAR(std::atof(Ask("param _motorlimit_xp").c_str()), limit / 25.4, 1e-5);
        EXPECT_NEAR(std::atof(Ask("param _motorspu_x").c_str()), perMm * 25.4, 1e-3);
    }
    EXPECT_EQ(Ask("param 12"), "15.000000\n") << "numbered parameters have no unit";
    RunMdi("G21");
    EXPECT_NEAR(std::atof(Ask("param _motorspu_x").c_str()), perMm, 1e-6);
}

TEST_F(PipeProtocol, PositionsFollowTheDisplayUnitsExceptRotaryAxes)
{
    RunMdi("G1 X25.4 A10 F3000");
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
    EXPECT_EQ(Ask("posmachinex"), "25.400000\n");
    // As the settings dialog's OK makes the change: on the engine's thread,
    // while the pipe's thread may be answering.
    ASSERT_TRUE(SettingsHandlers::ChangeSettings([] { SettingsData::StoreShared(SettingsDataInstance.units, 1); }));
    EXPECT_EQ(Ask("posmachinex"), "1.000000\n");
    EXPECT_EQ(Ask("posx"), "1.000000\n");
    EXPECT_EQ(Ask("posa"), "10.000000\n");
    const std::string all = Ask("pos", 9);
    EXPECT_NEAR(Axis(all, 'X'), 1.0, 1e-6) << all;
    EXPECT_NEAR(Axis(all, 'A'), 10.0, 1e-6) << all;
}

namespace
{
// The simulator reporting fixed input, limit, jog and output words.
class WordsController final : public ControllerSim
{
public:
    using ControllerSim::ControllerSim;
    int32_t Update(int32_t periodMs) override
    {
        const int32_t r = ControllerSim::Update(periodMs);
        ControllerStatus& w = ControllerStateInstance->Working();
        w.inputs = 0x0005;
        w.limits = 0x0180;
        w.jog = 0x0502;
        w.jogPot = 40000;
        w.outputs = 0x80000081;
        w.aux3 = 65535;
        return r;
    }
};
}

TEST_F(PipeProtocol, ControllerWordsAnswerInTheirFormats)
{
    m.OpenController(std::make_unique<WordsController>(*ControllerStateInstance));
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().limits == 0x0180; }, 3000));
    struct Case { const char* query; const char* answer; };
    const Case cases[] = {
        { "input", "00000005\n" }, { "input1", "1\n" }, { "input2", "0\n" }, { "input3", "1\n" },
        { "limit", "00000180\n" }, { "limit7", "0\n" }, { "limit8", "1\n" }, { "limit9", "1\n" },
        { "jog", "00000502\n" }, { "jog2", "1\n" }, { "joga1", "0\n" }, { "joga2", "1\n" }, { "jogs", "1\n" },
        { "jogpot", "40000\n" }, { "output", "80000081\n" }, { "output1", "1\n" }, { "output8", "1\n" },
        { "output2", "0\n" }, { "aux3", "65535\n" }, { "aux1", "0\n" },
        { "ispause", "0\n" }, { "isestop", "0\n" }, { "line", "-1\n" },
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.query), c.answer) << c.query;
    // Lines that are no query get no answer: the next answer comes alone.
    // ("pos " is "pos": the blanks around a line do not count.)
    for (const char* none : { "limit10", "input0", "aux5", "Input", "po s", "posmachinexx" }) Send(none);
    EXPECT_EQ(Ask("ispause"), "0\n");
    EXPECT_GT(std::atoi(Ask("buffer").c_str()), 0);
    const double fill = std::atof(Ask("bufferpercent").c_str());
    EXPECT_TRUE(fill >= 0.0 && fill <= 1.0) << fill;
}

TEST_F(PipeProtocol, AForwardedCommandLineActsWithoutAnsweringThroughThePipe)
{
    ASSERT_TRUE(client->Listen());
    // On the message thread, as a second start hands its command line over.
    command->Pipe().ProcessCommandLine("gcode G1 X1 F600", false);
    command->Pipe().ProcessCommandLine("isestop", false);
    for (const char* option : { "-hide", "/settings", "Profile x", "profile" })
        command->Pipe().ProcessCommandLine(option, false);
    EXPECT_EQ(client->Receive(1, 400), "") << "answers of a forwarded line go to standard output only";
    ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded() && Interpreter::ProgramStoreInstance->GetLineCount() == 1; }));
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(PipeProtocol, AParameterWrittenDuringARunReachesTheRunningProgram)
{
    Load("#12 = 0\nO<wait> while [#12 LT 1]\nG4 P0.02\nO<wait> endwhile\nG1 X#12 F1200");
    Send("start");
    ASSERT_TRUE(PumpUntil([this] { return !Idle(); }, 3000));
    Pump(300);
    EXPECT_FALSE(Idle()) << "the program waits for its parameter";
    Send("param 12=3");
    ASSERT_TRUE(PumpUntil([this] { return Idle(); }));
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
    EXPECT_EQ(Ask("posmachinex"), "3.000000\n");
}

// A position answers what the window shows: without a controller's status
// the window shows "---" for every axis, and so does the pipe (never "nan",
// never a stale number that looks like a position).
TEST_F(PipeProtocol, PositionsAnswerWhatTheWindowShowsWithoutAControllersStatus)
{
    RunMdi("G0 X3 Y1");
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
    EXPECT_EQ(Ask("posmachinex"), "3.000000\n");
    EXPECT_EQ(Ask("posx"), "3.000000\n");
    ControllerStateInstance->Close();
    for (const char* q : { "posmachinex", "posmachiney", "posx", "posy", "posa" })
        EXPECT_EQ(Ask(q), "---\n") << q;
    EXPECT_EQ(Ask("posmachine", 9), "X: ---\nY: ---\nZ: ---\nA: ---\nB: ---\nC: ---\nU: ---\nV: ---\nW: ---\n");
    EXPECT_EQ(Ask("pos", 9), "X: ---\nY: ---\nZ: ---\nA: ---\nB: ---\nC: ---\nU: ---\nV: ---\nW: ---\n");
}

// A program whose check stopped at an error is not loading any more: a
// "start" from the pipe says what the check found and where, every time.
TEST_F(PipeProtocol, AStartOfAProgramThatFailedItsCheckGivesTheChecksError)
{
    const char* const programs[] = {
        "G21 G90\no100 if [1]\nG1 X10 F300",   // an O-word block left open
        "G21 G90\nG41 D99\nG1 X10 F300",       // a tool that is not in the table
        "G21 G90\nG2 X10 Y0 I3 J0 F300",       // an arc whose radii differ
        "G21 G90\nG1 X10 F300 W",              // a word without its value
    };
    for (const char* program : programs)
    {
        SCOPED_TRACE(program);
        LogCapture log;
        m.Load(program);
        preview->Start();
        ASSERT_TRUE(PumpUntil([this] { return !preview->IsRunning() && preview->HasFailed(); })) << "the check passed";
        command->RefreshAll();
        for (int twice = 0; twice < 2; ++twice)
        {
            const size_t before = log.Lines().size();
            Send("start");
            ASSERT_TRUE(PumpUntil([&] { return log.Lines().size() > before; }, 3000));
            const std::string said = log.Lines()[before];
            EXPECT_EQ(said.rfind("Pipe: \"start\" refused: the program did not pass its check: ", 0), 0u) << said;
            EXPECT_NE(said.find("Line ("), std::string::npos) << said;
        }
        EXPECT_TRUE(Idle());
    }
}

// A parameter has one spelling on the pipe, the one a program's #100 and
// #<_walk4> reach ("100", "_walk4"). Every other is refused and named in the
// log, a question about it answered with the reason (never left unanswered),
// and what the program reads stays as it was.
TEST_F(PipeProtocol, AParameterHasOneSpellingAndEveryQuestionIsAnswered)
{
    LogCapture log;
    RunMdi("#<_walk4>=7");
    struct Case { const char* line; const char* answer; const char* logged; };
    const Case cases[] = {
        { "param -1=1", nullptr, "\"param -1=1\" not taken: \"-1\" names no parameter" },
        { "param #100=9", nullptr, "\"param #100=9\" not taken: \"#100\" names no parameter: write it \"100\"" },
        { "param <>=5", nullptr, "\"param <>=5\" not taken: \"<>\" names no parameter" },
        { "param <_walk=5", nullptr, "\"param <_walk=5\" not taken: \"<_walk\" names no parameter" },
        { "param <_walk4>=3", nullptr, "\"<_walk4>\" names no parameter: write it \"_walk4\"" },
        { "param -1", "error: \"-1\" names no parameter", "\"param -1\" not taken" },
        { "param #100", "error: \"#100\" names no parameter: write it \"100\"", "\"param #100\" not taken" },
        { "param <>", "error: \"<>\" names no parameter", "\"param <>\" not taken" },
        { "param <_walk4>", "error: \"<_walk4>\" names no parameter: write it \"_walk4\"", "\"param <_walk4>\" not taken" },
        { "param 12abc", "error: \"12abc\" names no parameter: a numbered one is written with digits alone",
          "\"param 12abc\" not taken" },
        { "param 6000", "error: numbered parameters run from 1 to 5000", "\"param 6000\" not taken" },
        { "param", "error: \"param\" needs the name of one parameter", "\"param\" not taken" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const size_t before = log.Lines().size();
        if (c.answer == nullptr) Send(c.line);
        else
        {
            const std::string answer = Ask(c.line);
            EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
            EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << "one line: " << answer;
        }
        ASSERT_TRUE(PumpUntil([&] { return log.Lines().size() > before; }, 3000)) << "nothing logged";
        EXPECT_NE(log.Lines().back().find(c.logged), std::string::npos) << log.Lines().back();
        // The log names ten refused lines a second, then counts them.
        Pump(110);
    }
    // The manual's spelling reaches what the program reads, and nothing of
    // the refused lines did.
    EXPECT_EQ(Ask("param 100"), "0.000000\n");
    EXPECT_EQ(Ask("param _walk4"), "7.000000\n");
    RunMdi("#101=[#100+1]");
    RunMdi("#<_seen>=#<_walk4>");
    EXPECT_EQ(Ask("param 101"), "1.000000\n") << "the program's #100 was written";
    EXPECT_EQ(Ask("param _seen"), "7.000000\n") << "the program's #<_walk4> was written";
    Send("param 100=9");
    Send("param _walk4=3");
    EXPECT_EQ(Ask("param 100"), "9.000000\n");
    RunMdi("#102=[#100*2+#<_walk4>]");
    EXPECT_EQ(Ask("param 102"), "21.000000\n");
}

// A file the pipe's "open" cannot open, or cannot take whole, is named in the
// log with the reason, and the program loaded before stays: its lines, its
// file, and for a program that lives only in memory its unsaved mark.
TEST_F(PipeProtocol, ARefusedOpenKeepsTheLoadedProgramAndSaysWhy)
{
    const juce::File folder = m.dir.getChildFile("files");
    ASSERT_TRUE(folder.createDirectory());
    const auto write = [&](const char* name, const std::string& bytes) {
        const juce::File f = folder.getChildFile(name);
        std::ofstream(f.getFullPathName().toStdString(), std::ios::binary) << bytes;
        EXPECT_TRUE(f.existsAsFile());
        return f;
    };
    const juce::File editMe = write("edit_me.nc", "G21 G90\nG0 X0 Y0\nG1 X1 F300\nG1 Y1\nG1 X0\nG1 Y0\nG0 Z5\nM30\n");
    const juce::File loop = folder.getChildFile("loop.nc");
    ASSERT_EQ(::symlink(folder.getChildFile("loop2.nc").getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink(loop.getFullPathName().toRawUTF8(), folder.getChildFile("loop2.nc").getFullPathName().toRawUTF8()), 0);
    const juce::File fifo = folder.getChildFile("fifo.nc");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(folder.getChildFile("folder.nc").createDirectory());
    const juce::File locked = write("locked.nc", "G0 X1\n");
    ::chmod(locked.getFullPathName().toRawUTF8(), 0);

    struct Case { juce::File file; const char* why; };
    std::vector<Case> cases = {
        { folder.getChildFile("missing.nc"), "there is no such file" },
        { loop, "its path holds a loop of symbolic links" },
        { folder.getChildFile(juce::String::repeatedString("x", 5000) + ".nc"), "its name is too long for a file name" },
        { folder.getChildFile("folder.nc"), "it is a folder, not a file" },
        { fifo, "it is a FIFO, not a regular file" },
        { juce::File("/dev/null"), "it is a device, not a regular file" },
        { write("nul.nc", std::string("G21\nG0 X1\nG0 X\0" "2\nM30\n", 20)), "Line 3 holds a NUL byte" },
        { write("long.nc", "G0 X1\n(" + std::string(300000, 'a') + ")\n"), "Line 2 is too long" },
        { write("empty.nc", ""), "it is empty" },
    };
    // Whoever is root reads any file.
    if (::geteuid() != 0) cases.push_back({ locked, "it may not be read" });

    for (const bool inMemory : { false, true })
    {
        SCOPED_TRACE(inMemory ? "a program in memory" : "a program from its file");
        ASSERT_TRUE(ProgramFiles::LoadProgramFile(editMe));
        if (inMemory) Interpreter::ProgramStoreInstance->MarkUnsaved(editMe.getFullPathName());
        ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded(); }));
        command->RefreshAll();
        const juce::String text = Interpreter::ProgramStoreInstance->GetText(INT_MAX);
        const wchar_t* name = Interpreter::ProgramStoreInstance->GetFileName();
        const juce::String file = name != nullptr ? juce::String(name) : juce::String();
        EXPECT_EQ(file, inMemory ? "" : editMe.getFullPathName());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.why);
            LogCapture log;
            Send("open \"" + c.file.getFullPathName().toStdString() + "\"");
            // A file that can be read is refused over the unsaved program before it is read.
            const bool readable = juce::String(c.why).startsWith("Line") || juce::String(c.why) == "it is empty";
            const juce::String said = inMemory && readable
                ? juce::String("Pipe: \"open\" refused: ")
                : "(sent through the command pipe): " + juce::String(c.why);
            ASSERT_TRUE(PumpUntil([&] {
                for (const std::string& line : log.Lines())
                    if (juce::String(line).contains(said)) return true;
                return false;
            }, 5000)) << "nothing said; the log holds: " << (log.Lines().empty() ? "" : log.Lines().back());
            if (!(inMemory && readable))
                EXPECT_TRUE(juce::String(log.Lines().front()).startsWith("Not opened: ")) << log.Lines().front();
            EXPECT_EQ(Ask("linecount"), "8\n");
            EXPECT_EQ(Interpreter::ProgramStoreInstance->GetText(INT_MAX), text);
            name = Interpreter::ProgramStoreInstance->GetFileName();
            EXPECT_EQ(name != nullptr ? juce::String(name) : juce::String(), file);
            EXPECT_EQ(Interpreter::ProgramStoreInstance->IsUnsaved(), inMemory);
            // Ten refusals of a kind are named in a second, then counted.
            Pump(110);
        }
    }
    ::chmod(locked.getFullPathName().toRawUTF8(), 0600);
}
