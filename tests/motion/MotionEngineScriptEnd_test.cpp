// A code text (a machine script such as the homing script, an MDI line) that
// ends before its end, on the engine thread with the real interpreter and the
// recording controller: the modes it set are not left in force, and a homing
// move that finds no switch ends at its bound with a message that names it.
#include <gtest/gtest.h>
#include <cmath>
#include "EngineTestMachine.h"
#include "controller/ControllerSim.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;

// What the homing script does to the modal state before its search: absolute
// mode off here, so that a mode left behind shows, a feed, and the homing
// move itself (G38.1). At 6000 mm/min the search covers 100 mm a second of
// the controller's clock (1000 cycles).
const char* homingText = "G91 G94 F6000\nG38.1 X-10\nG90 G53 G0 X0\n";

// Runs `text` to its end as the `n`th completion; the modal state the
// displays then read.
ModalState AfterText(M& m, const char* text, int n)
{
    ModalState modal {};
    EXPECT_TRUE(MotionEngineInstance->RunCode(text, M::OnCompleted)) << text;
    EXPECT_TRUE(m.WaitCompleted(n)) << text;
    EXPECT_TRUE(MotionEngineInstance->GetModalState(modal));
    return modal;
}

// Before: a stopped homing left G91, F6000 and G38.1 in force, and the next
// line of bare axis words ran as another homing move.
TEST(MotionEngineScriptEnd, AStoppedOrFailedScriptLeavesTheModesItBeganWith)
{
    struct Case { const char* end; int64_t at; const char* alert; };
    const Case cases[] = {
        { "stop-soft", 500, nullptr },
        { "stop-hard", 500, nullptr },
        { "estop", 500, nullptr },
        // Not stopped: the search ends at its bound, where no switch can be.
        { "bound", -1, "Home switch X- not found" },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.end);
        M m;
        RecordingController* rec = m.OpenRecorder();
        // The modes before the script: a feed move's, in absolute mode.
        const ModalState before = AfterText(m, "G21 G90 G1 X0 F300", 1);
        ASSERT_EQ(before.motionMode, 10);
        ASSERT_EQ(before.distanceMode, 0);
        ASSERT_EQ(before.feedPerMinute, 300.0);

        const std::string end = k.end;
        const int64_t start = rec->GetCycle();
        m.SetHook([end, at = k.at, start](int64_t c) {
            if (at < 0 || c != start + at) return;
            if (end == "stop-soft") eng_SetCtrlStopSoftBegin();
            else if (end == "stop-hard") eng_SetCtrlStopHardBegin();
            else ControllerStateInstance->EmergencyStop(true);
        });
        ASSERT_TRUE(MotionEngineInstance->RunCode(homingText, M::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(2));
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));

        ModalState after {};
        EXPECT_TRUE(MotionEngineInstance->GetModalState(after));
        EXPECT_EQ(after.motionMode, 10) << "the homing move's mode stays with the script";
        EXPECT_EQ(after.distanceMode, 0);
        EXPECT_EQ(after.feedMode, 0);
        EXPECT_EQ(after.feedPerMinute, 300.0);

        const std::vector<std::string> alerts = m.Alerts();
        ASSERT_TRUE(M::AlertsBeginWith(alerts, k.alert));
        if (k.alert != nullptr)
        {
            // The default soft limits of X are -20 and 200, the switches 2 mm
            // beyond them: the search ends 224 mm from where it began.
            const double x = ControllerStateInstance->Snapshot().machinePos[0];
            EXPECT_NEAR(x, -224.0, 1e-6);
        }
        if (end == "estop") ControllerStateInstance->EmergencyStop(false);
        ASSERT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));

        // The next line of bare axis words moves as the state before the
        // script says: a feed move to X5 in absolute mode, not a search.
        const double from = ControllerStateInstance->Snapshot().machinePos[0];
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
        ASSERT_TRUE(MotionEngineInstance->RunCode("X5", M::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(3));
        EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 5.0, 1e-6) << "from " << from;
        EXPECT_EQ(m.Alerts().size(), alerts.size());
    }
}

// A script that ends normally keeps what it set: the restore is for an
// early end only.
TEST(MotionEngineScriptEnd, AScriptThatEndsNormallyKeepsItsModes)
{
    M m;
    m.OpenRecorder();
    const ModalState after = AfterText(m, "G21 G91 G1 X1 F450", 1);
    EXPECT_EQ(after.distanceMode, 1);
    EXPECT_EQ(after.feedPerMinute, 450.0);
    EXPECT_EQ(after.motionMode, 10);
    EXPECT_EQ(AfterText(m, "G90", 2).distanceMode, 0);
}

// A command's script (RunCode's givesBackMotion) leaves the motion mode and
// the feed it found, where an MDI line keeps its own: after a G0 of the
// script, the next line of bare axis words moves at the feed again. The same
// for a script run at a program pause: the program's own bare X after it is
// still a feed move.
TEST(MotionEngineScriptEnd, ACommandsScriptGivesBackTheMotionModeAndTheFeed)
{
    // A script that goes absolute for its own moves (the Measure scripts end
    // without restoring the mode) leaves the incremental mode it found.
    struct Case { bool givesBack; int motion; double feed; int distance; };
    const Case cases[] = { { true, 10, 300.0, 1 }, { false, 0, 900.0, 0 } };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.givesBack);
        M m;
        m.OpenRecorder();
        AfterText(m, "G21 G91 G1 X0 F300", 1);
        ASSERT_TRUE(MotionEngineInstance->RunCode("G90 G0 X5 F900", M::OnCompleted, k.givesBack));
        ASSERT_TRUE(m.WaitCompleted(2));
        ModalState after {};
        ASSERT_TRUE(MotionEngineInstance->GetModalState(after));
        EXPECT_EQ(after.motionMode, k.motion);
        EXPECT_EQ(after.feedPerMinute, k.feed);
        EXPECT_EQ(after.distanceMode, k.distance);
        EXPECT_EQ(after.distanceModeABC, k.distance);
    }

    M m;
    m.OpenRecorder();
    m.Load("G21 G90\nG1 X1 F600\nM0\nX2\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    auto atPause = [] {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause
            && eng_GetCtrl() == MotionCmd::CtrlPause && MotionEngineInstance->CanRunCode();
    };
    ASSERT_TRUE(M::WaitFor(atPause));
    ASSERT_TRUE(MotionEngineInstance->RunCode("G0 Y3 F900", nullptr, true));
    ASSERT_TRUE(M::WaitFor(atPause)) << "the program pauses again after the script";
    ASSERT_TRUE(M::WaitFor([] { return eng_SetCtrlPauseEnd(); }));
    ASSERT_TRUE(m.WaitCompleted());
    ModalState after {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(after));
    EXPECT_EQ(after.motionMode, 10) << "the program's X2 ran at rapid";
    EXPECT_EQ(after.feedPerMinute, 600.0);
}

} // namespace
