// The work position other threads show while the engine thread changes the
// interpreter's offsets: converted with the engine's copies, which follow each
// change of a run whole (never one offset new and another old) and which are
// current as soon as the machine is seen idle again.
#include <gtest/gtest.h>
#include "EngineTestMachine.h"
#include "controller/ControllerSim.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/WorkReadout.h"
#include <cmath>
#include <set>
#include <thread>
#include <utility>

namespace {

using M = EngineTestMachine;

AxisVec MachineAt(double x, double y)
{
    AxisVec v;
    v.Clear();
    v.axis[0] = x;
    v.axis[1] = y;
    return v;
}

// The offsets X, Y the readout applies at machine (10, 20), to 1 µm.
std::pair<long, long> ShownOffsets()
{
    const AxisVec work = WorkReadout::FromMachine(MachineAt(10.0, 20.0));
    return { std::lround((10.0 - work.axis[0]) * 1000.0), std::lround((20.0 - work.axis[1]) * 1000.0) };
}

AxisVec LiveWork(const AxisVec& machine)
{
    AxisVec work;
    Interpreter::InterpreterInstance->lookup.MachineToWork(machine, work, true);
    return work;
}

bool Idle() { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }

TEST(WorkReadout, ARunsOffsetChangesAreShownWholeAndInTurn)
{
    SavedSettings saved;
    M m;
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
    // At machine X10 Y0: G55 adds (5, 7); G92 X1 Y1 there makes it (9, -1);
    // G92.1 takes the G92 part back.
    m.Load("G21 G90\nG10 L2 P2 X5 Y7\nG0 X10\nG4 P0.3\nG55\nG4 P0.3\nG92 X1 Y1\nG4 P0.3\nG92.1\nG4 P0.3\nM30\n");
    std::atomic<bool> done { false };
    std::vector<std::pair<long, long>> seen;
    std::thread reader([&] {
        while (!done.load())
        {
            const auto shown = ShownOffsets();
            if (seen.empty() || seen.back() != shown) seen.push_back(shown);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    const bool completed = m.WaitCompleted() && M::WaitFor(Idle);
    done = true;
    reader.join();
    ASSERT_TRUE(completed);
    const std::vector<std::pair<long, long>> expected { { 0, 0 }, { 5000, 7000 }, { 9000, -1000 }, { 5000, 7000 } };
    EXPECT_EQ(seen, expected);
}

// On the idle machine: an MDI line's offsets are shown once the engine is
// seen idle, and a transformation changed on another thread (as the
// transformation dialogs change it) within a few turns; both exactly as the
// interpreter's own state converts.
TEST(WorkReadout, IdleChangesAreShownAsTheInterpreterConverts)
{
    SavedSettings saved;
    M m;
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
    const AxisVec machine = MachineAt(10.0, 20.0);
    for (const char* line : { "G10 L2 P2 X5 Y7", "G55", "G92 X1 Y2", "G43 H0", "M55 P1" })
    {
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); })) << line;
        ASSERT_TRUE(MotionEngineInstance->RunCode(line, M::OnCompleted)) << line;
        ASSERT_TRUE(M::WaitFor(Idle)) << line;
        const AxisVec shown = WorkReadout::FromMachine(machine), live = LiveWork(machine);
        EXPECT_EQ(shown.axis[0], live.axis[0]) << "at once after " << line;
        EXPECT_EQ(shown.axis[1], live.axis[1]) << "at once after " << line;
    }
    const double before = WorkReadout::FromMachine(machine).axis[0];
    ASSERT_TRUE(Interpreter::InterpreterInstance->transform.Shift(3.0, 0.0, 0.0));
    EXPECT_TRUE(M::WaitFor([&] { return WorkReadout::FromMachine(machine).axis[0] == LiveWork(machine).axis[0]; }, 2000));
    EXPECT_DOUBLE_EQ(WorkReadout::FromMachine(machine).axis[0], before - 3.0);
    Interpreter::InterpreterInstance->transform.Reset();
}

}
