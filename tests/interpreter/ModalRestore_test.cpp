// M70..M73 and the modal restore behind them: which groups come back, which
// records the restore sends, and that a failed restore leaves nothing half done.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::Lines;

TEST(ModalRestore, M72BringsBackWhatM70Stored)
{
    auto run = Lines({ "G64 P0.5", "M70", "G91 G20 G18 G61 G16 G98 M50 P0", "M72", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const ModalState& m = run->interp->state.modal;
    EXPECT_EQ(m.units, 0);
    EXPECT_EQ(m.distanceMode, 0);
    EXPECT_EQ(m.plane, 0);
    EXPECT_EQ(m.polarMode, 0);
    EXPECT_EQ(m.cycleReturnMode, 0);
    EXPECT_EQ(m.feedOverrideEnabled, 1);
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_DOUBLE_EQ(m.blendTolerance, 0.5);
    // G64, G61, then the blending of M70's state again, in millimetres.
    const auto modes = run->Of(MotionCmd::MotionMode);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[2]->line, 3);
    EXPECT_EQ(modes[2]->motionMode.blend, 1);
    EXPECT_DOUBLE_EQ(modes[2]->motionMode.tolerance, 0.5);
}

// The spindle and coolant come back with the records that switch them; the
// feed mode, which did not change, sends nothing.
TEST(ModalRestore, SpindleAndCoolantComeBackWithTheirRecords)
{
    auto run = Lines({ "M70", "G91 G20 M3 S500", "M8", "M72", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const ModalState& m = run->interp->state.modal;
    EXPECT_EQ(m.units, 0);
    EXPECT_EQ(m.distanceMode, 0);
    EXPECT_EQ(m.spindle, 0);
    EXPECT_EQ(m.flood, 0);
    const auto spindle = run->Of(MotionCmd::Spindle);
    ASSERT_EQ(spindle.size(), 2u);
    EXPECT_EQ(spindle[1]->line, 3);
    EXPECT_EQ(spindle[1]->spindle.direction, 0);
    const auto flood = run->Of(MotionCmd::CoolantFlood);
    ASSERT_EQ(flood.size(), 2u);
    EXPECT_EQ(flood[1]->coolant.on, 0);
    EXPECT_TRUE(run->Of(MotionCmd::MotionMode).empty());
}

// Only groups that differ run their command: a changed feed rate alone comes
// back without a command, an unchanged blend mode sends no record.
TEST(ModalRestore, GroupsThatDoNotDifferSendNothing)
{
    auto feed = Lines({ "M70", "F500", "M72", "M30" });
    ASSERT_EQ(feed->rc, -1) << feed->Error();
    EXPECT_DOUBLE_EQ(feed->interp->state.modal.feedPerMinute, SettingsDataInstance.speedFeed);
    EXPECT_EQ(feed->records.size(), 2u);        // Begin and End

    // A feed mode whose feed was never programmed comes back without failing.
    auto mode = Lines({ "G93", "M70", "G94", "M72", "M30" });
    ASSERT_EQ(mode->rc, -1) << mode->Error();
    EXPECT_EQ(mode->interp->state.modal.feedMode, 1);
}

TEST(ModalRestore, M73RestoresWhenItsSubroutineReturns)
{
    auto run = Lines({ "O1 sub", "M73", "G91 G20", "O1 if [#1]", "O1 return", "O1 endif", "G61", "O1 endsub",
                       "O1 call [0]", "#40 = #<_distancemode>", "O1 call [1]", "#41 = #<_distancemode>",
                       "M73", "G91", "M30" }, [](Interpreter::InterpCls& i) { i.LoadParameters(nullptr); });
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(run->interp->state.params[40], 90);      // G90 after each return
    EXPECT_EQ(run->interp->state.params[41], 90);
    // In the main program nothing restores it: level 0 is never left.
    EXPECT_EQ(run->interp->state.modal.distanceMode, 1);
    // The first call's G61 and its undoing at the return.
    const auto modes = run->Of(MotionCmd::MotionMode);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0]->motionMode.blend, 0);
    EXPECT_EQ(modes[1]->motionMode.blend, 1);
}

// When a command of the restore fails (here the consumer refuses the blending
// record), the line fails and the modal state is the one before the restore.
TEST(ModalRestore, AFailedRestoreFailsTheLineAndLeavesTheStateWhole)
{
    auto run = ExecTest::Prepare({ "M70", "G91 G20 G61", "M72", "M30" });
    run->refuseCall = 2;                        // Begin, G61's record, then the restore's
    run->rc = Interpreter::RunProgram(*run->interp);
    EXPECT_EQ(run->rc, 2);
    EXPECT_EQ(run->interp->error.TraceText(),
              "ExecLine <- RestoreModalState <- Cmd_BlendMode <- MotionCmd_Process <- EmitRecord");
    const ModalState& m = run->interp->state.modal;
    EXPECT_EQ(m.units, 1);
    EXPECT_EQ(m.distanceMode, 1);
    EXPECT_EQ(m.blendMode, 1);
    EXPECT_EQ(run->interp->state.levels[0].lineCounter, 2);

    // The same through the automatic restore of a returning subroutine: the
    // return fails and the level is not left.
    auto sub = ExecTest::Prepare({ "O1 call", "M30", "O1 sub", "M73", "G20 G61", "O1 endsub" });
    sub->refuseCall = 2;
    sub->rc = Interpreter::RunProgram(*sub->interp);
    EXPECT_EQ(sub->rc, 2);
    EXPECT_EQ(sub->interp->state.currentLevel, 1);
    EXPECT_EQ(sub->interp->state.modal.units, 1);
}
