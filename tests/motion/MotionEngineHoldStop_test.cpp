// Sequences around a hold, a stop and an error on the engine thread, with the
// real interpreter: what follows a pause and its resume, a pause or stop that
// comes while the controller dwells, and what a run that ends early leaves on.
#include <gtest/gtest.h>
#include <sstream>
#include "EngineTestMachine.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerSim.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The X of the last point sent for program line `line` (as the recorder
// writes its rows: cycle,slot,line,X,...); NaN when none.
double LastXOfLine(const std::string& csv, int line)
{
    double x = std::nan("");
    std::istringstream in(csv);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row))
    {
        std::istringstream cells(row);
        std::string cycle, slot, l, xs;
        std::getline(cells, cycle, ',');
        std::getline(cells, slot, ',');
        std::getline(cells, l, ',');
        std::getline(cells, xs, ',');
        if (std::stoi(l) == line) x = std::stod(xs);
    }
    return x;
}

// Two dwells between three moves; a hold during the first move must leave
// every later record as it was: both dwells made, the middle move ending at X20.
TEST(MotionEngineHold, EveryRecordAfterAHoldAndItsResumeRuns)
{
    const char* program = "G21 G90\nG1 X10 F600\nG4 P8\nG1 X20\nG4 P6\nG1 X30\nM30\n";
    for (int64_t pauseAt : { 100, 500, 980 })
    {
        SCOPED_TRACE(pauseAt);
        M m;
        m.OpenRecorder();
        m.SetHook([pauseAt](int64_t c) { if (c == pauseAt) eng_SetCtrlPauseBegin(); });
        m.Load(program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty());
        ControllerStateInstance->Close();
        const std::string calls = m.Read("run.calls");
        EXPECT_EQ(Count(calls, " Delay "), 2) << calls;
        EXPECT_EQ(Count(calls, " Begin "), 1) << "the run was restarted: " << calls;
        const std::string points = m.Read("run.csv");
        EXPECT_NEAR(LastXOfLine(points, 3), 20.0, 1e-9) << "the move to X20 after the first dwell";
        EXPECT_NEAR(LastXOfLine(points, 5), 30.0, 1e-9);
    }
}

}

namespace {

double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

// A dwell of 1.5 s between two short moves, on the simulator. A pause or a
// stop during the dwell acts at once: the pause is confirmed while the dwell
// runs and holds the machine after it until the resume; a stop ends the run
// where the machine stands, and nothing moves after it.
TEST(MotionEngineHold, APauseOrAStopDuringADwellActsAtOnce)
{
    struct Case { const char* name; int64_t pauseAt, resumeAt, stopAt; bool hard; };
    const Case cases[] = {
        { "pause, resume during the dwell", 700, 1100, -1, false },
        { "pause, resume after the dwell", 700, 3000, -1, false },
        { "pause, then stop while held", 700, -1, 2600, false },
        { "soft stop", -1, -1, 700, false },
        { "hard stop", -1, -1, 700, true },
    };
    const char* program = "G21 G90\nG1 X2 F600\nG4 P1.5\nG1 X4\nM30\n";
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        SavedSettings saved;
        M m;
        std::atomic<int64_t> stopRequested { -1 }, pauseConfirmed { -1 }, now { 0 };
        auto sim = std::make_unique<ControllerSim>(*ControllerStateInstance);
        sim->SetCycleHook([&](int64_t c) {
            now = c;
            if (c == k.pauseAt) eng_SetCtrlPauseBegin();
            if (c == k.resumeAt) eng_SetCtrlPauseEnd();
            if (c == k.stopAt) k.hard ? eng_SetCtrlStopHardBegin() : eng_SetCtrlStopSoftBegin();
            if (c >= k.pauseAt && k.pauseAt >= 0 && pauseConfirmed < 0 && eng_GetCtrl() == MotionCmd::CtrlPause)
                pauseConfirmed = c;
        });
        m.OpenController(std::move(sim));
        m.Load(program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        if (k.pauseAt >= 0)
        {
            ASSERT_TRUE(M::WaitFor([&] { return pauseConfirmed >= 0; }, 5000)) << "the pause was not confirmed";
            EXPECT_LE(pauseConfirmed - k.pauseAt, 20) << "confirmed only after the dwell";
            EXPECT_DOUBLE_EQ(MachineX(), 2.0);
        }
        if (k.resumeAt > 2500)
        {
            // Held after the dwell: the machine stays where it was.
            ASSERT_TRUE(M::WaitFor([&] { return now > 2400; }, 5000));
            EXPECT_DOUBLE_EQ(MachineX(), 2.0) << "moved on while held";
            EXPECT_EQ(eng_GetCtrl(), MotionCmd::CtrlPause);
            EXPECT_EQ(M::completions, 0);
        }
        ASSERT_TRUE(m.WaitCompleted());
        const int64_t end = now;
        EXPECT_TRUE(m.Alerts().empty());
        if (k.stopAt >= 0)
        {
            EXPECT_LE(end - k.stopAt, 50) << "the stop waited for the dwell";
            EXPECT_DOUBLE_EQ(MachineX(), 2.0) << "moved after the stop";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_DOUBLE_EQ(MachineX(), 2.0) << "moved after the stop";
            EXPECT_TRUE(ControllerStateInstance->IsBufferEmpty()) << "the controller still dwells";
        }
        else
        {
            EXPECT_DOUBLE_EQ(MachineX(), 4.0);
            EXPECT_GE(end, std::max<int64_t>(k.resumeAt, 1700)) << "the dwell or the hold was cut short";
        }
        EXPECT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));
    }
}

}

namespace {

// A run that ends before its program's end, by a stop or by an error, leaves
// spindle and coolant off, in the controller and in the interpreter's modal
// state; a run that reaches its end is left as its program leaves it.
TEST(MotionEngineEarlyEnd, SpindleAndCoolantAreSwitchedOffAfterAStopOrAnError)
{
    struct Case { const char* name; const char* move; const char* event; int64_t at; const char* alert; bool off; };
    const Case cases[] = {
        { "soft stop", "G1 X50 F600", "stop-soft", 300, "", true },
        { "hard stop", "G1 X50 F600", "stop-hard", 300, "", true },
        { "travel limit", "G1 X250 F6000", "", -1, "Machine limit reached. Axis X, positive limit. Program line 5.", true },
        { "program end", "G1 X5 F6000", "", -1, "", false },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        SavedSettings saved;
        M m;
        SettingsDataInstance.ioOutputMistPin = 3;
        SettingsDataInstance.ioOutputFloodPin = 4;
        SettingsHandOut::HandOut();
        m.OpenRecorder();
        const std::string event = k.event;
        m.SetHook([&k, event](int64_t c) {
            if (c != k.at) return;
            if (event == "stop-soft") eng_SetCtrlStopSoftBegin();
            else eng_SetCtrlStopHardBegin();
        });
        m.Load(std::string("G21 G90\nM3 S12000\nM7\nM8\n") + k.move + "\nG4 P0.5\nM30\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        if (*k.alert != 0)
        {
            ASSERT_EQ(m.Alerts().size(), 1u);
            EXPECT_EQ(m.Alerts().front(), k.alert);
        }
        else
            EXPECT_TRUE(m.Alerts().empty());
        ModalState modal {};
        ASSERT_TRUE(MotionEngineInstance->GetModalState(modal));
        EXPECT_EQ(modal.spindle, k.off ? 0 : 1);
        EXPECT_EQ(modal.mist, k.off ? 0 : 1);
        EXPECT_EQ(modal.flood, k.off ? 0 : 1);
        ControllerStateInstance->Close();
        const std::string calls = m.Read("run.calls");
        const size_t spindleOn = calls.find("Spindle slot=");
        const size_t spindleOff = calls.find("SpindleCmd slot=-1 line=-1 command=1 immediate=0");
        const size_t mistOff = calls.find("Output slot=-1 line=-1 pin=3 value=0 immediate=0");
        const size_t floodOff = calls.find("Output slot=-1 line=-1 pin=4 value=0 immediate=0");
        const size_t end = calls.find(" End");
        ASSERT_NE(spindleOn, std::string::npos) << calls;
        if (k.off)
        {
            EXPECT_NE(spindleOff, std::string::npos) << calls;
            EXPECT_NE(mistOff, std::string::npos) << calls;
            EXPECT_NE(floodOff, std::string::npos) << calls;
            EXPECT_LT(std::max({ spindleOff, mistOff, floodOff }), end) << "sent after the program's end: " << calls;
        }
        else
            EXPECT_EQ(spindleOff, std::string::npos) << calls;
    }
}

}

namespace {

// On the simulator, which has no probe input and reads no inputs, a request
// whose answer the program goes on with ends the run at its line, and the
// lines after it never run. A probe that must trip keeps its own error; a
// controller that answers runs the same program to its end.
TEST(MotionEngineRequests, ARequestTheSimulatorCannotAnswerEndsTheRun)
{
    struct Case { const char* line; const char* alert; };
    const Case cases[] = {
        { "M67 P2 Q100", "Line 3: the simulator cannot answer M67 (input read)." },
        { "M68 H1 Q100 E2", "Line 3: the simulator cannot answer M68 (extension input read)." },
        { "M69 P2 Q100", "Line 3: the simulator cannot answer M69 (auxiliary input read)." },
        { "M66 H80 Q100 E1 R110 D1", "Line 3: the simulator cannot answer M66 (I2C read)." },
        { "G38.3 X-20 F300", "Line 3: the simulator cannot answer G38.3 (probe)." },
        { "G38.5 X-20 F300", "Line 3: the simulator cannot answer G38.5 (probe)." },
        { "G38.2 X-2 F300", "Probe was expected to trip." },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.line);
        SavedSettings saved;
        M m;
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        m.Load(std::string("G21 G90\nG0 X1\n") + k.line + "\nG0 X5\nM30\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        ASSERT_EQ(m.Alerts().size(), 1u);
        EXPECT_EQ(m.Alerts().front(), k.alert);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LT(MachineX(), 1.0 + 1e-9) << "the line after the request ran";
        EXPECT_EQ(M::completions, 1);
    }
    for (const Case& k : cases)
    {
        // The recorder answers every request, but its probe never trips.
        if (std::string(k.line).rfind("G38.2", 0) == 0) continue;
        SCOPED_TRACE(std::string("recording controller: ") + k.line);
        M m;
        m.OpenRecorder();
        m.Load(std::string("G21 G90\nG0 X1\n") + k.line + "\nG0 X5\nM30\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    }
}

}

namespace {

// The Begin record carries the backlash play the controller reports, so the
// first moves of a run are compensated from the machine's real state: with
// the play of X open (as a move towards minus leaves it), the first move
// towards plus begins with a compensation; with none it needs none.
TEST(MotionEngineBegin, TheBeginRecordCarriesTheControllersBacklashPlay)
{
    std::string calls[2];
    for (int taken = 0; taken < 2; ++taken)
    {
        SCOPED_TRACE(taken);
        SavedSettings saved;
        M m;
        SettingsDataInstance.motorBacklash[0] = 0.1;
        SettingsDataInstance.motorBacklashType = 1;
        SettingsHandOut::HandOut();
        RecordingController* rec = m.OpenRecorder();
        rec->SetBacklashPlay(0, taken ? 0.1 : 0.0);
        ASSERT_TRUE(M::WaitFor([taken] { return ControllerStateInstance->Snapshot().backlashPos[0] == (taken ? 0.1 : 0.0); }));
        m.Load("G21 G90\nG1 X5 F600\nG1 X0\nM30\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted());
        EXPECT_TRUE(m.Alerts().empty());
        ControllerStateInstance->Close();
        calls[taken] = m.Read("run.calls");
    }
    EXPECT_EQ(Count(calls[0], "MoveBacklash slot=1 "), 0) << calls[0];
    EXPECT_EQ(Count(calls[1], "MoveBacklash slot=1 line=1 backlash=0,0,0,0,0,0,0,0,0"), 1)
        << "the play reported was not taken up:\n" << calls[1];
    EXPECT_EQ(Count(calls[1], "MoveBacklash"), Count(calls[0], "MoveBacklash") + 1) << calls[0] << "\n" << calls[1];
}

}
