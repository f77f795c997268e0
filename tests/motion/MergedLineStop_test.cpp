// Collinear feed lines leave the interpreter merged into one move, yet the
// machine still executes them one after the other: the line it is on, and
// what a stop takes back of the lines between them (a parameter, an offset,
// an output), follow where the machine stands on the merged move. On the
// engine thread with the real interpreter and the simulator.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include "EngineTestMachine.h"
#include "controller/ControllerSim.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

bool Idle() { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }

double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

void RunText(M& m, const std::string& text, int& completions)
{
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); })) << text;
    ASSERT_TRUE(MotionEngineInstance->RunCode(text.c_str(), M::OnCompleted)) << text;
    ASSERT_TRUE(m.WaitCompleted(++completions)) << text;
    ASSERT_TRUE(M::WaitFor(Idle)) << text;
}

// The line the list marks: that of the slot the controller reports, where
// the machine stands in it.
int MarkedLine()
{
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    return MotionEngineInstance->GetBuffer().LocateInSlot(s.sourceIdx, s.machinePos).line;
}

ModalState Published()
{
    ModalState m {};
    EXPECT_TRUE(MotionEngineInstance->GetModalState(m));
    return m;
}

// Lines 2, 4 and 6 cut along X from 0 to 20, 40 and 60; lines 3 and 5 stand
// between them.
std::string Program(const std::string& third, const std::string& fifth)
{
    return "G21 G90 G17 G54\nG0 X0 Y0 Z0\nG1 X20 F1200\n" + third + "\nG1 X40\n" + fifth + "\nG1 X60\nM2\n";
}

// Stopped in each of the three parts of the merged move: the executed line
// is the part's, and what the lines between the parts set holds only for the
// lines the machine passed; a restart from the marked line then cuts from
// that part's start (so across where the machine stood) to the program's
// end. Before: during the first part the pipe's `line` named line 6, the
// list marked line 6 after a stop in any part, and a stop in the first part
// left #100 and #<_walk> at the values of line 5, never reached.
TEST(MergedLineStop, TheLineAndTheValuesFollowThePartTheMachineIsOn)
{
    struct Case
    {
        const char* name;
        const char* third;
        const char* fifth;
        bool merges;
    };
    const Case cases[] = {
        { "parameter", "#100 = 5 #<_walk> = 5", "#100 = 6 #<_walk> = 6", true },
        // An offset or an output line sends a record of its own: the moves
        // around it do not merge, and the same holds without a merge.
        { "G10 offset", "G10 L2 P2 Y3", "G10 L2 P2 Y4", false },
        { "G10 tool", "G10 L1 P1 Z3", "G10 L1 P1 Z4", false },
        { "output", "M62 P1 Q1", "M62 P2 Q1", false },
    };
    const double stopAt[] = { 5.0, 25.0, 45.0 };
    const int lineOfPart[] = { 2, 4, 6 };
    for (const Case& k : cases)
        for (int part = 0; part < 3; ++part)
        {
            SCOPED_TRACE(std::string(k.name) + ", stopped in part " + std::to_string(part + 1));
            SavedSettings saved;
            M m;
            m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
            int completions = 0;
            RunText(m, "#100 = 1\n#<_walk> = 1\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X0 Y0 Z0\nG10 L1 P1 Z0\nM62 P1 Q0\nM62 P2 Q0",
                    completions);
            Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
            m.Load(Program(k.third, k.fifth));
            ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
            const double at = stopAt[part];
            ASSERT_TRUE(M::WaitFor([at] { return MachineX() >= at; }, 20000));
            // A merged move is one record, which carries the line of its last
            // part.
            const int slot = ControllerStateInstance->Snapshot().sourceIdx;
            EXPECT_EQ(MotionEngineInstance->GetBuffer().GetLineOfIndex(slot), k.merges ? 6 : lineOfPart[part]);
            // What the pipe's `line` answers while it moves.
            EXPECT_EQ(MotionEngineInstance->GetExecutingLine(ControllerStateInstance->Snapshot()), lineOfPart[part]);
            // The merged move leaves the interpreter only once it has read the
            // line after it: the lines between its parts have all run there.
            if (std::string(k.name) == "parameter") EXPECT_EQ(in.state.params[100], 6.0) << "read ahead";
            eng_SetCtrlStopSoftBegin();
            // The list keeps the last line marked while the controller named
            // a slot.
            int marked = -1;
            ASSERT_TRUE(M::WaitFor([&] {
                const int line = MarkedLine();
                if (line >= 0) marked = line;
                return M::completions.load() > completions;
            }));
            ++completions;
            ASSERT_TRUE(M::WaitFor(Idle));
            ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));
            const double stoppedX = MachineX();
            ASSERT_LT(stoppedX, 20.0 * (part + 1) - 1.0) << "the stop came late";
            EXPECT_EQ(marked, lineOfPart[part]) << "stopped at X " << stoppedX;
            EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();

            // k = how many of lines 3 and 5 the machine passed.
            const int passed = part;
            const std::string name = k.name;
            const ModalState s = Published();
            if (name == "parameter")
            {
                EXPECT_EQ(in.state.params[100], passed == 0 ? 1.0 : passed == 1 ? 5.0 : 6.0);
                EXPECT_EQ(in.state.globals.GetValue("_walk"), passed == 0 ? 1.0 : passed == 1 ? 5.0 : 6.0);
            }
            const double y = passed == 0 ? 0.0 : passed == 1 ? 3.0 : 4.0;
            if (name == "G10 offset") EXPECT_EQ(in.setup.coordSystems.GetEntry(2)->offset.axis[1], y);
            if (name == "G10 tool") EXPECT_EQ(in.setup.tools.GetEntry(1)->offset.axis[2], y);
            if (name == "output") EXPECT_EQ(s.output & 3, passed == 0 ? 0 : passed == 1 ? 1 : 3);

            // The next line goes where the executed lines say.
            RunText(m, "G0 X[#100 * 2] Y0", completions);
            const double expectedX = name == "parameter" ? 2.0 * (passed == 0 ? 1.0 : passed == 1 ? 5.0 : 6.0) : 2.0;
            EXPECT_NEAR(MachineX(), expectedX, 1e-6);
            EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[1], 0.0, 1e-6);
            if (name == "G10 offset")
            {
                RunText(m, "G55 G0 Y0", completions);
                EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[1], y, 1e-6);
                RunText(m, "G54", completions);
            }

            // The restart from the marked line cuts from its part's start, so
            // nothing between it and where the machine stood is left.
            RunText(m, "G0 X[" + std::to_string(stoppedX) + "] Y0", completions);
            double lowest = MachineX();
            ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, lineOfPart[part], 0, 1, {}));
            ASSERT_TRUE(M::WaitFor([&] {
                lowest = std::min(lowest, MachineX());
                return completions + 1 <= M::completions.load();
            }, 30000));
            ++completions;
            ASSERT_TRUE(M::WaitFor(Idle));
            EXPECT_NEAR(lowest, 20.0 * part, 0.05) << "the restart began where its line begins";
            EXPECT_NEAR(MachineX(), 60.0, 1e-6);
            EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
            if (name == "parameter") EXPECT_EQ(in.state.params[100], 6.0);
        }
}

} // namespace
