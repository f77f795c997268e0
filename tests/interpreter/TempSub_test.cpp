// Temporary subroutines: M-code script files, texts run between two lines and
// the catch-up of a run that starts at a later line.
#include "ExecTestSupport.h"
#include "LogCapture.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/InterpSettings.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace
{
/// A program with M-code scripts in a folder of their own.
struct ScriptRun
{
    InterpTest::TempDir dir;
    std::unique_ptr<ExecTest::Run> run;

    ScriptRun(std::initializer_list<std::pair<const char*, const char*>> files, std::initializer_list<const char*> lines)
    {
        for (const auto& f : files) dir.File(f.first).replaceWithText(f.second);
        run = ExecTest::Prepare(lines);
        run->interp->setup.AddSearchPaths(InterpTest::TempDir::Wide(dir.File("")).c_str());
    }
    ExecTest::Run& Go()
    {
        run->rc = Interpreter::RunProgram(*run->interp);
        return *run;
    }
};

std::vector<double> EndsX(const ExecTest::Run& run)
{
    std::vector<double> x;
    for (const MotionCmd::Data* r : run.Of(MotionCmd::MoveTraverse)) x.push_back(r->move.position[0]);
    return x;
}
}

// The script runs in place of the code, before the rest of the line; its
// records and the line's carry the line's own number.
TEST(TempSub, AnMCodeScriptRunsInPlaceOfItsCode)
{
    ScriptRun s({ { "M50.gcode", "G0 X[#<_lastm> * 10]\n#40 = #<_lastm_p>\n#41 = exists[#<_lastm_r>]" } },
                { "M49", "G0 X5 M50 P7", "G0 X6", "M30" });
    ExecTest::Run& run = s.Go();
    ASSERT_EQ(run.rc, -1) << run.Error();
    EXPECT_EQ(EndsX(run), (std::vector<double>{ 500, 5, 6 }));
    const auto moves = run.Of(MotionCmd::MoveTraverse);
    EXPECT_EQ(moves[0]->line, 1);
    EXPECT_EQ(moves[1]->line, 1);
    EXPECT_EQ(run.interp->state.params[40], 7);
    EXPECT_EQ(run.interp->state.params[41], 0);
    // The script stood in for M50: the override stays off.
    EXPECT_EQ(run.interp->state.modal.feedOverrideEnabled, 0);
    EXPECT_EQ(run.interp->state.currentLevel, 0);
}

TEST(TempSub, WhenAnMCodeRunsWithoutItsScript)
{
    // Custom scripts switched off (M57 P0).
    ScriptRun off({ { "M48.gcode", "G0 X1" } }, { "M49", "M57 P0", "M48", "M30" });
    ASSERT_EQ(off.Go().rc, -1) << off.run->Error();
    EXPECT_TRUE(off.run->Of(MotionCmd::MoveTraverse).empty());
    EXPECT_EQ(off.run->interp->state.modal.feedOverrideEnabled, 1);

    // Inside its own script, and inside what the script calls, the code does
    // what it does without a script: no endless recursion.
    ScriptRun own({ { "M48.gcode", "M48\nO<helper> call\nG0 X1" }, { "helper.sub", "O<helper> sub\nM49\nM48\nO<helper> endsub" } },
                  { "M49", "M48", "M30" });
    ASSERT_EQ(own.Go().rc, -1) << own.run->Error();
    EXPECT_EQ(EndsX(*own.run), (std::vector<double>{ 1 }));
    EXPECT_EQ(own.run->interp->state.modal.feedOverrideEnabled, 1);

    // A user code without a script is unknown.
    ScriptRun none({}, { "M100 P1", "M30" });
    EXPECT_EQ(none.Go().rc, 1);
    EXPECT_EQ(none.run->Message(), "Unknown M-code 'M100'");
}

// A script for M2 or M30 ends the program when it returns.
TEST(TempSub, TheScriptOfAProgramEndEndsTheProgram)
{
    ScriptRun s({ { "M30.gcode", "G0 X1\n#40 = 1" } }, { "M30", "G0 X99", "M30" });
    ExecTest::Run& run = s.Go();
    EXPECT_EQ(run.rc, -1) << run.Error();
    EXPECT_EQ(EndsX(run), (std::vector<double>{ 1 }));
    EXPECT_EQ(run.interp->state.params[40], 1);
}

// A preview or export interpreter records the M code in its own parameters,
// never in those of the program the machine runs.
TEST(TempSub, ThePrivateInterpreterKeepsItsLastMCodeToItself)
{
    auto global = InterpTest::MakeInterp();
    global->state.globals.Set("_lastm", 0, 0, 3.0);
    Interpreter::InterpCls* saved = Interpreter::InterpreterInstance;
    Interpreter::InterpreterInstance = global.get();
    ScriptRun s({ { "M100.gcode", "#40 = #<_lastm_q>" } }, { "M100 P2 Q3", "M30" });
    ExecTest::Run& run = s.Go();
    Interpreter::InterpreterInstance = saved;
    ASSERT_EQ(run.rc, -1) << run.Error();
    EXPECT_EQ(global->state.globals.GetValue("_lastm"), 3.0);
    EXPECT_TRUE(std::isnan(global->state.globals.GetValue("_lastm_p")));
    EXPECT_EQ(run.interp->state.globals.GetValue("_lastm"), 30.0);    // the program's own M30 came last
    EXPECT_EQ(run.interp->state.params[40], 3.0);
}

TEST(TempSub, ATextRunsBetweenTwoLinesWithoutLosingEither)
{
    auto run = ExecTest::Prepare({ "G0 X1", "G0 X2", "M30" });
    Interpreter::InterpCls& in = *run->interp;
    while (in.PrescanLine() == 0) {}
    in.ResetLevels();
    ASSERT_EQ(in.exec.Cmd_Program_Begin(), 0);
    // Before the first line, as the motion engine inserts the start script.
    ASSERT_NE(in.exec.CreateTempSubFromText("G0 X7\r\nG0 X8"), nullptr);
    while (run->Of(MotionCmd::MoveTraverse).size() < 3) ASSERT_EQ(in.ProcessLine(), 0);
    ASSERT_NE(in.exec.CreateTempSubFromText("G0 X9"), nullptr);
    int rc;
    while ((rc = in.ProcessLine()) == 0) {}
    EXPECT_EQ(rc, -1) << run->Error();
    EXPECT_EQ(EndsX(*run), (std::vector<double>{ 7, 8, 1, 9, 2 }));
}

TEST(TempSub, APushBeyondTheLastCallLevelIsRefused)
{
    auto run = ExecTest::Prepare({ "G0 X1" });
    Interpreter::InterpCls& in = *run->interp;
    in.state.currentLevel = 100;
    EXPECT_EQ(in.exec.Flow().PushTempSub(nullptr), nullptr);
    EXPECT_EQ(run->Message().rfind("O-word 'call' has too many levels 'tmp", 0), 0u) << run->Message();
    EXPECT_EQ(in.state.currentLevel, 100);
}

TEST(TempSub, ClearingACodeTakesItsWordsOffTheLine)
{
    auto interp = InterpTest::MakeInterp();
    ASSERT_EQ(interp->ReadLine("M100 P4 Q5 R6"), 0);
    LineBlock& b = interp->block;
    EXPECT_EQ(interp->exec.Flow().ClearMCodeWords(100), 0);
    EXPECT_FALSE(b.Has(LineBlock::P) || b.Has(LineBlock::Q) || b.Has(LineBlock::R));
    EXPECT_EQ(b.mCodes[9], -1);
    ASSERT_EQ(interp->ReadLine("G1 X1 Y2 F3"), 0);
    EXPECT_EQ(interp->exec.Flow().ClearGCodeFlags(10), 0);
    EXPECT_FALSE(b.Has(LineBlock::X) || b.Has(LineBlock::Y));
    EXPECT_EQ(b.gCodes[1], -1);
    EXPECT_EQ(interp->exec.Flow().ClearGCodeFlags(-1), 0);
    EXPECT_EQ(interp->exec.Flow().ClearGCodeFlags(1000), 1);
    EXPECT_EQ(interp->error.message, std::string("Unexpected"));
}

// ---- the start-line catch-up ------------------------------------------------

namespace
{
// The catch-up reads the machine position through the system parameters, which
// every interpreter has from start-up on.
// `stand`: where the machine stands when the run begins (all 0 when not
// given).
std::unique_ptr<ExecTest::Run> FromLine(const std::vector<const char*>& lines, int firstLine,
                                        const AxisVec& stand = AxisVec().SetAllNaN())
{
    return ExecTest::Lines(lines, [firstLine, stand](Interpreter::InterpCls& i) {
        i.LoadParameters(nullptr);
        i.setup.firstLine = firstLine;
        if (AxisVec::IsFinite(&stand)) i.SetStartPosition(stand);
    });
}

/// The records from the first one of `line` on, as (type, end position).
std::vector<std::pair<int, AxisVec>> From(const ExecTest::Run& run, int line)
{
    std::vector<std::pair<int, AxisVec>> out;
    bool on = false;
    for (const MotionCmd::Data& r : run.records)
    {
        on = on || (r.line >= line && r.type != MotionCmd::Begin);
        if (on && r.type != MotionCmd::End) out.emplace_back(r.type, ExecTest::End(r));
    }
    return out;
}

/// The part run ends with the records the whole run has from `line` on. The
/// catch-up's own records carry the start line's number too, so they may come
/// before them.
void ExpectSameEnd(const ExecTest::Run& part, const ExecTest::Run& whole, int line)
{
    const auto tail = From(whole, line);
    const auto partTail = From(part, line);
    ASSERT_GE(partTail.size(), tail.size());
    const size_t skip = partTail.size() - tail.size();
    for (size_t i = 0; i < tail.size(); ++i)
    {
        EXPECT_EQ(partTail[skip + i].first, tail[i].first) << i;
        EXPECT_TRUE(partTail[skip + i].second.Equals(tail[i].second)) << i;
    }
}
}

// The start line and everything after it runs as it does in a whole run:
// offsets, motion mode and blending computed by the skipped lines included.
TEST(TempSub, ARunFromALineContinuesAsTheWholeRunDoes)
{
    const auto program = { "G21 G90", "G0 X10 Y20 Z-3", "G92 X0 Y0", "M3 S800 M7", "G64 P0.2", "G0 X5", "G1 Z-5 F600",
                           "X7", "G28.1", "M30" };
    auto whole = ExecTest::Lines(program);
    auto part = FromLine(program, 5);
    ASSERT_EQ(part->rc, -1) << part->Error();
    EXPECT_EQ(From(*part, 6).size(), From(*whole, 6).size());
    ExpectSameEnd(*part, *whole, 6);
    EXPECT_TRUE(part->interp->state.modal.workOffset.Equals(whole->interp->state.modal.workOffset));
    EXPECT_TRUE(part->interp->state.modal.home1.Equals(whole->interp->state.modal.home1));
    // The machine is told once that the program begins, and gets the spindle,
    // coolant and blending of the skipped lines before it moves.
    EXPECT_EQ(part->Of(MotionCmd::Begin).size(), 1u);
    ASSERT_GE(part->records.size(), 5u);
    EXPECT_EQ(part->records[0].type, MotionCmd::Begin);
    EXPECT_EQ(part->records[1].type, MotionCmd::Spindle);
    EXPECT_EQ(part->records[1].spindle.direction, 1);
    EXPECT_DOUBLE_EQ(part->records[1].spindle.rpm, 800.0);
    EXPECT_EQ(part->records[2].type, MotionCmd::CoolantMist);
    EXPECT_EQ(part->records[2].coolant.on, 1);
    EXPECT_EQ(part->records[3].type, MotionCmd::MotionMode);
    EXPECT_DOUBLE_EQ(part->records[3].motionMode.tolerance, 0.2);
    EXPECT_EQ(part->records[4].type, MotionCmd::MoveTraverse);
}

// A start line that repeats a canned cycle at new X and Y drills there as in
// the whole run, although the catch-up's own moves end the cycle.
TEST(TempSub, ARunFromALineInsideACannedCycleDrillsThere)
{
    const auto program = { "G21 G90 G17", "G0 X0 Y0 Z5", "G81 X10 Y10 Z-2 R1 F100", "X20", "X30", "X40", "M30" };
    auto whole = ExecTest::Lines(program);
    auto part = FromLine(program, 4);
    ASSERT_EQ(part->rc, -1) << part->Error();
    ExpectSameEnd(*part, *whole, 4);
    EXPECT_EQ(part->Of(MotionCmd::MoveLine).size(), 2u);    // the holes at X30 and X40
}

// The catch-up never crosses or enters the work at rapid: Z rises first to
// the highest of where it is (0 unless a case says otherwise), where the
// start is and the height at which the skipped lines last traversed; the
// other axes move at that height; Z comes down at rapid to that traverse
// height and goes into the work last, at the feed of the program's last
// plunge (the start line's feed when there was none). Before, the approach
// crossed at the lower height and plunged at rapid; then it went down from
// high above at the start line's cutting feed.
//
// Only heights the program chose make its traverse height: where the machine
// stood when the run began is not one. Before, a program that crosses before
// it names a height took the machine's: from Z20 the approach fed down all
// the way from there, and from a Stop in the cut it crossed in the cut.
TEST(TempSub, TheCatchUpCrossesAboveTheWorkAndEntersItAtTheFeed)
{
    struct Move { int type; double x, z, feed; };
    const int rapid = MotionCmd::MoveTraverse, feed = MotionCmd::MoveLine;
    // Where the machine stands when the run begins: X and Z (Y 0).
    struct Stand { double x = 0, z = 0; };
    struct PlungeCase { std::vector<const char*> program; int first; std::vector<Move> approach; Stand stand = {}; };
    const std::vector<const char*> crossFirst = { "G21 G90", "G0 X0 Y0", "G0 Z5", "G1 Z-1 F150", "G1 X40 F600", "G1 Y40",
                                                  "M30" };
    const PlungeCase cases[] = {
        // Stopped inside a cut at Z-1: up to the traverse height Z5, across,
        // down at the cut's feed.
        { { "G21 G90", "G0 Z5", "G0 X10", "G1 Z-1 F300", "G1 X20", "M30" }, 4,
          { { rapid, 0, 5, 0 }, { rapid, 10, 5, 0 }, { feed, 10, -1, 300 } } },
        // The traverse at Z5 goes to where the machine already stands: it
        // still is the height the program crosses at. Down at the plunge's
        // feed, not at the cut's.
        { { "G21 G90 G17", "G0 Z5", "G0 X0 Y0", "G1 Z-1 F300", "G1 X20 F600", "G1 X40", "G0 Z5", "M2" }, 5,
          { { rapid, 0, 5, 0 }, { rapid, 20, 5, 0 }, { feed, 20, -1, 300 } } },
        // Standing above the program's traverse height (machine Z0, the
        // program crosses at machine Z-8): across where it stands, down at
        // rapid to Z-8 only, then in at the plunge's 150, not the start
        // line's 700.
        { { "G21 G90", "G92 Z10", "G0 Z2", "G0 X10", "G1 Z-3 F150", "G1 X90 F700", "M30" }, 5,
          { { rapid, 10, 0, 0 }, { rapid, 10, -8, 0 }, { feed, 10, -13, 150 } } },
        // A later plunge counts, and one that moves X and Z together is no
        // plunge.
        { { "G21 G90", "G0 Z5", "G1 Z2 F100", "G0 X10", "G1 Z-1 F250", "G1 X12 Z-2 F50", "G1 X20 F600", "M30" }, 6,
          { { rapid, 0, 2, 0 }, { rapid, 12, 2, 0 }, { feed, 12, -2, 250 } } },
        // The start line's own feed.
        { { "G21 G90", "G0 Z5", "G0 X10", "G0 Z-1", "G1 X20 F450", "M30" }, 4,
          { { rapid, 0, 5, 0 }, { rapid, 10, 5, 0 }, { feed, 10, -1, 450 } } },
        // No traverse before the start: across at the current height, which is
        // the higher one, then down at the feed in force.
        { { "G21 G90", "G1 X10 Z-3 F200", "G0 X12", "M30" }, 2, { { rapid, 10, 0, 0 }, { feed, 10, -3, 200 } } },
        // A start above: up to it first, across there, nothing left to enter.
        { { "G21 G90", "G1 X10 Z4 F200", "G0 X12", "M30" }, 2, { { rapid, 0, 4, 0 }, { rapid, 10, 4, 0 } } },
        // In inches the start line's feed is converted.
        { { "G20 G90", "G0 Z0.2", "G0 X1", "G0 Z-0.1", "G1 X2 F10", "M30" }, 4,
          { { rapid, 0, 5.08, 0 }, { rapid, 25.4, 5.08, 0 }, { feed, 25.4, -2.54, 254 } } },
        // From Z20, above the program's clearance Z5: across up there, down
        // at rapid to Z5, in at the plunge's 150. The program crosses first,
        // at the machine's height, and then goes down to Z5 at rapid.
        { crossFirst, 5, { { rapid, 40, 20, 0 }, { rapid, 40, 5, 0 }, { feed, 40, -1, 150 } }, { 0, 20 } },
        // The same with the crossing and the descent in one rapid.
        { { "G21 G90", "G0 X0 Y0 Z5", "G1 Z-1 F150", "G1 X40 F600", "G1 Y40", "M30" }, 4,
          { { rapid, 40, 20, 0 }, { rapid, 40, 5, 0 }, { feed, 40, -1, 150 } }, { 0, 20 } },
        // From Z20 onto the plunge itself: down at rapid to its start at Z5.
        { crossFirst, 3, { { rapid, 0, 20, 0 }, { rapid, 0, 5, 0 } }, { 7, 20 } },
        // Stopped in the cut at Z-1: up to Z5 before crossing, not across at
        // Z-1, where the machine stood when this run began.
        { crossFirst, 5, { { rapid, 25, 5, 0 }, { rapid, 40, 5, 0 }, { feed, 40, -1, 150 } }, { 25, -1 } },
        // In inches from Z20 (mm): down at rapid to 0.2 in, in at 6 in/min.
        { { "G20 G90", "G0 X0 Y0", "G0 Z0.2", "G1 Z-0.04 F6", "G1 X1 F20", "G1 Y1", "M30" }, 5,
          { { rapid, 25.4, 20, 0 }, { rapid, 25.4, 5.08, 0 }, { feed, 25.4, -1.016, 152.4 } }, { 0, 20 } },
    };
    for (const PlungeCase& c : cases)
    {
        SCOPED_TRACE(c.program[c.first]);
        AxisVec stand;
        stand.Clear();
        stand.axis[0] = c.stand.x;
        stand.axis[2] = c.stand.z;
        auto run = FromLine(c.program, c.first, stand);
        ASSERT_EQ(run->rc, -1) << run->Error();
        std::vector<const MotionCmd::Data*> moves;
        for (const MotionCmd::Data& r : run->records)
            if (r.type == MotionCmd::MoveTraverse || r.type == MotionCmd::MoveLine) moves.push_back(&r);
        ASSERT_GT(moves.size(), c.approach.size());
        for (size_t i = 0; i < c.approach.size(); ++i)
        {
            const Move& want = c.approach[i];
            const MotionCmd::Data& got = *moves[i];
            EXPECT_EQ(got.type, want.type) << i;
            EXPECT_NEAR(got.move.position[0], want.x, 1e-9) << i;
            EXPECT_NEAR(got.move.position[2], want.z, 1e-9) << i;
            if (want.type == feed)
            {
                EXPECT_NEAR(got.move.speed * 60.0, want.feed, 1e-9) << i;
            }
        }
        // Then the start line itself, as the whole run makes it.
        const MotionCmd::Data& next = *moves[c.approach.size()];
        EXPECT_EQ(next.line, c.first);
        EXPECT_NEAR(next.move.startPosition[2], c.approach.back().z, 1e-9);
        EXPECT_NEAR(next.move.startPosition[0], c.approach.back().x, 1e-9);
    }
}

// An axis whose position is unknown is left out of the catch-up move, which
// therefore still reads as G-code; the start command's script runs first.
TEST(TempSub, TheCatchUpTextHasNoUnknownAxisAndRunsTheStartScript)
{
    struct StartScript final : CommandScripts
    {
        std::string GetCommandScript(int id) const override { return id == 228 ? "G0 X1\nG0 X2" : std::string(); }
    } scripts;
    CommandScriptsInstance = &scripts;
    auto run = ExecTest::Prepare({ "G0 X10", "G0 X12", "M30" });
    Interpreter::InterpCls& in = *run->interp;
    in.LoadParameters(nullptr);
    in.setup.firstLine = 1;
    while (in.PrescanLine() == 0) {}
    in.ResetLevels();
    ASSERT_EQ(in.exec.Cmd_Program_Begin(), 0);
    // Position B unknown, as a machine without that axis reports it.
    in.state.PlannedPosition.axis[4] = in.state.MachinePosition.axis[4] = in.state.WorkPosition.axis[4] = AxisVec::Nan();
    ASSERT_EQ(in.ProcessLine(), 0);
    ASSERT_EQ(in.ProcessLine(), 0);         // the start line: the catch-up begins
    std::string text;
    const void* position = in.state.oword.subs.First();
    while (SubRecord* r = in.state.oword.subs.Next(position))
        if (r->kind == 7)
            for (int i = 0; i < r->Text().GetLineCount(); ++i) text += r->Text().GetLineText(i).toStdString() + "\n";
    int rc;
    while ((rc = in.ProcessLine()) == 0) {}
    CommandScriptsInstance = nullptr;
    EXPECT_EQ(rc, -1) << run->Error();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find(" B"), std::string::npos) << text;
    EXPECT_NE(text.find("G0 X1\nG0 X2\n"), std::string::npos) << text;
    EXPECT_EQ(EndsX(*run), (std::vector<double>{ 1, 2, 10, 12 }));
}

// A run from a line after the program's tool change, with another tool in
// the spindle: the catch-up changes to the program's tool first, through M6
// and its script as the program does, selects the tool the program selected
// next, and starts the spindle only once the tool is in. With the program's
// tool already in the spindle nothing is changed. Before, the start line cut
// with the length offset of tool 3 and tool 0 in the spindle, unasked.
TEST(TempSub, TheCatchUpChangesToTheProgramsToolFirst)
{
    for (const int inSpindle : { 0, 3 })
    {
        SCOPED_TRACE(inSpindle);
        ScriptRun s({ { "M6.gcode", "G53 G0 Z50\nG53 G0 Z0\nM6" } },
                    { "G21 G90", "T3 M6", "T4", "S1000 M3", "G0 X10 Z5", "G1 Z-1 F100", "G1 X20", "M30" });
        Interpreter::InterpCls& in = *s.run->interp;
        in.LoadParameters(nullptr);
        in.setup.firstLine = 6;
        in.state.modal.currentTool = in.state.modal.selectedTool = inSpindle;
        ExecTest::Run& run = s.Go();
        ASSERT_EQ(run.rc, -1) << run.Error();
        EXPECT_EQ(in.state.modal.currentTool, 3);
        EXPECT_EQ(in.state.modal.selectedTool, 4);
        // The records before the start line's cut, in order: the script's
        // rise, the spindle, the approach.
        std::vector<std::string> seen;
        for (const MotionCmd::Data& r : run.records)
        {
            if (r.type == MotionCmd::MoveLine && r.line == 6 && r.move.position[0] == 20) break;
            if (r.type == MotionCmd::Spindle) seen.push_back(r.spindle.direction == 1 ? "M3" : "spindle");
            if (r.type == MotionCmd::MoveTraverse && r.move.position[2] == 50) seen.push_back("change");
        }
        const std::vector<std::string> want = inSpindle == 3 ? std::vector<std::string>{ "M3" }
                                                            : std::vector<std::string>{ "change", "M3" };
        EXPECT_EQ(seen, want);
    }
}

// Tool 2 stopped in its cut (work Z-1), a run started again from tool 3's cut
// "G1 X30 F500": before the change Z rises alone to where the program crossed
// with tool 2 in the spindle (its G0 Z10, in machine terms), whatever tool 3's
// length; then the change script runs with tool 2's length in force; then Z
// goes no lower than the height the program chose for tool 3 (its G0 Z5: the
// crossing to X20 at the height tool 2 left is no choice for tool 3), X and Y
// cross, and Z goes in at the plunge's feed. A tool the program never had in
// the spindle, or whose crossing lies beyond the Z travel, rises with its tip
// to the program's clearance. A rise the Z travel does not allow either way
// refuses the run before anything moves. Before, the
// rise took the program's crossing for tool 3 and applied it to tool 2: with
// a long tool 2 it aimed past the travel (machine Z50), with a short one it
// stayed in the cut through the change.
TEST(TempSub, TheCatchUpLiftsTheToolInTheSpindleBeforeItChangesTools)
{
    const int rapid = MotionCmd::MoveTraverse, feed = MotionCmd::MoveLine;
    struct Move { int type; double x, y, z; };
    // `spindle`: the tool in the spindle (stopped at work Z-1 with it);
    // `top`: the Z travel limit (0: none); `during`: _tooloff_z, _z and
    // _machine_z as the change script reads them.
    struct Case
    {
        const char* name;
        double length2, length3;
        int spindle;
        double spindleLength, top;
        std::vector<Move> moves;
        double during[3];
        const char* refused;
    };
    const Case cases[] = {
        { "tool 2 5 mm, tool 3 8 mm", 5, 8, 2, 5, 0,
          { { rapid, 5, 0, 15 }, { rapid, 100, 100, 15 }, { rapid, 20, 0, 15 }, { rapid, 20, 0, 13 }, { feed, 20, 0, 7 },
            { feed, 30, 0, 7 } },
          { 5, 10, 15 }, nullptr },
        { "tool 2 25 mm, tool 3 10 mm, travel 40", 25, 10, 2, 25, 40,
          { { rapid, 5, 0, 35 }, { rapid, 100, 100, 35 }, { rapid, 20, 0, 35 }, { rapid, 20, 0, 15 }, { feed, 20, 0, 9 },
            { feed, 30, 0, 9 } },
          { 25, 10, 35 }, nullptr },
        { "tool 2 10 mm, tool 3 25 mm, travel 40", 10, 25, 2, 10, 40,
          { { rapid, 5, 0, 20 }, { rapid, 100, 100, 20 }, { rapid, 100, 100, 30 }, { rapid, 20, 0, 30 },
            { feed, 20, 0, 24 }, { feed, 30, 0, 24 } },
          { 10, 10, 20 }, nullptr },
        // Tool 4 never crossed in the program: its tip to work Z5 (tool 3's
        // clearance), machine Z9.
        { "tool 4 4 mm in the spindle", 5, 8, 4, 4, 0,
          { { rapid, 5, 0, 9 }, { rapid, 100, 100, 9 }, { rapid, 100, 100, 13 }, { rapid, 20, 0, 13 },
            { feed, 20, 0, 7 }, { feed, 30, 0, 7 } },
          { 4, 5, 9 }, nullptr },
        // Its own crossing (Z35) beyond the travel: its tip to work Z5.
        { "tool 2 25 mm, travel 34", 25, 10, 2, 25, 34,
          { { rapid, 5, 0, 30 }, { rapid, 100, 100, 30 }, { rapid, 20, 0, 30 }, { rapid, 20, 0, 15 }, { feed, 20, 0, 9 },
            { feed, 30, 0, 9 } },
          { 25, 5, 30 }, nullptr },
        { "tool 2 25 mm, travel 28", 25, 10, 2, 25, 28, {}, {},
          "Can not rise clear of the work before the tool change: tool 2 needs machine Z 30.000, above the Z travel "
          "limit 28.000" },
    };
    const SettingsData saved = SettingsDataInstance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SettingsDataInstance.motionLimitPos[2] = c.top;
        SettingsDataInstance.motionLimitPosAct[2] = c.top > 0 ? 1 : 0;
        InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
        ScriptRun s({ { "M6.gcode", "#40 = #<_tooloff_z>\n#41 = #<_z>\n#42 = #<_machine_z>\nG53 G0 X100 Y100\nM6" } },
                    { "G21 G90 G17", "T2 M6", "G43 H2", "G0 Z10", "G0 X0 Y0", "G1 Z-1 F100", "G1 X10 F500", "G0 Z10",
                      "T3 M6", "G43 H3", "G0 X20 Y0", "G0 Z5", "G1 Z-1 F100", "G1 X30 F500", "G0 Z10", "M2" });
        Interpreter::InterpCls& in = *s.run->interp;
        for (const auto& [tool, length] : { std::pair<int, double>{ 2, c.length2 }, { 3, c.length3 }, { 4, 4.0 } })
        {
            in.setup.tools.GetEntry(tool)->number = tool;
            in.setup.tools.GetEntry(tool)->offset.Z() = length;
        }
        in.LoadParameters(nullptr);
        in.setup.firstLine = 13;
        ModalState& m = in.state.modal;
        m.currentTool = m.selectedTool = c.spindle;
        m.toolOffset.Z() = c.spindleLength;
        m.toolOffsetMode = 430;
        AxisVec stand;
        stand.Clear();
        stand.Set(5, 0, c.spindleLength - 1, 0, 0, 0, 0, 0, 0);
        in.SetStartPosition(stand);
        ExecTest::Run& run = s.Go();
        std::vector<const MotionCmd::Data*> moves;
        for (const MotionCmd::Data& r : run.records)
            if (r.type == MotionCmd::MoveTraverse || r.type == MotionCmd::MoveLine) moves.push_back(&r);
        if (c.refused != nullptr)
        {
            EXPECT_EQ(run.rc, 1);
            EXPECT_EQ(run.Message(), c.refused);
            EXPECT_TRUE(moves.empty()) << "moved before refusing";
            EXPECT_EQ(m.currentTool, c.spindle);
            continue;
        }
        ASSERT_EQ(run.rc, -1) << run.Error();
        ASSERT_GE(moves.size(), c.moves.size());
        for (size_t i = 0; i < c.moves.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(moves[i]->type, c.moves[i].type);
            EXPECT_NEAR(moves[i]->move.position[0], c.moves[i].x, 1e-9);
            EXPECT_NEAR(moves[i]->move.position[1], c.moves[i].y, 1e-9);
            EXPECT_NEAR(moves[i]->move.position[2], c.moves[i].z, 1e-9);
        }
        EXPECT_NEAR(moves[c.moves.size() - 2]->move.speed * 60.0, 100.0, 1e-9);
        EXPECT_EQ(in.state.params[40], c.during[0]);
        EXPECT_EQ(in.state.params[41], c.during[1]);
        EXPECT_EQ(in.state.params[42], c.during[2]);
        EXPECT_EQ(m.currentTool, 3);
        EXPECT_EQ(m.toolOffset.Z(), c.length3);
        EXPECT_EQ(m.toolOffsetMode, 430);
    }
    SettingsDataInstance = saved;
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
}

// A start line that is an O-word or a call cannot be run again; the catch-up
// waits for the next line that runs.
TEST(TempSub, TheCatchUpWaitsForALineThatRuns)
{
    auto run = FromLine({ "G0 X1", "O1 if [1]", "G0 X2", "O1 endif", "O<s> call", "G0 X3", "M30", "O<s> sub",
                          "G0 X4", "O<s> endsub" }, 1);
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(EndsX(*run), (std::vector<double>{ 1, 2, 4, 3 }));
    auto call = FromLine({ "G0 X1", "O<s> call", "G0 X3", "M30", "O<s> sub", "G0 X4", "O<s> endsub" }, 1);
    ASSERT_EQ(call->rc, -1) << call->Error();
    EXPECT_EQ(EndsX(*call), (std::vector<double>{ 1, 4, 3 }));
}

// In single steps the status line shows each line the run stops after. The
// closing line of a script is internal (it names a generated subroutine):
// after an M-code script the stop is after the program's own line, which
// then runs on; a text run between two lines (the start script) shows none.
TEST(TempSub, ASingleStepShowsTheProgramsLinesNotTheScriptsEnd)
{
    const SettingsData saved = SettingsDataInstance;
    LogCapture log({}, "status: ");
    ScriptRun s({ { "M150.gcode", "G0 X1\nG0 X2" } }, { "S100 M150", "G0 X6", "M30" });
    Interpreter::InterpCls& in = *s.run->interp;
    SettingsDataInstance.singleStepEnabled = 1;
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    in.setup.runMode = true;
    while (in.PrescanLine() == 0) {}
    in.ResetLevels();
    ASSERT_EQ(in.exec.Cmd_Program_Begin(), 0);
    ASSERT_NE(in.exec.CreateTempSubFromText("G0 X7\nG0 X8"), nullptr);
    int rc;
    while ((rc = in.ProcessLine()) == 0) {}
    SettingsDataInstance = saved;
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    EXPECT_EQ(rc, -1) << s.run->Error();
    const std::vector<std::string> expected = { "status: G0 X7", "status: G0 X8",     "status: S100 M150", "status: G0 X1",
                                                "status: G0 X2", "status: S100 M150", "status: G0 X6",     "status: " };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(s.run->Of(MotionCmd::Pause).size(), 7u);
    // Each stop carries the line of the move it stands after.
    int moveLine = -2;
    for (const MotionCmd::Data& r : s.run->records)
    {
        if (r.type == MotionCmd::MoveTraverse) moveLine = r.line;
        if (r.type == MotionCmd::Pause)
        {
            EXPECT_EQ(r.line, moveLine);
        }
    }
}
