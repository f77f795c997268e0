// What a program leaves in force when it ends before its end (a stop, an
// emergency stop, an error), and what the work readout converts with while
// it runs: the modal state of the last record the machine executed, never
// that of lines the interpreter had read ahead. On the engine thread with the
// real interpreter and the simulator.
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include "EngineTestMachine.h"
#include "FifoInPlace.h"
#include "controller/ControllerSim.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MachineInterpreter.h"
#include "motion/engine/WorkReadout.h"

namespace {

using M = EngineTestMachine;

bool Idle() { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }

double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

AxisVec MachinePos()
{
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    AxisVec v;
    for (int i = 0; i < 9; ++i) v.axis[i] = s.machinePos[i];
    return v;
}

ModalState Published()
{
    ModalState m {};
    EXPECT_TRUE(MotionEngineInstance->GetModalState(m));
    return m;
}

void RunText(M& m, const std::string& text, int& completions)
{
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); })) << text;
    ASSERT_TRUE(MotionEngineInstance->RunCode(text.c_str(), M::OnCompleted)) << text;
    ASSERT_TRUE(m.WaitCompleted(++completions)) << text;
    ASSERT_TRUE(M::WaitFor(Idle)) << text;
}

// Ends the run as `end` says ("stop-soft", "stop-hard", "estop"; anything
// else lets it end by itself) and waits until the engine is idle with no
// stop left in force.
void EndRun(M& m, const std::string& end, int& completions)
{
    if (end == "stop-soft") eng_SetCtrlStopSoftBegin();
    else if (end == "stop-hard") eng_SetCtrlStopHardBegin();
    else if (end == "estop") ControllerStateInstance->EmergencyStop(true);
    ASSERT_TRUE(m.WaitCompleted(++completions));
    ASSERT_TRUE(M::WaitFor(Idle));
    if (end == "estop") ControllerStateInstance->EmergencyStop(false);
    ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));
}

// The cut of the report: G1 X60 at F120 runs for half a minute, and while it
// runs the interpreter reads on: a rapid, a plane and distance mode, a feed,
// and one line that changes the offsets (the last it may read before the
// machine gets there).
std::string Program(const char* offsetLine)
{
    return std::string("G21 G90 G17 G49 G54\nG10 L2 P2 X100 Y0 Z0\nG0 X0 Y0 Z5\nG1 Z-1 F3000\nG1 X60 F120\n"
                       "G0 Z20\nG18 G91 F900\n")
         + offsetLine + "\nG0 X0 Y0\nM2\n";
}

// The state of the G1 X60 line, whatever the lines read after it had set.
void ExpectCutState(const ModalState& s)
{
    EXPECT_EQ(s.motionMode, 10);
    EXPECT_EQ(s.feedMode, 0);
    EXPECT_DOUBLE_EQ(s.feedPerMinute, 120.0);
    EXPECT_EQ(s.plane, 0);
    EXPECT_EQ(s.distanceMode, 0);
    EXPECT_EQ(s.units, 0);
    EXPECT_EQ(s.coordSystem, 1);
    EXPECT_DOUBLE_EQ(s.coordSystemOffset.axis[0], 0.0);
    EXPECT_DOUBLE_EQ(s.workOffset.axis[0], 0.0);
    EXPECT_DOUBLE_EQ(s.axisOffset.axis[0], 0.0);
    EXPECT_EQ(s.toolOffsetMode, 490);
    EXPECT_DOUBLE_EQ(s.toolOffset.axis[2], 0.0);
}

// Before: the lines read ahead were in force after the stop (G00, G91, G55),
// and the next line of bare axis words rapided off through the work.
TEST(MotionEngineExecutedState, AProgramStoppedMidCutLeavesTheCutsState)
{
    struct Case { const char* end; const char* offsetLine; };
    const Case cases[] = {
        { "stop-soft", "G55" },
        { "stop-hard", "G55" },
        { "estop", "G55" },
        { "stop-soft", "G92 X7" },
        { "stop-soft", "G52 X3" },
        { "stop-soft", "G43 H1" },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.end) + " with " + k.offsetLine + " read ahead");
        SavedSettings saved;
        M m;
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        int completions = 0;
        RunText(m, "G10 L1 P1 Z5", completions);   // a tool the table knows
        m.Load(Program(k.offsetLine));
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor([] { return MachineX() >= 1.0; }, 20000));

        // The interpreter has read the lines after the cut by now.
        const ModalState ahead = Published();
        ASSERT_EQ(ahead.plane, 2);
        ASSERT_EQ(ahead.distanceMode, 1);
        EndRun(m, k.end, completions);
        if (HasFatalFailure()) return;

        ExpectCutState(Published());
        // The interpreter's positions (_x, _machine_x) are where the machine
        // stands, and the work readout converts as the interpreter does.
        const AxisVec at = MachinePos();
        EXPECT_NEAR(at.axis[2], -1.0, 1e-6);
        const Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
        for (int axis : { 0, 2 })
        {
            EXPECT_NEAR(in.state.MachinePosition.axis[axis], at.axis[axis], 1e-9) << axis;
            EXPECT_NEAR(in.state.WorkPosition.axis[axis], at.axis[axis], 1e-9) << axis;
            EXPECT_NEAR(WorkReadout::FromMachine(at).axis[axis], at.axis[axis], 1e-9) << axis;
        }

        // Bare axis words: a feed move at F120 to X3 of G54, at Z-1. At
        // rapid it would take a few hundredths of a second.
        const double from = at.axis[0];
        ASSERT_LT(from, 2.5);
        const auto t0 = std::chrono::steady_clock::now();
        RunText(m, "X3", completions);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_NEAR(MachineX(), 3.0, 1e-6);
        EXPECT_NEAR(MachinePos().axis[2], -1.0, 1e-6);
        EXPECT_GT(seconds, 0.9 * (3.0 - from) / 2.0) << "from X" << from;
        EXPECT_TRUE(m.Alerts().empty());
    }
}

// An error ends the run while the interpreter is ahead of the machine: the
// state is that of the records the machine ran, not of the lines after them.
TEST(MotionEngineExecutedState, AProgramEndedByAnErrorLeavesTheExecutedState)
{
    struct Case { const char* name; const char* program; const char* alert; };
    const Case cases[] = {
        // The line after the modes fails as the interpreter reads it.
        { "interpreter", "G1 X0 Y0 Z0\nG1 X2\nG18 G91 G0 F900\nG1 X [1/0]\nM2\n", "" },
        // The probe reaches the controller after the cut's last point, and
        // the simulator cannot answer it.
        { "controller", "G1 X0 Y0 Z0\nG1 X2\nG18 G91 G38.3 Z-5 F900\nM2\n", "Line 3: the simulator cannot answer G38.3" },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        SavedSettings saved;
        M m;
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        int completions = 0;
        // The state the program begins with is the cut's own, so the state
        // of whichever of its records ran last is the same.
        RunText(m, "G21 G90 G17 G49 G54 G1 F600", completions);
        m.Load(k.program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(m.WaitCompleted(++completions));
        ASSERT_TRUE(M::WaitFor(Idle));
        const std::vector<std::string> alerts = m.Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(k.alert), std::string::npos) << alerts[0];

        const ModalState s = Published();
        EXPECT_EQ(s.motionMode, 10);
        EXPECT_DOUBLE_EQ(s.feedPerMinute, 600.0);
        EXPECT_EQ(s.plane, 0);
        EXPECT_EQ(s.distanceMode, 0);
        // Bare axis words move in absolute mode, not 1 mm on from here.
        RunText(m, "X1", completions);
        EXPECT_NEAR(MachineX(), 1.0, 1e-6);
    }
}

// The work readout during a run with a G55 or a G10 L3 ahead: the value of
// G54 and no transformation until the machine reaches them, while running
// and while paused.
TEST(MotionEngineExecutedState, TheWorkReadoutUsesTheExecutingRecordsOffsets)
{
    struct Case { const char* ahead; double endX; };
    const Case cases[] = {
        { "G55 G0 X0", 100.0 },
        { "G10 L3 P1 D1 E0 F5 I0 J1 K0\nG0 X0", 5.0 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.ahead);
        SavedSettings saved;
        M m;
        m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
        m.Load(std::string("G21 G90 G17 G49 G54\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X100 Y0 Z0\nG0 X0 Y0 Z0\nG1 X50 F600\n")
               + k.ahead + "\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        ASSERT_TRUE(M::WaitFor([] { return MachineX() >= 2.0; }, 20000));
        ASSERT_TRUE(Published().coordSystem == 2 || Interpreter::InterpreterInstance->transform.GetC0() == 5.0)
            << "the line is read ahead";
        for (const char* when : { "running", "paused" })
        {
            SCOPED_TRACE(when);
            const AxisVec at = MachinePos();
            EXPECT_NEAR(WorkReadout::FromMachine(at).axis[0], at.axis[0], 1e-9);
            if (std::string(when) == "running")
            {
                ASSERT_TRUE(eng_SetCtrlPauseBegin());
                ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StatePaused; }));
                ASSERT_TRUE(M::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; }));
            }
        }
        ASSERT_TRUE(eng_SetCtrlPauseEnd());
        ASSERT_TRUE(m.WaitCompleted());
        ASSERT_TRUE(M::WaitFor(Idle));
        const AxisVec end = MachinePos();
        EXPECT_NEAR(end.axis[0], k.endX, 1e-6);
        EXPECT_NEAR(WorkReadout::FromMachine(end).axis[0], 0.0, 1e-9);
        EXPECT_TRUE(m.Alerts().empty());
    }
}

// The line of a profile file that begins with `start` ("N1 ", "T1 ", "_home1_x ").
std::string FileLine(const M& m, const char* file, const std::string& start)
{
    std::istringstream in(m.Read(file));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

namespace
{
// A machine on the simulator whose stored tables start empty, so what the
// files hold afterwards is what the run left.
void StartWithEmptyTables(M& m)
{
    for (const char* file : { "CoordinateSystem.txt", "ToolTable.txt", "Parameters.txt" })
        ASSERT_TRUE(m.dir.getChildFile(file).replaceWithText(""));
    MachineInterpreter::Prepare(m.dir);
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
}
} // namespace

// A G10, an M61, a T or an assignment on a line the interpreter read while
// the machine was still cutting, and a run that ends there: the tables, the
// parameters, the stored homes, the transformation and the tools are as the
// executed lines left them, in memory and in the files (right after the stop,
// when the program end was read ahead too, and after the next end). A line
// the machine had passed keeps its change. Before: the read-ahead G10 L2 P1
// X7 moved the work zero, so the next G0 X0 went to machine X 7; a G10 L3
// shifted the next program; an M61 Q3 put tool 3 in the spindle.
TEST(MotionEngineExecutedState, ChangesOfLinesReadAheadGoWithTheirLines)
{
    struct Case
    {
        const char* end;
        const char* before;   // ran before the cut: executed
        const char* ahead;    // read during the cut: never executed
        double system1X, system2X, tool1Z, numbered, named, home1X, home1Y;
        double shiftX;        // the transformation's X shift
        int currentTool, selectedTool;
    };
    const Case cases[] = {
        { "stop-soft", "", "G10 L2 P1 X7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "estop", "", "G10 L2 P1 X7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-hard", "", "G10 L20 P2 X7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "estop", "", "G10 L1 P1 Z5", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-soft", "", "G28.1", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        // The program end is read too, and writes the files at once.
        { "stop-soft", "", "G28.1\nM2", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-soft", "", "#100 = 7 #<_mine> = 7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "error", "", "#100 = 7 #<_mine> = 7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "estop", "", "#<_fresh> = 7", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        // The transformation: a shift, a turn, back to none.
        { "stop-soft", "", "G10 L3 P1 D1 E0 F5 I0 J1 K0", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "estop", "", "G10 L3 P1 D0 E1 F0 I-1 J0 K0", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "error", "", "G10 L3 P1 D1 E0 F5 I0 J1 K0", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-soft", "G10 L3 P1 D1 E0 F5 I0 J1 K0", "G10 L3", 0, 0, 1, 0, 1, 0, 0, 5, 2, 2 },
        // The tool in the spindle and the one chosen next.
        { "stop-soft", "", "M61 Q3", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "estop", "", "M61 Q3", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "error", "", "M61 Q3", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-soft", "", "T5", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        { "stop-hard", "T3", "M6", 0, 0, 1, 0, 1, 0, 0, 0, 2, 3 },
        { "stop-soft", "", "#<_current_tool> = 3 #<_selected_tool> = 5", 0, 0, 1, 0, 1, 0, 0, 0, 2, 2 },
        // Executed before the cut: kept.
        { "stop-soft", "G10 L2 P1 X7\nG10 L1 P1 Z5\n#100 = 7 #<_mine> = 7", "", 7, 0, 5, 7, 7, 0, 0, 0, 2, 2 },
        { "estop", "G0 Y5\nG28.1\nG0 Y0", "", 0, 0, 1, 0, 1, 0, 5, 0, 2, 2 },
        { "stop-soft", "M61 Q3\nT5", "", 0, 0, 1, 0, 1, 0, 0, 0, 3, 5 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.end) + ", before: " + k.before + ", ahead: " + k.ahead);
        SavedSettings saved;
        M m;
        ASSERT_NO_FATAL_FAILURE(StartWithEmptyTables(m));
        int completions = 0;
        RunText(m, "G10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\nG10 L1 P1 Z1\nG10 L1 P2 Z-5 D2\nG10 L1 P3 Z-20 D3\n"
                   "M61 Q2\n#<_mine> = 1",
                completions);
        Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;

        const std::string end = k.end;
        m.Load(std::string("G21 G90 G17 G49 G54\nG0 X0 Y0 Z0\n") + k.before + "\nG1 X60 F300\nG18 " + k.ahead + "\n"
               + (end == "error" ? "G1 X[1/0]\n" : "") + "G0 X0\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        // An error ends the run as the interpreter reads the line after the
        // assignments.
        if (end != "error")
        {
            ASSERT_TRUE(M::WaitFor([&k] { return MachineX() >= 2.0 + k.shiftX; }, 20000));
            ASSERT_EQ(Published().plane, 2) << "the line after the cut is read ahead";
        }
        EndRun(m, end, completions);
        if (HasFatalFailure()) return;
        EXPECT_EQ(m.Alerts().size(), end == "error" ? 1u : 0u);
        const AxisVec at = MachinePos();
        ASSERT_LT(at.axis[0], 50.0) << "the run ended during the cut";
        auto number = [](double v) { return juce::String(v, 1).toStdString(); };
        EXPECT_EQ(FileLine(m, "Parameters.txt", "_home1_x "), "_home1_x " + number(k.home1X)) << m.Read("Parameters.txt");

        EXPECT_EQ(in.setup.coordSystems.GetEntry(1)->offset.axis[0], k.system1X);
        EXPECT_EQ(in.setup.coordSystems.GetEntry(2)->offset.axis[0], k.system2X);
        EXPECT_EQ(in.setup.tools.GetEntry(1)->offset.axis[2], k.tool1Z);
        EXPECT_EQ(in.state.params[100], k.numbered);
        EXPECT_EQ(in.state.globals.GetValue("_mine"), k.named);
        EXPECT_TRUE(std::isnan(in.state.globals.GetValue("_fresh")));
        EXPECT_EQ(in.state.modal.home1.axis[0], k.home1X);
        EXPECT_EQ(in.state.modal.home1.axis[1], k.home1Y);
        const Matrix4 shift = in.transform.GetMatrix();
        EXPECT_EQ(shift.At(0, 0), 1.0);
        EXPECT_EQ(shift.At(0, 1), 0.0);
        EXPECT_EQ(shift.At(0, 3), k.shiftX);
        EXPECT_EQ(shift.At(1, 3), 0.0);
        // The tool in the spindle with its length, as the next G43 takes it,
        // and the one the next M6 changes to.
        const ModalState published = Published();
        const ModalState& live = in.state.modal;
        for (const ModalState* s : { &live, &published })
        {
            EXPECT_EQ(s->currentTool, k.currentTool);
            EXPECT_EQ(s->selectedTool, k.selectedTool);
            EXPECT_EQ(s->currentToolOffset.axis[2], in.setup.tools.GetEntry(k.currentTool)->offset.axis[2]);
            EXPECT_EQ(s->selectedToolOffset.axis[2], in.setup.tools.GetEntry(k.selectedTool)->offset.axis[2]);
        }
        EXPECT_EQ(in.state.globals.GetValue("_current_tool"), k.currentTool);
        // The work readout and the system parameters follow the table.
        EXPECT_EQ(published.coordSystemOffset.axis[0], k.system1X);
        EXPECT_EQ(in.state.globals.GetValue("_coord_system_x"), k.system1X);
        EXPECT_EQ(in.state.globals.GetValue("_trans_c0"), k.shiftX);
        EXPECT_NEAR(WorkReadout::FromMachine(at).axis[0], at.axis[0] - k.system1X - k.shiftX, 1e-9);

        // The next line goes where the executed lines said; its end writes
        // the tables and the persistent parameters as they are now.
        RunText(m, "G17 G0 X0", completions);
        EXPECT_NEAR(MachineX(), k.system1X + k.shiftX, 1e-6);
        EXPECT_NE(FileLine(m, "CoordinateSystem.txt", "N1 ").find(" X" + number(k.system1X) + " "), std::string::npos)
            << m.Read("CoordinateSystem.txt");
        EXPECT_NE(FileLine(m, "CoordinateSystem.txt", "N2 ").find(" X" + number(k.system2X) + " "), std::string::npos)
            << m.Read("CoordinateSystem.txt");
        EXPECT_NE(FileLine(m, "ToolTable.txt", "T1 ").find(" Z" + number(k.tool1Z) + " "), std::string::npos)
            << m.Read("ToolTable.txt");
        EXPECT_EQ(FileLine(m, "Parameters.txt", "_home1_x "), "_home1_x " + number(k.home1X)) << m.Read("Parameters.txt");
        EXPECT_EQ(FileLine(m, "Parameters.txt", "_home1_y "), "_home1_y " + number(k.home1Y)) << m.Read("Parameters.txt");
    }
}

// What the operator writes into a parameter while the program runs (the
// pipe's "param" runs on the engine's thread between lines, as the
// controller's data blocks do) is no change of a line read ahead: a stop
// keeps it.
TEST(MotionEngineExecutedState, AValueWrittenFromOutsideDuringTheRunStays)
{
    SavedSettings saved;
    M m;
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
    m.Load("G21 G90 G17 G54\nG0 X0 Y0 Z0\nG1 X60 F300\nG18 #100 = 7 #101 = 7\nG0 X0\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([] { return MachineX() >= 2.0; }, 20000));
    ASSERT_EQ(Published().plane, 2);
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] { Interpreter::InterpreterInstance->state.SetParamOutside(100, 9); }, 5000));
    eng_SetCtrlStopSoftBegin();
    ASSERT_TRUE(m.WaitCompleted());
    ASSERT_TRUE(M::WaitFor(Idle));
    EXPECT_EQ(Interpreter::InterpreterInstance->state.params[100], 9.0);
    EXPECT_EQ(Interpreter::InterpreterInstance->state.params[101], 0.0);
}

// The program end was read ahead and wrote the files; a stop then ends the
// run before the machine gets there, and the file cannot be written again (a
// folder with a file in it stands where it was). The operator is told which
// file and why it matters, and the program's own error is not overwritten;
// the next end writes the file. Before, the failure was dropped: the file kept
// the home of a G28.1 never run, and no alert or log line said so.
TEST(MotionEngineExecutedState, AStoredFileThatCannotBeWrittenAgainAfterAnEarlyEndIsReported)
{
    for (const char* end : { "stop-soft", "estop" })
    {
        SCOPED_TRACE(end);
        SavedSettings saved;
        M m;
        ASSERT_NO_FATAL_FAILURE(StartWithEmptyTables(m));
        int completions = 0;
        RunText(m, "G28.1", completions);
        ASSERT_EQ(FileLine(m, "Parameters.txt", "_home1_x "), "_home1_x 0.0") << m.Read("Parameters.txt");
        m.Load("G21 G90 G17 G54\nG0 X0 Y0 Z0\nG1 X60 F300\nG18 G28.1\nM2\n");
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
        // The G28.1 read ahead stores X 60, and the end writes it at once.
        ASSERT_TRUE(M::WaitFor([&] { return FileLine(m, "Parameters.txt", "_home1_x ") == "_home1_x 60.0"; }, 20000))
            << "the program end was not read ahead: " << m.Read("Parameters.txt");
        ASSERT_LT(MachineX(), 30.0);
        const juce::File parameters = m.dir.getChildFile("Parameters.txt");
        ASSERT_TRUE(parameters.deleteFile());
        ASSERT_TRUE(parameters.createDirectory());
        ASSERT_TRUE(parameters.getChildFile("kept").replaceWithText("x"));
        EndRun(m, end, completions);
        ASSERT_LT(MachineX(), 50.0) << "the run ended during the cut";
        ASSERT_TRUE(M::WaitFor([&] { return ! m.Alerts().empty(); }, 3000)) << "the failed write was not reported";
        const std::vector<std::string> alerts = m.Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find("Unable to save file '" + parameters.getFullPathName().toStdString() + "'"), std::string::npos)
            << alerts[0];
        EXPECT_NE(alerts[0].find("never ran"), std::string::npos) << alerts[0];
        EXPECT_TRUE(Interpreter::InterpreterInstance->GetErrorText().isEmpty()) << "a stop is no error of the program";
        EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.home1.axis[0], 0.0);

        // Once the file can be written, the next end writes what the machine ran.
        ASSERT_TRUE(parameters.deleteRecursively());
        RunText(m, "G0 X0", completions);
        EXPECT_EQ(FileLine(m, "Parameters.txt", "_home1_x "), "_home1_x 0.0") << m.Read("Parameters.txt");
        EXPECT_EQ(m.Alerts().size(), 1u);
    }
}

} // namespace

namespace
{
// Whether the interpreter has read the program's end (and tried to write
// the stored files), looked at between two turns of the engine.
bool EndRead()
{
    EngineHold hold;
    return hold.ok && Interpreter::InterpreterInstance->state.endSaved;
}
} // namespace

// A FIFO where the parameter file belongs is never written nor waited on, at
// a program's end or after a stop, and is named as what it is. After a stop
// the message says the file holds nothing of the run. Before, the FIFO was
// said to hold values of lines the machine never ran, and the end's own
// failure was shown a second time.
TEST(MotionEngineExecutedState, AParameterFileThatIsAFifoIsSaidToBeOneAndNotWritten)
{
    SavedSettings saved;
    M m;
    ASSERT_NO_FATAL_FAILURE(StartWithEmptyTables(m));
    const juce::File parameters = m.dir.getChildFile("Parameters.txt");
    ASSERT_TRUE(parameters.deleteFile());
    ASSERT_TRUE(MakeFifo(parameters));
    const std::string fifoName
        = "Unable to save file '" + parameters.getFullPathName().toStdString() + "' (a FIFO, not a regular file)";
    int completions = 0;

    // A run's normal end names the FIFO as one.
    RunText(m, "G28.1", completions);
    ASSERT_EQ(m.Alerts().size(), 1u);
    EXPECT_NE(m.Alerts()[0].find(fifoName), std::string::npos) << m.Alerts()[0];

    m.Load("G21 G90 G17 G54\nG0 X0 Y0 Z0\nG1 X60 F300\nG18 G28.1\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor(EndRead, 20000)) << "the program end was not read ahead";
    ASSERT_LT(MachineX(), 30.0);
    EndRun(m, "stop-soft", completions);
    ASSERT_LT(MachineX(), 50.0) << "the run ended during the cut";
    ASSERT_TRUE(M::WaitFor([&] { return m.Alerts().size() >= 2; }, 3000)) << "the stop's message did not come";
    const std::vector<std::string> alerts = m.Alerts();
    ASSERT_TRUE(M::AlertsBeginWith({ alerts.begin() + 1, alerts.end() }, "Unable to save file"));
    EXPECT_NE(alerts[1].find(fifoName + ".\n\nNothing of this run was written there"), std::string::npos) << alerts[1];
    EXPECT_EQ(alerts[1].find("never ran"), std::string::npos) << "the FIFO was said to hold values: " << alerts[1];
    struct stat st {};
    EXPECT_TRUE(::stat(parameters.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO(st.st_mode))
        << "the FIFO was replaced";
    EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.home1.axis[0], 0.0);
}
