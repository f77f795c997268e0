// What the displays read of a run on the simulator: the modal state and the
// program line of the record the controller executes, not of the line the
// interpreter has read ahead to; and no executing line once the run is over.
#include <gtest/gtest.h>
#include "EngineTestMachine.h"
#include "controller/ControllerSim.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

int ExecutingSlot() { return ControllerStateInstance->Snapshot().sourceIdx; }

// Paused inside the arc of an inch program: the interpreter has gone on to
// G18 and the G1 at F6 after it, the displays still show G3, G17 and F12.
TEST(MotionEngineDisplays, ThePausedArcShowsItsOwnModalStateAndLine)
{
    SavedSettings saved;
    M m;
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
    m.Load("G20 G17 G90\nG0 X0 Y1\nG1 Z-0.05 F6\nG3 X1 Y2 I1 J0 Z-0.15 F12\nG18\nG1 X2 F6.0\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([] {
        ControllerStateInstance->UpdateNow();
        return MotionEngineInstance->GetExecutingLine(ExecutingSlot()) == 3;
    }, 10000)) << "the arc never ran";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    eng_SetCtrlPauseBegin();
    ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlPause; }, 5000));
    ControllerStateInstance->UpdateNow();
    const int slot = ExecutingSlot();
    EXPECT_EQ(MotionEngineInstance->GetExecutingLine(slot), 3) << "the G3 line";

    ModalState live {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(live));
    EXPECT_EQ(live.plane, 2) << "the interpreter has not read ahead: the test shows nothing";

    ModalState shown {};
    ASSERT_TRUE(MotionEngineInstance->GetExecutingModalState(slot, shown));
    EXPECT_EQ(shown.motionMode, 30);
    EXPECT_EQ(shown.plane, 0);
    EXPECT_EQ(shown.units, 1);
    EXPECT_NEAR(shown.feedPerMinute, 12 * 25.4, 1e-9);

    eng_SetCtrlStopSoftBegin();
    ASSERT_TRUE(m.WaitCompleted());
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    // The controller still names the slot it executed last.
    ControllerStateInstance->UpdateNow();
    EXPECT_EQ(MotionEngineInstance->GetExecutingLine(ExecutingSlot()), -1) << "a line after the run";
    ASSERT_TRUE(MotionEngineInstance->GetExecutingModalState(ExecutingSlot(), shown));
    ASSERT_TRUE(MotionEngineInstance->GetModalState(live));
    EXPECT_EQ(shown.plane, live.plane) << "idle: the interpreter's own state";
}

// A feed line held back for merging leaves only when a later line makes a
// record: it keeps the state it was made under, not the later line's.
TEST(MotionEngineDisplays, AMergedFeedLineKeepsItsOwnState)
{
    SavedSettings saved;
    M m;
    auto sim = std::make_unique<ControllerSim>(*ControllerStateInstance);
    m.OpenController(std::move(sim));
    m.Load("G21 G17 G90\nG1 X30 F600\nG18\nG2 X40 Z0 I5 K0 F300\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([] {
        ControllerStateInstance->UpdateNow();
        return MotionEngineInstance->GetExecutingLine(ExecutingSlot()) == 1;
    }, 5000));
    ModalState shown {};
    ASSERT_TRUE(MotionEngineInstance->GetExecutingModalState(ExecutingSlot(), shown));
    EXPECT_EQ(shown.plane, 0) << "G18 of the next line";
    EXPECT_EQ(shown.motionMode, 10) << "G2 of the line after";
    EXPECT_NEAR(shown.feedPerMinute, 600, 1e-9);
    eng_SetCtrlStopSoftBegin();
    ASSERT_TRUE(m.WaitCompleted());
}

}
