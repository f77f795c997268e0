// The emission path: line merging, the pending chain, consumer refusals, the
// preview points and the speed of feed lines.
#include "ExecTestSupport.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "interpreter/exec/emit/PendingMoveChain.h"
#include <cmath>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

using ExecTest::Lines;

TEST(MotionEmit, AMergedLineStartsWhereItsRunStarted)
{
    auto run = Lines({ "G0 X0 Y0", "G64 Q0.01", "G1 X1 Y0.001 F600", "G1 X2 Y0", "G1 X3 Y0.002", "M30" });
    const auto lines = run->Of(MotionCmd::MoveLine);
    ASSERT_EQ(lines.size(), 1u);
    const MotionCmd::Data& r = *lines[0];
    EXPECT_EQ(r.line, 4);
    EXPECT_DOUBLE_EQ(r.move.speed, 10.0);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(r.move.startPosition[i], 0.0) << i;
        EXPECT_EQ(r.move.startPosition[i] + r.move.delta[i], r.move.position[i]) << i;
    }
    const double length = std::hypot(3.0, 0.002);
    EXPECT_DOUBLE_EQ(r.move.length[0], length);
    EXPECT_DOUBLE_EQ(r.move.dirStart[0], 3.0 / length);
    EXPECT_DOUBLE_EQ(r.move.dirEnd[1], 0.002 / length);
    EXPECT_DOUBLE_EQ(r.move.ratio[0], 3.0 / length);
}

TEST(MotionEmit, WhichLinesJoinARun)
{
    struct JoinCase { const char* name; std::initializer_list<const char*> lines; size_t records; };
    const JoinCase cases[] = {
        { "collinear", { "G1 X1", "G1 X2", "G1 X3" }, 1 },
        { "exact stop", { "G61", "G1 X1", "G1 X2", "G1 X3" }, 3 },
        { "no merge tolerance", { "G64 Q0", "G1 X1", "G1 X2", "G1 X3" }, 3 },
        { "rotary axis differs", { "G1 X1", "G1 X2 A1" }, 2 },
        { "feed differs", { "G1 X1", "G1 X2 F100" }, 2 },
        { "same point again", { "G1 X1", "G1 X1" }, 2 },
        { "turns back", { "G1 X2", "G1 X1" }, 2 },
        { "beyond tolerance", { "G1 X1 Y0.002", "G1 X2 Y0" }, 2 },
        { "turns, then runs on", { "G1 X1 Y1", "G1 X2 Y0", "G1 X3 Y-1", "G1 X4 Y-2" }, 2 },
    };
    for (const JoinCase& c : cases)
    {
        auto run = ExecTest::Prepare({});
        run->program.Clear();
        // The first move of a program always leaves alone; the cases start after it.
        run->program.AddLine(5, "G0 X0");
        for (const char* l : c.lines) run->program.AddLine(static_cast<int>(std::strlen(l)), l);
        run->program.AddLine(3, "M30");
        run->program.BuildIndex();
        run->rc = Interpreter::RunProgram(*run->interp);
        EXPECT_EQ(run->rc, -1) << c.name;
        EXPECT_EQ(run->Of(MotionCmd::MoveLine).size(), c.records) << c.name;
    }
}

// A straight run keeps one point for the closeness test, so each new line
// costs the same however long the run: a run of 200,000 lines with decimal
// coordinates merges into one line and the test never walks the run.
TEST(MotionEmit, ALongStraightRunIsTestedInConstantTime)
{
    Interpreter::PendingMoveChain chain;
    MotionCmd::Data record;
    AxisVec start, end;
    start.Clear();
    size_t mostWitnesses = 0;
    for (int i = 1; i <= 200000; ++i)
    {
        end.Clear();
        end.X() = i * 0.013;
        end.Y() = i * 0.0071;
        end.Z() = -i * 0.0003;
        if (i > 1)
        {
            ASSERT_TRUE(chain.IsCloseToLine(end.axis, 0.001)) << i;
        }
        Interpreter::MakeLineRecord(record, i, start, end);
        chain.Append(record, false);
        mostWitnesses = std::max(mostWitnesses, chain.WitnessCount());
        start = end;
    }
    EXPECT_LE(mostWitnesses, 2u);
    EXPECT_EQ(chain.Count(), 200000);
    EXPECT_EQ(chain.KeptCount(), 0);       // nothing stored per line
    // A point off the line is still seen at once.
    end.Y() += 0.01;
    EXPECT_FALSE(chain.IsCloseToLine(end.axis, 0.001));
}

// The scratch record clears only what a plain line does not write whole; after
// lines, merged emissions and a copied-in record of any content it must still
// be, byte for byte, a newly cleared record outside the positions and the
// geometry, and every merged line handed out must be byte for byte the record
// made from scratch for the same ends.
TEST(MotionEmit, TheScratchRecordIsAlwaysAClearedRecord)
{
    using Move = MotionCmd::Data::MovePayload;
    const auto expectCleared = [](const MotionCmd::Data& r, int step) {
        const MotionCmd::Data fresh;
        EXPECT_EQ(r.type, fresh.type) << step;
        EXPECT_EQ(r.line, fresh.line) << step;
        EXPECT_EQ(r.slot, fresh.slot) << step;
        EXPECT_EQ(r.expectSignal, fresh.expectSignal) << step;
        // Written whole by each plain line: the positions and the geometry.
        const size_t from = offsetof(Move, startPosition), to = offsetof(Move, entryPoint);
        EXPECT_EQ(std::memcmp(r.payloadBytes, fresh.payloadBytes, from), 0) << step;
        EXPECT_EQ(std::memcmp(r.payloadBytes + to, fresh.payloadBytes + to, sizeof(r.payloadBytes) - to), 0) << step;
        // Among the geometry, the planner's fields no plain line writes.
        EXPECT_EQ(std::memcmp(r.move.angleToNext, fresh.move.angleToNext, sizeof(r.move.angleToNext)), 0) << step;
        EXPECT_EQ(std::memcmp(r.move.plannerWork, fresh.move.plannerWork, sizeof(r.move.plannerWork)), 0) << step;
        EXPECT_EQ(std::memcmp(r.spare, fresh.spare, sizeof(r.spare)), 0) << step;
        EXPECT_EQ(r.head, nullptr) << step;
        EXPECT_EQ(r.count, 0) << step;
    };
    Interpreter::PendingMoveChain chain;
    AxisVec start, end;
    start.Clear();
    for (int step = 0; step < 12; ++step)
    {
        end = start;
        end.X() += 1.0;
        end.Y() += step % 2 == 0 ? 0.5 : -0.5;
        if (step == 5 || step == 6)
        {
            // A line made elsewhere, every planner field set, copied in.
            MotionCmd::Data other;
            Interpreter::MakeLineRecord(other, step, start, end);
            std::memset(other.move.entryPoint, 0x5A, sizeof(other.move.entryPoint));
            std::memset(other.move.velocityEnd, 0x5A, sizeof(other.move.velocityEnd));
            other.move.stopAtEnd = 0;
            other.slot = 7;
            other.spare[0] = 1.0;
            chain.Append(other, false);
        }
        else
        {
            MotionCmd::Data& r = chain.Scratch();
            expectCleared(r, step);
            r.type = MotionCmd::MoveLine;
            r.line = step;
            std::memcpy(r.move.startPosition, start.axis, sizeof(r.move.startPosition));
            std::memcpy(r.move.position, end.axis, sizeof(r.move.position));
            r.move.speed = r.move.programmedSpeed = 10.0;
            // As the emission path queues a plain line: no geometry yet.
            if (step % 3 == 0) Interpreter::ComputeMoveGeometry(r);
            chain.Append(r, false);
        }
        const MotionCmd::Data& merged = chain.MergeIntoNewest(true);
        if (step != 5 && step != 6)
        {
            MotionCmd::Data made;
            Interpreter::MakeLineRecord(made, step, start, end);
            made.move.speed = made.move.programmedSpeed = 10.0;
            EXPECT_EQ(merged.type, made.type) << step;
            EXPECT_EQ(merged.line, made.line) << step;
            EXPECT_EQ(std::memcmp(merged.payloadBytes, made.payloadBytes, sizeof(made.payloadBytes)), 0) << step;
            EXPECT_EQ(std::memcmp(merged.spare, made.spare, sizeof(made.spare)), 0) << step;
        }
        chain.Clear();
        start = end;
    }
    expectCleared(chain.Scratch(), 12);
}

// Appends `lines` short lines from the origin that zigzag by 0.0005 mm, so
// that every end is a witness of the run; returns the last end.
static AxisVec AppendZigzag(Interpreter::PendingMoveChain& chain, int lines, bool keep)
{
    MotionCmd::Data record;
    AxisVec start, end;
    start.Clear();
    end.Clear();
    for (int i = 1; i <= lines; ++i)
    {
        end.Clear();
        end.X() = i;
        end.Y() = (i % 2) * 0.0005;
        Interpreter::MakeLineRecord(record, i, start, end);
        chain.Append(record, keep);
        start = end;
    }
    return end;
}

// A line that turns away starts the chain again in one step (Restart); the
// chain must then be exactly what emptying it and appending the line gives,
// whatever it held before: kept lines, many witnesses, a copied-in record.
TEST(MotionEmit, StartingTheChainAgainIsClearingAndAppending)
{
    struct Before { const char* name; int lines; bool keep; };
    const Before cases[] = { { "empty", 0, false }, { "one line", 1, false }, { "witnesses", 6, false },
                             { "kept lines", 5, true } };
    for (const Before& c : cases)
    {
        Interpreter::PendingMoveChain restarted, cleared;
        const AxisVec from = AppendZigzag(restarted, c.lines, c.keep);
        AppendZigzag(cleared, c.lines, c.keep);
        AxisVec to = from;
        to.X() += 1.0;
        to.Y() += 2.0;
        MotionCmd::Data line;
        Interpreter::MakeLineRecord(line, 99, from, to);
        line.move.speed = line.move.programmedSpeed = 10.0;
        // Restart takes over its scratch record, Append the one from Scratch.
        MotionCmd::Data& scratch = restarted.Scratch();
        scratch = line;
        restarted.Restart(scratch);
        cleared.Clear();
        cleared.Append(line, false);
        EXPECT_EQ(restarted.Count(), cleared.Count()) << c.name;
        EXPECT_EQ(restarted.KeptCount(), 0) << c.name;
        EXPECT_EQ(restarted.WitnessCount(), cleared.WitnessCount()) << c.name;
        EXPECT_EQ(std::memcmp(restarted.ChainStart().axis, cleared.ChainStart().axis, sizeof(from.axis)), 0) << c.name;
        EXPECT_EQ(std::memcmp(restarted.EndOfKept().axis, cleared.EndOfKept().axis, sizeof(from.axis)), 0) << c.name;
        AxisVec next = to;
        next.X() += 1.0;
        next.Y() += 2.0;
        EXPECT_TRUE(restarted.IsCloseToLine(next.axis, 0.001)) << c.name;
        next.Y() += 0.01;
        EXPECT_FALSE(restarted.IsCloseToLine(next.axis, 0.001)) << c.name;
        const MotionCmd::Data& a = restarted.MergeIntoNewest(true);
        const MotionCmd::Data& b = cleared.MergeIntoNewest(true);
        EXPECT_EQ(a.line, b.line) << c.name;
        EXPECT_EQ(std::memcmp(a.payloadBytes, b.payloadBytes, sizeof(a.payloadBytes)), 0) << c.name;
    }
}

TEST(MotionEmit, PointsOffALineAreAllKeptForTheTest)
{
    Interpreter::PendingMoveChain chain;
    AppendZigzag(chain, 4, false);
    EXPECT_EQ(chain.WitnessCount(), 4u);
    AxisVec end;
    end.Clear();
    end.X() = 5;
    EXPECT_TRUE(chain.IsCloseToLine(end.axis, 0.001));
    EXPECT_FALSE(chain.IsCloseToLine(end.axis, 0.0004));
}

// The closeness test decides most points by squares; a point at the
// tolerance itself, and one a rounding step beyond it, are decided as the
// distance itself decides them.
TEST(MotionEmit, APointAtTheToleranceIsCloseAndOneStepBeyondIsNot)
{
    Interpreter::PendingMoveChain chain;
    MotionCmd::Data record;
    AxisVec start, end;
    start.Clear();
    end.Clear();
    end.X() = 1.0;
    end.Y() = 0.5;
    Interpreter::MakeLineRecord(record, 1, start, end);
    chain.Append(record, false);
    end.Clear();
    end.X() = 2.0;
    const struct { double tolerance; bool close; } cases[] = {
        { 0.5, true },
        { std::nextafter(0.5, 0.0), false },
        { std::nextafter(0.5, 1.0), true },
        { 0.4999999, false },
        { 0.5000001, true },
    };
    for (const auto& c : cases) EXPECT_EQ(chain.IsCloseToLine(end.axis, c.tolerance), c.close) << c.tolerance;
}

TEST(MotionEmit, EachPendingLineCanLeaveAsQueued)
{
    auto run = ExecTest::Prepare({});
    Interpreter::LineExecCls& exec = run->interp->exec;
    AxisVec a, b, c;
    a.Clear();
    b.Clear();
    b.X() = 1;
    c.Clear();
    c.X() = 2;
    ASSERT_EQ(exec.Emitter().MotionCmd_MoveLine(3, a, b, 5.0, AxisVec::Nan()), 0);
    ASSERT_EQ(exec.Emitter().MotionCmd_MoveLine(4, b, c, 5.0, AxisVec::Nan()), 0);
    EXPECT_EQ(exec.Emitter().GetPendingMoves().Count(), 2);
    EXPECT_TRUE(run->records.empty());
    ASSERT_EQ(exec.FlushPendingMoves(true), 0);
    ASSERT_EQ(run->records.size(), 2u);
    EXPECT_EQ(run->records[0].line, 3);
    EXPECT_EQ(ExecTest::Start(run->records[1]).X(), 1.0);
    EXPECT_EQ(run->records[1].move.speed, 5.0);
    EXPECT_TRUE(exec.Emitter().GetPendingMoves().IsEmpty());
    EXPECT_TRUE(std::isnan(exec.Emitter().GetPendingMoves().ChainStart().X()));

    // Lines queued once the program's first move is done are not kept one by
    // one: even a separate flush sends them as one line.
    run->records.clear();
    run->interp->state.MoveCount = 1;
    ASSERT_EQ(exec.Emitter().MotionCmd_MoveLine(5, a, b, 5.0, AxisVec::Nan()), 0);
    ASSERT_EQ(exec.Emitter().MotionCmd_MoveLine(6, b, c, 5.0, AxisVec::Nan()), 0);
    EXPECT_EQ(exec.Emitter().GetPendingMoves().KeptCount(), 0);
    ASSERT_EQ(exec.FlushPendingMoves(true), 0);
    ASSERT_EQ(run->records.size(), 1u);
    EXPECT_EQ(run->records[0].line, 6);
    EXPECT_EQ(ExecTest::Start(run->records[0]).X(), 0.0);
    EXPECT_EQ(ExecTest::End(run->records[0]).X(), 2.0);
}

// A record that carries extra records is never held back for merging (the
// chain keeps only what it can rebuild), and the consumer's copy has a list
// of its own.
TEST(MotionEmit, RecordCopiesNeverShareTheirExtraRecords)
{
    auto run = ExecTest::Prepare({});
    Interpreter::LineExecCls& exec = run->interp->exec;
    AxisVec a, b;
    a.Clear();
    b.Clear();
    b.X() = 1;
    MotionCmd::Data record;
    Interpreter::MakeLineRecord(record, 1, a, b);
    record.move.speed = record.move.programmedSpeed = 1.0;
    record.DataExAdd()->line = 77;
    ASSERT_EQ(exec.Emitter().MotionCmd_Process(record), 0);
    EXPECT_TRUE(exec.Emitter().GetPendingMoves().IsEmpty());
    ASSERT_EQ(run->records.size(), 1u);
    ASSERT_EQ(run->records[0].DataExCount(), 1);
    EXPECT_EQ(run->records[0].DataEx(0)->line, 77);
    EXPECT_NE(run->records[0].DataEx(0), record.DataEx(0));
    EXPECT_EQ(record.DataExCount(), 1);
}

TEST(MotionEmit, ARefusedRecordFailsTheRunWithAMessage)
{
    auto run = ExecTest::Prepare({ "G0 X1", "M30" });
    run->refuseCall = 1;    // the record after Begin
    run->rc = Interpreter::RunProgram(*run->interp);
    EXPECT_EQ(run->rc, 2);
    EXPECT_EQ(run->Error(), "Motion record MoveTraverse was refused by its consumer\n\nLine (1):\nG0 X1");
    EXPECT_EQ(run->interp->error.TraceText(), "ExecLine <- Cmd_MoveRapid <- MotionCmd_Process <- EmitRecord");
}

TEST(MotionEmit, NothingIsQueuedOrSentWhileOutputIsOff)
{
    auto run = ExecTest::Prepare({});
    run->interp->state.EmissionEnabled = false;
    AxisVec a, b;
    a.Clear();
    b.Clear();
    b.X() = 1;
    EXPECT_EQ(run->interp->exec.Emitter().MotionCmd_MoveLine(0, a, b, 1.0, AxisVec::Nan()), 0);
    EXPECT_TRUE(run->interp->exec.Emitter().GetPendingMoves().IsEmpty());
    EXPECT_EQ(run->interp->exec.Cmd_StopAndSync(0), 0);
    EXPECT_TRUE(run->records.empty());
}

TEST(MotionEmit, FeedLineSpeedFollowsTheFeedMode)
{
    auto inverse = Lines({ "G93 G1 X10 F2", "M30" });
    const auto lines = inverse->Of(MotionCmd::MoveLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->move.speedMode, 1);
    EXPECT_DOUBLE_EQ(lines[0]->move.programmedSpeed, 2.0);
    EXPECT_DOUBLE_EQ(lines[0]->move.speed, 2.0 * 10.0 / 60.0);

    // Per revolution with the modal spindle speed becomes a fixed speed.
    auto perRev = Lines({ "G95 G1 X10 F0.5", "M30" });
    const MotionCmd::Data& r = *perRev->Of(MotionCmd::MoveLine)[0];
    EXPECT_EQ(r.move.speedMode, 0);
    EXPECT_DOUBLE_EQ(r.move.speed, SettingsDataInstance.speedSpindle * 0.5 / 60.0);

    // A rapid that moves only A, B or C takes the rotary traverse speed.
    const SettingsData saved = SettingsDataInstance;
    SettingsDataInstance.speedTraverseABC = 600;
    auto rotary = Lines({ "G0 A90", "G0 X1 A0", "M30" });
    SettingsDataInstance = saved;
    EXPECT_DOUBLE_EQ(rotary->Of(MotionCmd::MoveTraverse)[0]->move.speed, 10.0);
    EXPECT_DOUBLE_EQ(rotary->Of(MotionCmd::MoveTraverse)[1]->move.speed, saved.speedTraverse / 60.0);
}

namespace
{
struct Point { int line, kind; double x, y; };
bool CollectPoint(void* user, int line, const AxisVec* p, int kind, double)
{
    static_cast<std::vector<Point>*>(user)->push_back({ line, kind, p->X(), p->Y() });
    return true;
}
}

TEST(MotionEmit, APreviewConsumerGetsTheEndOfEachMove)
{
    auto run = ExecTest::Prepare({ "G0 X1", "G1 X2 F100", "G1 X2 Y1", "M30" });
    std::vector<Point> points;
    run->interp->SetMotionCallback(nullptr, nullptr);
    run->interp->SetPreviewCallback(&points, CollectPoint, 0.01);
    ASSERT_EQ(Interpreter::RunProgram(*run->interp), -1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].kind, 2);
    EXPECT_EQ(points[1].kind, 3);
    EXPECT_EQ(points[1].line, 1);
    EXPECT_EQ(points[2].kind, 3);
    EXPECT_EQ(points[2].y, 1.0);
}

TEST(MoveGeometry, AStraightMoveAndItsNeutralArcFields)
{
    MotionCmd::Data r;
    AxisVec start, end;
    start.Set(1, 2, 3, 0, 0, 0, 0, 0, 0);
    end.Set(4, 6, 3, 10, 0, 0, 5, 0, 0);
    Interpreter::MakeLineRecord(r, 7, start, end);
    const MotionCmd::Data::MovePayload& m = r.move;
    EXPECT_EQ(r.type, MotionCmd::MoveLine);
    EXPECT_DOUBLE_EQ(m.length[0], 5.0);
    EXPECT_DOUBLE_EQ(m.length[1], 10.0);
    EXPECT_DOUBLE_EQ(m.length[2], 5.0);
    EXPECT_DOUBLE_EQ(m.dirStart[0], 0.6);
    EXPECT_DOUBLE_EQ(m.dirEnd[1], 0.8);
    EXPECT_DOUBLE_EQ(m.dirStart[3], 1.0);
    EXPECT_DOUBLE_EQ(m.ratio[0], 0.3);
    EXPECT_DOUBLE_EQ(m.ratio[3], 1.0);
    EXPECT_DOUBLE_EQ(m.ratio[6], 0.5);
    EXPECT_DOUBLE_EQ(m.center[1], 2.0);
    EXPECT_DOUBLE_EQ(m.angle, M_PI);
    EXPECT_EQ(m.helixOffset[2], 1.0);

    // A move that goes nowhere has no direction and no shares.
    Interpreter::MakeLineRecord(r, 7, start, start);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.move.ratio[i] + r.move.dirStart[i], 0.0);
}

TEST(MoveGeometry, AnArcTurnsItsDirectionsInItsPlane)
{
    struct ArcCase { int plane; int u, v; };
    for (const ArcCase c : { ArcCase{ 0, 0, 1 }, ArcCase{ -1, 1, 2 }, ArcCase{ -2, 2, 0 } })
    {
        MotionCmd::Data r;
        r.type = MotionCmd::MoveArc;
        MotionCmd::Data::MovePayload& m = r.move;
        m.plane = c.plane;
        m.startPosition[c.u] = 1;
        m.position[c.v] = 1;
        m.angle = M_PI / 2;
        m.radius = 1;
        m.arcLength = M_PI / 2;
        Interpreter::ComputeMoveGeometry(r);
        EXPECT_DOUBLE_EQ(m.length[0], M_PI / 2) << c.plane;
        EXPECT_NEAR(m.dirStart[c.v], 1.0, 1e-15) << c.plane;
        EXPECT_NEAR(m.dirEnd[c.u], -1.0, 1e-15) << c.plane;
        EXPECT_DOUBLE_EQ(m.ratio[c.u], 1.0) << c.plane;
        EXPECT_DOUBLE_EQ(m.ratio[c.v], 1.0) << c.plane;
    }
}
