// Execution of lines: the fixed order of a line's command groups, the word
// checks, and the exact error of each refused line.
#include "ExecTestSupport.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using ExecTest::Lines;

namespace
{
struct ErrorCase
{
    const char* line;
    const char* message;
};
}

TEST(LineExec, RefusedLinesNameTheirFault)
{
    const ErrorCase cases[] = {
        { "G80 X10", "'X' word without command that uses it" },
        { "G1 @10 ^45 X5", "Polar coordinates and X word not allowed" },
        { "G18 G1 @10 Z5", "Polar coordinates and Z word not allowed" },
        { "G59 P301", "Coordinate system number is not valid" },
        { "G54.1 P295", "Coordinate system number is not valid" },
        { "G10 L11 P1", "Settings number is not valid" },
        { "G10 L1 X1", "Command 'G10 L1' without required 'P' word" },
        { "G10 L2 P301 X1", "Coordinate system number is not valid" },
        { "G10 L10 P301 Z0", "Tool number is not valid" },
        { "M63 P1", "Command 'M63' without required 'Q' word" },
        { "M64 H1 L0 Q5", "'Q' word without command that uses it" },
        { "M66 H1 Q2 E3 R4", "Command 'M66' without required 'D' word" },
        { "M63 P1 R5 Q1", "'Q' word without command that uses it" },
        { "M63 P1 R5 E1", "'E' word without command that uses it" },
        { "M64 H1 L0 P1", "'P' word without command that uses it" },
        { "M64 H1 L0 E2", "'E' word without command that uses it" },
        { "M66 H1 Q1 R2", "'R' word without command that uses it" },
        { "M66 H1 Q1 E2 D1", "'D' word without command that uses it" },
        { "M68 H1 P1 E2 Q3", "'E' word without command that uses it" },
        { "G10 L2 X1", "Command 'G10 L2' without required 'P' word" },
        { "G10 L10 Z0", "Command 'G10 L10' without required 'P' word" },
        { "G10 L20 X0", "Command 'G10 L20' without required 'P' word" },
        { "G10 L20 P0 X0", "Coordinate system number is not valid" },
        { "G10 L1 P301", "Tool number is not valid" },
        { "G59 P0", "Coordinate system number is not valid" },
        { "M101", "Unknown M-code 'M101'" },
        { "G93 G1 X10", "Inverse time move without F word is not valid" },
        { "F0", "Feed rate must be positive" },
        { "G74 X1", "Unexpected" },
        { "G74", "Not implemented in this version" },
        { "G76", "Not implemented in this version" },
        { "G51 I2 P2", "Words 'IJK' and 'P' can not be used at same time" },
        { "G51 P0", "Scale factor is not valid" },
        { "M72", "Modal state can not be restored" },
        { "G10 L3 D1 E0", "Transformation is not valid" },
        { "G10 L3 D0 E0 F0 I0 J0 K0", "Transformation is not valid" },
        { "G1 @5", "Polar angle is required if at origin" },
        { "G91 G16 G1 X5", "Polar angle is required if at origin" },
        { "G91 G16 G1 Y30", "Polar distance is required if at origin" },
    };
    for (const ErrorCase& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        EXPECT_EQ(run->rc, 1) << c.line;
        EXPECT_EQ(run->Error(), std::string(c.message) + "\n\nLine (1):\n" + c.line) << c.line;
        // The run still tells its consumer that it is over.
        ASSERT_FALSE(run->records.empty()) << c.line;
        EXPECT_EQ(run->records.back().type, MotionCmd::End) << c.line;
    }
}

TEST(LineExec, AnErrorNamesItsLineAndTheCallersThatPassedItOn)
{
    auto run = Lines({ "G0 X1", "G1 Y2", "G1 @5 ^90 X1", "M30" });
    EXPECT_EQ(run->Error(), "Polar coordinates and X word not allowed\n\nLine (3):\nG1 @5 ^90 X1");
    auto arc = Lines({ "G2 X10 Y0 R4" });
    EXPECT_EQ(arc->interp->error.TraceText(), "ExecLine <- Cmd_MoveArc");
    auto feed = Lines({ "G93", "G1 X1 F0" });
    EXPECT_EQ(feed->interp->error.TraceText(), "ExecLine <- Cmd_FeedSpeed");
}

// The order of the command groups decides, not the order of the words.
TEST(LineExec, GroupsRunInTheirFixedOrder)
{
    auto units = Lines({ "G0 X1 G20", "M30" });      // units before motion
    ASSERT_EQ(units->Of(MotionCmd::MoveTraverse).size(), 1u);
    EXPECT_DOUBLE_EQ(ExecTest::End(*units->Of(MotionCmd::MoveTraverse)[0]).X(), 25.4);

    auto feed = Lines({ "G1 X10 F120", "M30" });   // feed before the move it belongs to
    ASSERT_EQ(feed->Of(MotionCmd::MoveLine).size(), 1u);
    EXPECT_DOUBLE_EQ(feed->Of(MotionCmd::MoveLine)[0]->move.speed, 2.0);

    // G10 does not take F as a feed rate: on any form but L3 (which reads it
    // as a coefficient) it is a word no command uses, refused before the
    // table is written, not dropped.
    auto g10 = Lines({ "F100 G10 L1 P1 R2", "M30" });
    EXPECT_EQ(g10->Message(), "'F' word without command that uses it");
    EXPECT_DOUBLE_EQ(g10->interp->state.modal.feedPerMinute, SettingsDataInstance.speedFeed);
    EXPECT_DOUBLE_EQ(g10->interp->setup.tools.GetEntry(1)->D, 0.0);
    auto g10NoFeed = Lines({ "G10 L1 P1 R2", "M30" });
    EXPECT_DOUBLE_EQ(g10NoFeed->interp->setup.tools.GetEntry(1)->D, 4.0);

    // The coordinate system is selected before the line's motion.
    auto system = Lines({ "G10 L2 P2 X100", "G0 X1 G55", "M30" });
    EXPECT_DOUBLE_EQ(ExecTest::End(*system->Of(MotionCmd::MoveTraverse)[0]).X(), 101.0);

    // The speed before the spindle starts, the tool selected before it is changed.
    auto spindle = Lines({ "M3 S1000", "M30" });
    ASSERT_EQ(spindle->Of(MotionCmd::Spindle).size(), 1u);
    EXPECT_DOUBLE_EQ(spindle->Of(MotionCmd::Spindle)[0]->spindle.rpm, 1000.0);
    auto tool = Lines({ "M6 T2", "M30" });
    EXPECT_EQ(tool->interp->state.modal.currentTool, 2);

    // The feed mode before the feed: F is the inverse time of this move.
    auto inverse = Lines({ "G1 X10 F600", "G1 X20 F2 G93", "M30" });
    const auto lines = inverse->Of(MotionCmd::MoveLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()->move.speedMode, 1);
    EXPECT_DOUBLE_EQ(lines.back()->move.programmedSpeed, 2.0);
}

TEST(LineExec, BareAxisWordsMoveInTheModalMotion)
{
    auto rapid = Lines({ "G0 X1", "X2", "M30" });
    EXPECT_EQ(rapid->Of(MotionCmd::MoveTraverse).size(), 2u);
    auto start = Lines({ "X2", "M30" });                   // no motion yet: a feed move
    EXPECT_EQ(start->Of(MotionCmd::MoveLine).size(), 1u);
    EXPECT_EQ(start->interp->state.modal.motionMode, 10);
    auto cancelled = Lines({ "G0 X1", "G80", "X2", "M30" }); // after G80: a feed move
    EXPECT_EQ(cancelled->Of(MotionCmd::MoveLine).size(), 1u);
}

TEST(LineExec, CoordinateSystemNumbersFromTheirCodes)
{
    struct SystemCase { const char* line; int number; } cases[] = {
        { "G54", 1 }, { "G58", 5 }, { "G59", 6 }, { "G59 P12", 12 }, { "G59.1", 7 }, { "G59.3", 9 },
        { "G54.1 P1", 7 }, { "G54.1 P294", 300 },
    };
    for (const SystemCase& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        EXPECT_EQ(run->rc, -1) << c.line;
        EXPECT_EQ(run->interp->state.modal.coordSystem, c.number) << c.line;
    }
}

TEST(LineExec, EnableSwitchesFollowTheirPWord)
{
    struct EnableCase { const char* line; int feed, spindle; } cases[] = {
        { "M49", 0, 0 }, { "M48", 1, 1 }, { "M50 P0", 0, 1 }, { "M50 P0.5", 1, 1 }, { "M51 P0", 1, 0 },
    };
    for (const EnableCase& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        EXPECT_EQ(run->interp->state.modal.feedOverrideEnabled, c.feed) << c.line;
        EXPECT_EQ(run->interp->state.modal.spindleOverrideEnabled, c.spindle) << c.line;
    }
}

// The lines after the run's last line only change the state; the program end
// reached then restores the machine's modal state and ends the run.
TEST(LineExec, LinesAfterTheLastLineMakeNoRecords)
{
    auto run = Lines({ "G0 X1", "G0 X2", "G0 X3", "M30" }, [](Interpreter::InterpCls& i) { i.setup.lastLine = 1; });
    ASSERT_EQ(run->Of(MotionCmd::MoveTraverse).size(), 2u);
    EXPECT_DOUBLE_EQ(run->interp->state.MachinePosition.X(), 3.0);
    EXPECT_EQ(run->rc, -1);
    EXPECT_EQ(run->Message(), "");
}

// The End record goes out whatever the run's first and last line: without it
// the consumer waits for the program for ever.
TEST(LineExec, ARunLimitedToSomeLinesStillEnds)
{
    struct Case { const char* what; int first, last; size_t moves; };
    const Case cases[] = {
        { "stops after its last line", 0, 1, 2 },
        { "from a line to a line", 1, 2, 2 },
        { "starts after the program's end", 9, 0, 0 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ "G0 X1", "G0 X2", "G0 X3", "G0 X4" }, [&](Interpreter::InterpCls& i) {
            i.setup.firstLine = c.first;
            i.setup.lastLine = c.last;
        });
        EXPECT_EQ(run->Of(MotionCmd::End).size(), 1u) << c.what;
        EXPECT_EQ(run->records.back().type, MotionCmd::End) << c.what;
        EXPECT_LE(run->Of(MotionCmd::MoveTraverse).size(), c.moves + 1) << c.what;
    }
}

TEST(LineExec, SingleStepPausesAfterALineThatRanACommand)
{
    const SettingsData saved = SettingsDataInstance;
    // Set after the fixture has loaded its settings, right before the run.
    auto run = Lines({ "(only a comment)", "G0 X1", "M30" }, [](Interpreter::InterpCls& i) {
        SettingsDataInstance.singleStepEnabled = 1;
        InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
        i.setup.runMode = true;
    });
    SettingsDataInstance = saved;
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    const auto pauses = run->Of(MotionCmd::Pause);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0]->pause.optional, 0);
    EXPECT_EQ(run->records[2].type, MotionCmd::Pause);     // right after the line's move
    // At the line it stands after, not the next: the line list and the
    // status line show the same line.
    EXPECT_EQ(pauses[0]->line, 1);
}

TEST(LineExec, UnknownCommandCodesAreRefusedAndCounted)
{
    auto run = ExecTest::Prepare({});
    Interpreter::InterpCls& interp = *run->interp;
    const int before = interp.block.commandsExecuted;
    EXPECT_EQ(interp.exec.ExecCmd(InterpCommand::Make(74, 0)), 1);
    EXPECT_EQ(run->Message(), "Unexpected");
    EXPECT_EQ(interp.block.commandsExecuted, before + 1);
    EXPECT_EQ(interp.exec.ExecCmd(InterpCommand::Make(CmdNone, 0)), 0);
}

// The moves of plain lines run without building a command; they must still
// end a running cycle and count as the line's command, as ExecCmd does.
TEST(LineExec, AStraightMoveEndsTheCycleAndIsCounted)
{
    for (const char* move : { "G0 X5", "G1 X5 F100", "G0 G53 X5" })
    {
        auto run = Lines({ "G81 X1 Y1 Z-2 R1", move });
        const CannedCycleState& cycle = run->interp->state.cycle;
        EXPECT_EQ(cycle.code, 800) << move;
        for (double v : cycle.values) EXPECT_TRUE(std::isnan(v)) << move;
        EXPECT_EQ(run->interp->block.commandsExecuted, 1 + (std::strchr(move, 'F') != nullptr)) << move;
        EXPECT_EQ(run->interp->state.MachinePosition.X(), 5.0) << move;
    }
}

TEST(LineExec, CycleValuesStayUntilAnotherMoveEndsTheCycle)
{
    auto run = Lines({ "G81 X1 Y1 Z-2 R1" });
    const CannedCycleState& cycle = run->interp->state.cycle;
    EXPECT_EQ(cycle.code, 810);
    // State order X Y Z I J K P Q R D E H L; L is 1 when the line has none.
    EXPECT_EQ(cycle.values[2], -2.0);
    EXPECT_EQ(cycle.values[8], 1.0);
    EXPECT_EQ(cycle.values[12], 1.0);
    EXPECT_TRUE(std::isnan(cycle.values[7]));

    Interpreter::InterpCls& interp = *run->interp;
    InterpCommand move = InterpCommand::Make(CmdMotionMode, 0);
    move.i[0] = 800;
    EXPECT_EQ(interp.exec.ExecCmd(move), 0);
    EXPECT_EQ(cycle.code, 800);
    EXPECT_TRUE(std::isnan(cycle.values[2]));
}
