// The engine on its own thread with the real interpreter and the recording
// controller: whole runs, refusals, pauses and stops, disconnection and
// immediate records.
#include <gtest/gtest.h>
#include <sstream>
#include "EngineTestMachine.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerSim.h"
#include "core/SettingsData.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

int CountOf(const std::vector<std::string>& v, const std::string& s)
{
    int n = 0;
    for (const auto& x : v) n += x == s;
    return n;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A move of 10 mm at 600 mm/min takes 1000 cycles of 1 ms.
const char* shortProgram = "G21 G90\nG1 X10 F600\nG1 Y5\nM2\n";

// Starts the short program and pauses it when the controller's clock reaches
// `cycle`; true once the pause is confirmed.
bool StartAndPauseAt(M& m, int64_t cycle)
{
    m.SetHook([cycle](int64_t c) { if (c == cycle) eng_SetCtrlPauseBegin(); });
    m.Load(shortProgram);
    return MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {})
        && M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; });
}

TEST(MotionEngineRun, AProgramRunsToCompletionAndEndsWhereItWasSent)
{
    M m;
    ASSERT_TRUE(m.started);
    RecordingController* rec = m.OpenRecorder();
    m.Load(shortProgram);
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_EQ(MotionEngineInstance->GetState(), MotionEngine::EngineIdle);
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    EXPECT_GE(rec->GetPoints(), 1500);
    EXPECT_EQ(MotionBufferView::LineOfIndex(1), 1) << "the interpreter reads the line of a slot through the engine";
    EXPECT_EQ(MotionBufferView::LineOfIndex(2), 2);

    ControllerStateInstance->Close();
    const auto rows = Lines(m.Read("run.csv"));
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows.front(), "cycle,slot,line,X,Y,Z,A,B,C,U,V,W");
    EXPECT_NE(rows.back().find(",10.000000,5.000000,0.000000,"), std::string::npos) << rows.back();
    EXPECT_EQ(M::completions, 1) << "exactly one completion";
}

TEST(MotionEngineRun, AStartWhileRunningIsRefusedOnceAndTheRunGoesOn)
{
    M m;
    m.OpenRecorder();
    ASSERT_TRUE(StartAndPauseAt(m, 50));

    EXPECT_FALSE(MotionEngineInstance->Start(M::OnRefused, 0, 0, 1, {}));
    EXPECT_EQ(M::refusals, 1);
    EXPECT_EQ(CountOf(m.Alerts(), "Machine is running!"), 1);
    EXPECT_EQ(M::completions, 0) << "the running program's callback is not called by the refusal";

    eng_SetCtrlPauseEnd();
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_EQ(M::completions, 1);
    EXPECT_EQ(M::refusals, 1);
}

// Pause and the three stops requested at a chosen cycle, through the same
// functions the commands use.
TEST(MotionEngineRun, PauseResumesAndEveryStopEndsTheRunAtTheChosenPoint)
{
    struct Case { const char* name; int64_t at; bool stops; };
    const Case cases[] = {
        { "pause", 300, false },
        { "stop-soft", 300, true },
        { "stop-hard", 300, true },
        { "estop", 300, true },
    };
    int64_t fullPoints = 0;
    {
        M m;
        RecordingController* rec = m.OpenRecorder();
        m.Load(shortProgram);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        fullPoints = rec->GetPoints();
    }
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        M m;
        RecordingController* rec = m.OpenRecorder();
        const std::string name = k.name;
        m.SetHook([name, &k](int64_t c) {
            if (c != k.at) return;
            if (name == "pause") eng_SetCtrlPauseBegin();
            else if (name == "stop-soft") eng_SetCtrlStopSoftBegin();
            else if (name == "stop-hard") eng_SetCtrlStopHardBegin();
            else ControllerStateInstance->EmergencyStop(true);
        });
        m.Load(shortProgram);
        // Three passes: a pass that ends counts down, a stopped one leaves
        // none to come.
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 3, {}));
        if (! k.stops)
        {
            ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; }));
            // The recorder's clock runs on at each status poll (every 100 ms).
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            EXPECT_EQ(M::completions, 0) << "a paused run waits";
            EXPECT_TRUE(eng_SetCtrlPauseEnd());
        }
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_EQ(M::completions, 1);
        EXPECT_TRUE(m.Alerts().empty());
        EXPECT_EQ(MotionEngineInstance->GetRunKind(), k.stops ? 0 : 2) << "passes still to come";
        if (k.stops)
        {
            EXPECT_GT(rec->GetPoints(), k.at);
            EXPECT_LT(rec->GetPoints(), fullPoints);
            // A hard stop and the emergency stop act within the cycle they come in.
            if (name != "stop-soft")
            {
                EXPECT_LE(rec->GetPoints(), k.at + 1);
            }
        }
        else
        {
            EXPECT_GT(rec->GetCycle(), rec->GetPoints()) << "time passed while paused";
            ControllerStateInstance->Close();
            EXPECT_NE(Lines(m.Read("run.csv")).back().find(",10.000000,5.000000,0.000000,"), std::string::npos)
                << "the resumed run reaches the end of the program";
        }
        if (name == "estop")
            EXPECT_EQ(eng_GetCtrl(), MotionCmd::CtrlStopHard) << "held while the emergency stop is on";
        else
            EXPECT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000))
                << "pauses, soft stops and a software hard stop are cleared after the run";
    }
}

// A controller that goes away mid-run ends the run once, and nothing of it
// reaches the next run on a new controller.
TEST(MotionEngineRun, ADisconnectionEndsTheRunOnceAndLeavesNothingForTheNext)
{
    M m;
    m.OpenRecorder("first");
    ASSERT_TRUE(StartAndPauseAt(m, 200));
    ControllerStateInstance->Close();
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    EXPECT_EQ(CountOf(m.Alerts(), "Controller disconnected!"), 1);
    EXPECT_EQ(M::completions, 1);

    m.SetHook({});
    RecordingController* second = m.OpenRecorder("second");
    m.Load("G21 G90\nG1 X1 F600\nM2\n");
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted(2));
    EXPECT_EQ(CountOf(m.Alerts(), "Controller disconnected!"), 1);
    EXPECT_EQ(m.Alerts().size(), 1u) << m.Alerts().front();
    // The interpreter's position at the second start is wherever the first
    // run was cut off; what matters is that only the new program's move runs.
    EXPECT_LE(second->GetPoints(), 1100);
    ControllerStateInstance->Close();
    for (const auto& row : Lines(m.Read("second.csv")))
        EXPECT_EQ(row.find(",5.000000,"), std::string::npos) << "a record of the first program: " << row;
}

TEST(MotionEngineRun, AnImmediateRecordGoesOutBetweenTwoPoints)
{
    M m;
    m.OpenRecorder();
    ASSERT_TRUE(StartAndPauseAt(m, 100));
    auto* out = new MotionCmd::Data();
    out->type = MotionCmd::Output;
    out->output.pin = 3;
    out->output.value = 1;
    out->output.flag = 1;
    MotionEngineInstance->PushImmediate(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eng_SetCtrlPauseEnd();
    ASSERT_TRUE(m.WaitCompleted());
    ControllerStateInstance->Close();

    const std::string calls = m.Read("run.calls");
    const size_t at = calls.find("Output slot=-1");
    ASSERT_NE(at, std::string::npos) << calls;
    const std::string line = calls.substr(calls.rfind('\n', at) + 1, calls.find('\n', at) - calls.rfind('\n', at) - 1);
    const long cycle = std::stol(line.substr(line.find('=') + 1));
    EXPECT_GT(cycle, 100) << line;
    EXPECT_LT(cycle, 1000) << line;
    EXPECT_NE(line.find("pin=3 value=1 immediate=1"), std::string::npos) << line;
}

TEST(MotionEngineRun, RefusalsAlertOnceAndCallTheCallbackOnce)
{
    M m;
    m.Load(shortProgram);
    // No controller: its firmware cannot have been accepted.
    EXPECT_FALSE(MotionEngineInstance->Start(M::OnRefused, 0, 0, 1, {}));
    EXPECT_EQ(M::refusals, 1);
    EXPECT_EQ(CountOf(m.Alerts(), "Firmware version is not correct!"), 1);

    m.OpenRecorder();
    m.Load("O<never> sub\nG1 X1 F100\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_EQ(M::completions, 1);
    EXPECT_EQ(m.Alerts().size(), 2u);
}

TEST(MotionEngineRun, AnInterpreterErrorIsShownWhenTheRunHasCompleted)
{
    M m;
    RecordingController* rec = m.OpenRecorder();
    m.Load("G21 G90\nG1 X1 F600\nG1 X2 Q\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    ASSERT_EQ(m.Alerts().size(), 1u);
    EXPECT_FALSE(m.Alerts().front().empty());
    EXPECT_EQ(M::completions, 1);
    (void) rec;
}

// A text run (an MDI line, a command's text) is stored in the code page the
// store is read back with: its line comes back in an error as it was typed.
TEST(MotionEngineRun, ATextRunsLineComesBackAsItWasGiven)
{
    M m;
    m.OpenRecorder();
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1,
                                            juce::String::fromUTF8("G21 G90\nG1 X1 F600 Y\xc3\xa8\n")));
    ASSERT_TRUE(m.WaitCompleted());
    ASSERT_EQ(m.Alerts().size(), 1u);
    EXPECT_NE(m.Alerts().front().find("G1 X1 F600 Y\xc3\xa8"), std::string::npos) << m.Alerts().front();
}

// Log and probe files named by a comment record stay inside the log folder,
// whatever path the record carries.
TEST(MotionEngineRun, ACommentRecordCannotOpenAFileOutsideTheLogFolder)
{
    M m;
    m.OpenRecorder();
    const juce::File target = m.dir.getChildFile("outside.txt");
    auto* c = new MotionCmd::Data();
    c->type = MotionCmd::Comment;
    c->comment.subtype = 5;
    std::snprintf(c->comment.text, sizeof c->comment.text, "%s", target.getFullPathName().toRawUTF8());
    MotionEngineInstance->PushImmediate(c);
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetBuffer().GetSize() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(target.exists());
}

TEST(EngExports, AnswerNeutrallyWithoutAnEngineAndForwardWithOne)
{
    double speed = 7;
    EXPECT_EQ(eng_Read(), nullptr);
    EXPECT_EQ(eng_GetJogDir(&speed), 0);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(eng_GetBufferSize(), 0);
    EXPECT_EQ(eng_GetInterpolatorOutputCB(), nullptr);
    EXPECT_FALSE(eng_SetCtrlPauseBegin());
    EXPECT_EQ(eng_GetCtrl(), 0);
    EXPECT_FALSE(eng_SpindleStop());
    EXPECT_EQ(eng_GetSpindleRPM(), 0.0);
    {
        M m;
        EXPECT_EQ(eng_GetBufferSize(), MotionEngineInstance->GetBuffer().GetSize());
        EXPECT_GE(eng_GetBufferSize(), 32);
        EXPECT_NE(eng_GetInterpolatorOutputCB(), nullptr);
        EXPECT_TRUE(eng_SetCtrlStopSoftBegin());
        EXPECT_TRUE(M::WaitFor([] { return eng_GetCtrl() == 0; })) << "the idle engine clears a soft stop";
        EXPECT_TRUE(eng_SpindleStop());
    }
    EXPECT_EQ(eng_GetBufferSize(), 0);
    EXPECT_EQ(eng_GetInterpolatorOutputCB(), nullptr);
}

} // namespace

namespace {

// A jog from the idle engine moves while its bits are set and ends as a
// direct move; a step jog moves exactly its distance.
TEST(MotionEngineJog, AJogRunsUntilReleasedAndAStepJogMovesItsDistance)
{
    M m;
    RecordingController* rec = m.OpenRecorder();
    ASSERT_TRUE(MotionEngineInstance->Jog(2, 10.0));   // X plus, 10 mm/s
    EXPECT_TRUE(M::WaitFor([&] { return m.cycle >= 50; }));
    ASSERT_TRUE(MotionEngineInstance->Jog(0, 0));
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    double speed = 0;
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 0);

    ASSERT_TRUE(MotionEngineInstance->JogStep(8, 0.5, 10.0));   // Y plus, 0.5 mm
    EXPECT_FALSE(MotionEngineInstance->JogStep(8, 0.5, 10.0)) << "one step until the hold is cleared";
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    ControllerStateInstance->Close();

    const auto rows = Lines(m.Read("run.csv"));
    ASSERT_GT(rows.size(), 60u);
    double x = 0, y = 0;
    std::sscanf(rows.back().c_str(), "%*d,%*d,%*d,%lf,%lf", &x, &y);
    EXPECT_GT(x, 0.0) << "the jog moved X plus";
    EXPECT_NEAR(y, 0.5, 1e-6);
    (void) rec;
}

// Before, a Pause or a Stop during a jog left the key held down free to start
// the jog again the moment the engine was at rest: only the emergency stop
// waited for the key to be released. Every stop now ends the jog, and the
// held key's repeats start nothing until it is let go and pressed again.
TEST(MotionEngineJog, EveryStopEndsAJogAndTheHeldKeyStartsNoNewOneUntilReleased)
{
    struct Case { const char* name; bool (*request)(); };
    const Case cases[] = { { "pause", &eng_SetCtrlPauseBegin },
                           { "stop", &eng_SetCtrlStopSoftBegin },
                           { "hard stop", &eng_SetCtrlStopHardBegin } };
    M m;
    m.OpenRecorder();
    MotionEngine& e = *MotionEngineInstance;
    auto idle = [&e] { return e.GetState() == MotionEngine::EngineIdle && e.GetCtrl() == MotionCmd::CtrlNone; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(M::WaitFor(idle));
        ASSERT_TRUE(e.Jog(2, 10.0));   // X plus
        const int64_t started = e.GetPointCount();
        ASSERT_TRUE(M::WaitFor([&] { return e.GetPointCount() >= started + 50; }));
        ASSERT_TRUE(c.request());
        // The key is still down: its repeats ask for the jog again and again.
        ASSERT_TRUE(M::WaitFor([&] {
            e.Jog(2, 10.0);
            return idle();
        }));
        const int64_t atRest = e.GetPointCount();
        for (int i = 0; i < 100; ++i)
        {
            EXPECT_FALSE(e.Jog(2, 10.0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(e.GetState(), MotionEngine::EngineIdle);
        EXPECT_EQ(e.GetPointCount(), atRest) << "the held key jogged again";
        ASSERT_NE(e.JogRefusal(), nullptr);
        EXPECT_STREQ(e.JogRefusal(), "Jog keys held through a stop or a pause do nothing: release them and press again.");
        // Let go and pressed again, the key jogs.
        ASSERT_TRUE(e.Jog(0, 0.0));
        EXPECT_EQ(e.JogRefusal(), nullptr);
        ASSERT_TRUE(e.Jog(2, 10.0));
        EXPECT_TRUE(M::WaitFor([&] { return e.GetPointCount() >= atRest + 50; })) << "no new jog";
        ASSERT_TRUE(e.Jog(0, 0.0));
    }
}

// A jog asked while a program is held moves nothing and is refused: no jog
// shows as under way, and the stop that ends the held run finds no key to
// wait for. Before, the request was taken (true) and its bits stayed set, so
// the window took the key for a running jog and the stop latched it as one
// held through the stop.
TEST(MotionEngineJog, AJogAskedDuringAHoldIsRefusedAndLeavesNothingForTheStop)
{
    M m;
    m.OpenRecorder();
    MotionEngine& e = *MotionEngineInstance;
    m.Load("G21 G90\nG1 X200 F600\nM30\n");
    ASSERT_TRUE(e.Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([&] { return e.GetPointCount() >= 50; }));
    ASSERT_TRUE(eng_SetCtrlPauseBegin());
    ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; }));
    ASSERT_NE(e.JogRefusal(), nullptr);
    EXPECT_STRNE(e.JogRefusal(), "Jog keys held through a stop or a pause do nothing: release them and press again.");
    EXPECT_FALSE(e.Jog(8, 10.0));   // Y plus
    EXPECT_EQ(e.GetJogDir(nullptr), 0) << "a jog shows as under way";
    ASSERT_TRUE(eng_SetCtrlStopSoftBegin());
    ASSERT_TRUE(m.WaitCompleted());
    ASSERT_TRUE(M::WaitFor([&] { return e.GetState() == MotionEngine::EngineIdle && e.GetCtrl() == MotionCmd::CtrlNone; }));
    EXPECT_EQ(e.JogRefusal(), nullptr) << e.JogRefusal();
    const int64_t atRest = e.GetPointCount();
    ASSERT_TRUE(e.Jog(8, 10.0));
    EXPECT_TRUE(M::WaitFor([&] { return e.GetPointCount() >= atRest + 50; })) << "the next press did not jog";
    ASSERT_TRUE(e.Jog(0, 0.0));
}

class ParkedInterpolator : public MotionInterp
{
public:
    ~ParkedInterpolator() override { deleted = true; }
    int32_t GetState() override { return MotionCmd::StateIdle; }
    void SetState(StateEnum) override {}
    void SwitchState() override {}
    double GetVelocity() override { return 0; }
    double GetVelocity(int) override { return 0; }
    double GetAcceleration() override { return 0; }
    double GetAcceleration(int) override { return 0; }
    double GetBacklash(int) override { return 0; }
    double GetBacklashValue(int) override { return 0; }
    static bool deleted;
};
bool ParkedInterpolator::deleted = false;

TEST(MotionEngineJog, ARegisteredInterpolatorStaysItsOwnersAndNullRestoresTheBuiltIn)
{
    M m;
    ParkedInterpolator parked;
    eng_RegisterInterpolator(&parked);
    EXPECT_EQ(MotionEngineInstance->GetInterpolator(), &parked);
    eng_RegisterInterpolator(nullptr);
    EXPECT_FALSE(ParkedInterpolator::deleted);
    EXPECT_NE(MotionEngineInstance->GetInterpolator(), &parked);
    EXPECT_NE(MotionEngineInstance->GetInterpolator(), nullptr);
}

TEST(MotionInterp, ThePathSpeedIsThatOfTheFastestGroupEarlierGroupsWinningTies)
{
    struct Case { double v[9]; double expected; };
    const Case cases[] = {
        { { 0, 0, 0, 3, 4, 0, 0, 0, 0 }, 5 },   // only A and B move
        { { 3, 4, 0, 0, 0, 0, 0, 0, 1 }, 5 },
        { { 0, 0, 0, 0, 0, 0, 0, 6, 8 }, 10 },
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(MotionInterp::LargestGroup(k.v), k.expected);
}

TEST(MotionEngineJog, EveryChangeOfTheControlWordAsksForACommandRefresh)
{
    M m;
    const int before = m.refreshes;
    EngineHold hold;
    ASSERT_TRUE(hold.ok);
    EXPECT_TRUE(eng_SetCtrlStopHardBegin());
    EXPECT_GT(m.refreshes, before);
    const int after = m.refreshes;
    EXPECT_TRUE(eng_SetCtrlStopHardBegin()) << "8 stays 8";
    hold.Release();
    EXPECT_TRUE(M::WaitFor([] { return eng_GetCtrl() == 0; })) << "the idle engine releases a software hard stop";
    EXPECT_GT(m.refreshes, after);
}

} // namespace

namespace {

// Code handed in while a program stands at a program pause runs there, and
// the program pauses again after it; a code text standing at a pause refuses
// further code instead of dropping it.
TEST(MotionEngineRun, CodeRunsAtAProgramPauseAndACodeTextAtAPauseRefusesMore)
{
    M m;
    m.OpenRecorder();
    m.Load("G21 G90\nG1 X1 F600\nM0\nG1 X2\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    auto atPause = [] {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
            && eng_GetCtrl() == MotionCmd::CtrlPause && MotionEngineInstance->CanRunCode();
    };
    ASSERT_TRUE(M::WaitFor(atPause));
    ASSERT_TRUE(MotionEngineInstance->RunCode("G1 Y3", nullptr));
    EXPECT_FALSE(MotionEngineInstance->CanRunCode()) << "one text at a time";
    ASSERT_TRUE(M::WaitFor(atPause)) << "the program pauses again after the inserted code";
    EXPECT_EQ(M::completions, 0);
    ASSERT_TRUE(M::WaitFor([] { return eng_SetCtrlPauseEnd(); }));
    ASSERT_TRUE(m.WaitCompleted());
    ControllerStateInstance->Close();
    EXPECT_NE(Lines(m.Read("run.csv")).back().find(",2.000000,3.000000,"), std::string::npos)
        << Lines(m.Read("run.csv")).back();

    m.OpenRecorder("text");
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
    ASSERT_TRUE(MotionEngineInstance->RunCode("G21 G90\nG1 X1 F600\nM0\nG1 X0\n", M::OnCompleted));
    ASSERT_TRUE(M::WaitFor([] {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
            && eng_GetCtrl() == MotionCmd::CtrlPause;
    }));
    EXPECT_FALSE(MotionEngineInstance->CanRunCode());
    EXPECT_FALSE(MotionEngineInstance->RunCode("G1 Y1", nullptr));
    ASSERT_TRUE(eng_SetCtrlPauseEnd());
    ASSERT_TRUE(m.WaitCompleted(2));
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
}

} // namespace

namespace {

TEST(MotionEngineInputJog, CommandsInputMasksAndTheJogWordDecodeOneWay)
{
    int32_t bits = 0;
    bool step = false;
    struct JogCase { int id; bool known; int32_t bits; bool step; };
    for (const JogCase& k : { JogCase{ 1144, true, 1, false }, { 1145, true, 2, false }, { 1161, true, 2 << 16, false },
                              { 1163, true, 9, false }, { 1169, true, 40960, false }, { 1170, true, 1, true },
                              { 1187, true, 2 << 16, true }, { 1143, false, 0, false }, { 1188, false, 0, false } })
    {
        EXPECT_EQ(MotionEngine::JogOfCommand(k.id, bits, step), k.known) << k.id;
        if (k.known)
        {
            EXPECT_EQ(bits, k.bits) << k.id;
            EXPECT_EQ(step, k.step) << k.id;
        }
    }
    // The jog word 0x0401 is input 1 of bank 1: a bank-0 binding does not
    // match, a bank-1 binding does.
    const uint32_t inputs = MotionEngine::JogInputsOf(0x0401);
    EXPECT_EQ(inputs, 256u);
    EXPECT_EQ(MotionEngine::InputMaskOf(4096 + 1) & inputs, 0u);
    EXPECT_NE(MotionEngine::InputMaskOf(8192 + 1) & inputs, 0u);
    EXPECT_EQ(MotionEngine::InputMaskOf(32768 + 8), 1u << 31);
    EXPECT_EQ(MotionEngine::JogInputsOf(0x0400), 0u) << "a bank flag without inputs is no input";
}

TEST(MotionEngineInputJog, ThePotentiometerGivesHalfSpeedAtItsCentreAndNoneAtTheTop)
{
    M m;   // the settings record with its defaults
    const double rapid = SettingsDataInstance.speedTraverse / 60.0;
    EXPECT_NEAR(MotionEngine::PotSpeed(0), rapid, 1e-9);
    EXPECT_NEAR(MotionEngine::PotSpeed(SettingsDataInstance.jogPotCenter), rapid / 2, 1e-9);
    EXPECT_EQ(MotionEngine::PotSpeed(1023), 0.0);
}

// The simulator (real time, so the engine polls it while it waits for room)
// with jog keys that the test presses and releases.
class JogKeysController : public ControllerSim
{
public:
    using ControllerSim::ControllerSim;
    int32_t Update(int32_t periodMs) override
    {
        const int32_t r = ControllerSim::Update(periodMs);
        ControllerStateInstance->Working().jog = (uint16_t) jogWord.load();
        ControllerStateInstance->Working().jogPot = 0;
        return r;
    }
    std::atomic<int> jogWord { 0 };
};

/// That simulator opened, with its input 2 bound to "Jog Axis X+"; null when
/// it reports no status.
JogKeysController* OpenJogKeys(M& m)
{
    m.boundCommand = 1145;           // X plus
    m.boundInput = 4096 + 2;         // bank 0, input 2
    MotionEngineInstance->ReloadInputMap();
    auto keys = std::make_unique<JogKeysController>(*ControllerStateInstance);
    JogKeysController* k = keys.get();
    m.OpenController(std::move(keys));
    return M::WaitFor([] { return ControllerStateInstance->Snapshot().statusValid; }) ? k : nullptr;
}

TEST(MotionEngineInputJog, AJogKeyOnTheControllerJogsUntilReleased)
{
    M m;
    JogKeysController* k = OpenJogKeys(m);
    ASSERT_NE(k, nullptr) << "the simulator reports no status";
    const int64_t pointsBefore = MotionEngineInstance->GetPointCount();
    k->jogWord = 0x0002;
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineDirect; }));
    // Held until the jog has really sent points, however slowly the machine runs.
    ASSERT_TRUE(M::WaitFor([&] { return MotionEngineInstance->GetPointCount() >= pointsBefore + 20; }));
    k->jogWord = 0;
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    // The engine waits at most a second for the simulator to drain; the
    // position is read once it has.
    ASSERT_TRUE(M::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    EXPECT_GT(s.machinePos[0], 0.0);
    EXPECT_EQ(s.machinePos[1], 0.0);
    double speed = 1;
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 0) << "released";
}

// A jog key wired to the controller and held through a Stop starts nothing
// until it is let go: before, the engine started the jog again from the key
// still held the moment it was at rest after the Stop.
TEST(MotionEngineInputJog, AKeyHeldThroughAStopJogsAgainOnlyOnceReleased)
{
    M m;
    JogKeysController* k = OpenJogKeys(m);
    ASSERT_NE(k, nullptr) << "the simulator reports no status";
    MotionEngine& e = *MotionEngineInstance;
    k->jogWord = 0x0002;
    ASSERT_TRUE(M::WaitFor([&] { return e.GetState() == MotionEngine::EngineDirect; }));
    const int64_t started = e.GetPointCount();
    ASSERT_TRUE(M::WaitFor([&] { return e.GetPointCount() >= started + 20; }));
    ASSERT_TRUE(eng_SetCtrlStopSoftBegin());
    ASSERT_TRUE(M::WaitFor([&] { return e.GetState() == MotionEngine::EngineIdle && e.GetCtrl() == 0; }));
    const int64_t atRest = e.GetPointCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(e.GetState(), MotionEngine::EngineIdle) << "the held key jogged again";
    EXPECT_EQ(e.GetPointCount(), atRest);
    k->jogWord = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    k->jogWord = 0x0002;
    EXPECT_TRUE(M::WaitFor([&] { return e.GetState() == MotionEngine::EngineDirect; })) << "pressed again, no jog";
    k->jogWord = 0;
    ASSERT_TRUE(M::WaitFor([&] { return e.GetState() == MotionEngine::EngineIdle; }));
}

} // namespace

namespace {

// What the engine hands the controller for each kind of planned record,
// seen through a plug-in interpolator (the interface a planner written
// outside the library uses) and a recording controller that also keeps the
// flag bytes and steps of its move points.
class FlagKeepingController : public RecordingController
{
public:
    using RecordingController::RecordingController;
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash, uint8_t flags,
                      float velocity, float acceleration) override
    {
        flagBytes.push_back(flags);
        xSteps.push_back(steps[0]);
        return RecordingController::MovePoint(slot, steps, backlash, flags, velocity, acceleration);
    }
    std::vector<int> flagBytes;
    std::vector<int32_t> xSteps;
};

class ScriptedInterpolator : public MotionInterp
{
public:
    int32_t GetState() override { return state; }
    void SetState(StateEnum s) override { if (state != MotionCmd::StateFinish || s != MotionCmd::StateIdle) state = s; }
    void SwitchState() override
    {
        if (state != MotionCmd::StateIdle && state != MotionCmd::StateRead)
            return;
        InterpolatorOutputFn out = eng_GetInterpolatorOutputCB();
        double pos[9] = {};
        auto move = [&](MotionCmd::Type t, double x, int speedMode, int flags) {
            MotionCmd::Data r;
            r.type = t;
            r.move.speedMode = speedMode;
            r.move.controllerFlags = flags;
            pos[0] = x;
            out(-1, &r, pos, false);
        };
        move(MotionCmd::MoveLine, 2.5, 2, 5);    // per revolution: 128 whatever the flags
        move(MotionCmd::MoveLine, 3.5, 0, 2);    // a probe move's flags: 2 | 64
        move(MotionCmd::MoveTraverse, 0, 0, 0);
        move(MotionCmd::MoveArc, 0, 0, 0);
        MotionCmd::Data mist;
        mist.type = MotionCmd::CoolantMist;
        mist.coolant.on = 1;
        out(-1, &mist, pos, false);              // no mist output configured: only a flush
        MotionCmd::Data delay;
        delay.type = MotionCmd::Delay;
        delay.delay.seconds = 0;
        delay.delay.syncAfter = 1;
        out(-1, &delay, pos, false);             // a dwell of 0 only flushes
        state = MotionCmd::StateFinish;
    }
    double GetVelocity() override { return 0; }
    double GetVelocity(int) override { return 0; }
    double GetAcceleration() override { return 0; }
    double GetAcceleration(int) override { return 0; }
    double GetBacklash(int) override { return 0; }
    double GetBacklashValue(int) override { return 0; }
    std::atomic<int32_t> state { MotionCmd::StateIdle };
};

TEST(MotionEngineOutput, FlagBytesStepsAndRecordsThatOnlyFlush)
{
    M m;
    const double savedSteps = SettingsDataInstance.motorStepsPerUnit[0];
    const int savedBacklash = SettingsDataInstance.motorBacklashType;
    SettingsDataInstance.motorStepsPerUnit[0] = 1.0;
    SettingsDataInstance.motorBacklashType = 0;
    SettingsHandOut::HandOut();
    ScriptedInterpolator scripted;
    eng_RegisterInterpolator(&scripted);
    auto c = std::make_unique<FlagKeepingController>(*ControllerStateInstance, std::string(), m.Path("calls.txt"));
    FlagKeepingController* rec = c.get();
    m.OpenController(std::move(c));
    m.Load("M2\n");
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_EQ(rec->flagBytes, (std::vector<int>{ 128, 66, 0x11, 0x13 }));
    EXPECT_EQ(rec->xSteps, (std::vector<int32_t>{ 2, 4, 0, 0 })) << "ties round to even";
    eng_RegisterInterpolator(nullptr);
    ControllerStateInstance->Close();
    const std::string calls = m.Read("calls.txt");
    EXPECT_EQ(calls.find("Output"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Delay"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Flush"), std::string::npos) << calls;
    SettingsDataInstance.motorStepsPerUnit[0] = savedSteps;
    SettingsDataInstance.motorBacklashType = savedBacklash;
    SettingsHandOut::HandOut();
}

} // namespace

namespace {

// A plug-in interpolator whose steps the test writes.
class StepInterpolator : public MotionInterp
{
public:
    explicit StepInterpolator(std::function<void(StepInterpolator&)> f) : step(std::move(f)) {}
    int32_t GetState() override { return state; }
    void SetState(StateEnum s) override { state = s; ++setStates[s]; }
    void SwitchState() override { step(*this); }
    double GetVelocity() override { return 0; }
    double GetVelocity(int) override { return 0; }
    double GetAcceleration() override { return 0; }
    double GetAcceleration(int) override { return 0; }
    double GetBacklash(int) override { return 0; }
    double GetBacklashValue(int) override { return 0; }

    void Send(MotionCmd::Data& r)
    {
        double pos[9] = {};
        eng_GetInterpolatorOutputCB()(-1, &r, pos, false);
    }
    std::function<void(StepInterpolator&)> step;
    std::atomic<int32_t> state { MotionCmd::StateIdle };
    std::atomic<int> setStates[16] = {};
    int phase = 0;   // engine thread only
};

// Controller signals after a probe record: a probe of a kind that must trip
// and did not ends the run with its alert; code 122 restarts planning from a
// new Begin record.
TEST(MotionEngineSignals, AnUntrippedProbeEndsTheRunAndCode122Restarts)
{
    struct Case { int probeKind; uint32_t abort; const char* alert; bool restarts; };
    const Case cases[] = {
        { 2, 0, "Probe was expected to trip.", false },
        { 3, 122, nullptr, true },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.probeKind);
        M m;
        std::atomic<bool> sawBegin { false };
        StepInterpolator plug([&k, &sawBegin](StepInterpolator& p) {
            if (p.state != MotionCmd::StateIdle && p.state != MotionCmd::StateRead)
                return;
            if (p.phase == 0)
            {
                while (eng_Read() != nullptr) {}   // the program's own records
                MotionCmd::Data probe;
                probe.type = MotionCmd::Probe;
                probe.probe.probeKind = k.probeKind;
                p.Send(probe);
                eng_SetCtrlAbort((int) k.abort);
                p.phase = 1;
                p.state = MotionCmd::StateSignal;
                return;
            }
            // After a restart the engine has emitted a new Begin record.
            while (MotionCmd::Data* r = eng_Read())
                if (r->type == MotionCmd::Begin) sawBegin = true;
            p.state = MotionCmd::StateFinish;
        });
        eng_RegisterInterpolator(&plug);
        m.OpenRecorder();
        m.Load("G1 X1 F600\nM2\n");
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        if (k.alert != nullptr)
            EXPECT_EQ(m.Alerts(), std::vector<std::string>{ k.alert });
        else
            EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
        EXPECT_EQ(sawBegin.load(), k.restarts);
        EXPECT_EQ(eng_GetCtrlAbort(), 0) << "the signal was taken";
        eng_RegisterInterpolator(nullptr);
    }
}

} // namespace

namespace {

// The start command's profile script runs before a program started at its
// first line, and not before one started further in.
TEST(MotionEngineRun, TheStartScriptRunsOnlyBeforeARunFromTheFirstLine)
{
    for (int firstLine : { 0, 1 })
    {
        SCOPED_TRACE(firstLine);
        M m;
        m.SetStartScript("G21 G90\nG1 Z-2 F600\n");
        m.OpenRecorder();
        m.Load("G21 G90\nG1 X1 F600\nM2\n");
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, firstLine, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        ControllerStateInstance->Close();
        bool scriptMoved = false;
        for (const auto& row : Lines(m.Read("run.csv")))
            scriptMoved = scriptMoved || row.find(",-2.000000,") != std::string::npos;
        EXPECT_EQ(scriptMoved, firstLine == 0);
        EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    }
}

} // namespace

namespace {

// The operator turns the feed override while the engine thread plans with it:
// every change is taken whole, the run still reaches the program's end, and
// a lower factor makes the run take longer.
TEST(MotionEngineRun, OverridesTurnedFromAnotherThreadWhileRunning)
{
    int64_t fullPoints = 0;
    {
        M m;
        RecordingController* rec = m.OpenRecorder();
        m.Load(shortProgram);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        fullPoints = rec->GetPoints();
    }
    M m;
    RecordingController* rec = m.OpenRecorder();
    m.Load(shortProgram);
    struct Restore
    {
        ~Restore()
        {
            MotionEngine::SetFeedOverride(1.0);
            MotionEngine::SetTraverseOverride(1.0);
        }
    } restore;
    // Slowed from the start: the recording controller may finish the run
    // before this thread's first turn.
    MotionEngine::SetFeedOverride(0.5);
    MotionEngine::SetTraverseOverride(0.5);
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    for (int turn = 0; M::completions == 0 && turn < 20000; ++turn)
    {
        MotionEngineInstance->SetFeedOverride(turn % 2 == 0 ? 0.5 : 0.6);
        MotionEngineInstance->SetTraverseOverride(turn % 2 == 0 ? 0.5 : 0.6);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    EXPECT_GT(rec->GetPoints(), fullPoints * 5 / 4) << "slowed to a half or 0.6 of the feed";
    ControllerStateInstance->Close();
    EXPECT_NE(Lines(m.Read("run.csv")).back().find(",10.000000,5.000000,0.000000,"), std::string::npos);
}

} // namespace
