// The drilling cycles, the circle and the spiral pocket: every refusal comes
// before the first move and names its fault; the cycles' own choices of
// levels and forms (G91, the arc-centre mode) and what they leave behind.
#include "ExecTestSupport.h"
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using ExecTest::Lines;

namespace
{

struct ErrorCase
{
    const char* line;
    const char* message;
};

bool IsMove(const MotionCmd::Data& r)
{
    return r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveArc || r.type == MotionCmd::MoveTraverse;
}

std::unique_ptr<ExecTest::Run> RunLines(std::vector<const char*> lines)
{
    lines.push_back("M30");
    return ExecTest::Lines(lines);
}

std::vector<const MotionCmd::Data*> Moves(const ExecTest::Run& run)
{
    std::vector<const MotionCmd::Data*> out;
    for (const MotionCmd::Data& r : run.records)
        if (IsMove(r)) out.push_back(&r);
    return out;
}
}

TEST(CannedCycle, RefusedCyclesNameTheirFaultBeforeAnyMove)
{
    const ErrorCase cases[] = {
        // drilling
        { "G93 G81 X1 Z-1 R1 F1", "Feed mode G93 in not valid with G81" },
        { "G95 G83 X1 Z-1 R1 Q1", "Feed mode G95 in not valid with G83" },
        { "G18 G81 X1 Z-1 R1", "Cycle is invalid in ZX plane" },
        { "G19 G82 X1 Z-1 R1", "Cycle is invalid in YZ plane" },
        { "G81 X1 R1", "Cycle is invalid without Z word" },
        { "G81 X1 Z-1", "Cycle is invalid without R word" },
        { "G81 X1 Z2 R1", "Cycle is invalid when R is less than Z" },
        { "G91 G81 X1 Z1 R-5", "Cycle is invalid when R is less than Z" },
        { "G83 X1 Z-10 R1", "Cycle is invalid without Q word" },
        { "G73 X1 Z-10 R1 Q0.0001", "Cycle value Q is out of range" },
        { "G81 X1 Z-1 R1 L20000", "Cycle value L is out of range" },
        { "G87 X1 Z-1 R1", "Not implemented in this version" },
        // circle
        { "G12", "Circle with zero value I, J is invalid" },
        { "G12 I5 P0", "Circle with zero value P is invalid" },
        { "G12 I5 P-1", "Spiral pocket with negative value P is invalid" },
        { "G13 I5 P1 Q-1", "Spiral pocket with negative value Q is invalid" },
        { "G12 I5 Q1", "Circle with zero value P is invalid" },
        { "G18 G12 I5", "Circle is invalid in ZX plane" },
        { "G93 G13 I5 F1", "Feed mode G93 in not valid with G13" },
        { "G12 I5 P0.0001", "Cycle value P is out of range" },
        // spiral pocket
        { "G12.1 R0 P1 K1 E1 I1", "Spiral pocket with zero value R is invalid" },
        { "G12.1 R-1 P1 K1 E1 I1", "Spiral pocket with negative value R is invalid" },
        { "G12.1 R5 D-1 P1 K1 E1 I1", "Spiral pocket with negative value D is invalid" },
        { "G12.1 R5 D8 P1 K1 E1", "Spiral pocket value D is invalid" },
        { "G12.1 R5 K1 E1 I1", "Spiral pocket with zero value P is invalid" },
        { "G12.1 R5 P1 K1 E1", "Spiral pocket with zero value I is invalid" },
        { "G12.1 R5 P1 E1 I1", "Spiral pocket with zero value K is invalid" },
        { "G12.1 R5 P1 K1 I1", "Spiral pocket with zero value E is invalid" },
        { "G12.1 R5 P1 K1 I1 E-1", "Spiral pocket with negative value E is invalid" },
        // The step-over 0.4 D = 2.4 is wider than the room to the wall, 2.
        { "G12.1 R5 D6 P1 K1 E100", "Spiral pocket value I is invalid" },
        { "G13.1 R5 I6 P1 K1 E100", "Spiral pocket value I is invalid" },
        { "G12.1 R5 P1 K0.00001 E1 I1", "Cycle value K is out of range" },
        { "G18 G12.1 R5 P1 K1 E1 I1", "Spiral pocket is invalid in ZX plane" },
        { "G95 G13.1 R5 P1 K1 E1 I1", "Feed mode G95 in not valid with G13.1" },
    };
    for (const ErrorCase& c : cases)
    {
        auto run = Lines({ "G0 X0 Y0 Z5", "F600", c.line, "M30" });
        EXPECT_EQ(run->rc, 1) << c.line;
        EXPECT_EQ(run->Message(), c.message) << c.line;
        // Only the first line's rapid went out.
        EXPECT_EQ(Moves(*run).size(), 1u) << c.line;
    }
}

TEST(CannedCycle, IncrementalBottomBelowAnIncrementalRIsAccepted)
{
    // From Z10: R level 10 - 2 = 8, bottom 8 - 1 = 7.
    auto run = Lines({ "G0 X0 Y0 Z10", "F600", "G91 G99 G81 R-2 Z-1", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto moves = Moves(*run);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_DOUBLE_EQ(moves[1]->move.position[2], 8.0);
    EXPECT_DOUBLE_EQ(moves[2]->move.position[2], 7.0);
    EXPECT_EQ(moves[2]->type, MotionCmd::MoveLine);
    EXPECT_DOUBLE_EQ(moves[3]->move.position[2], 8.0);
}

// A later line of axis words repeats the cycle at its own hole. In G91 its
// words are the step from the last hole: a step an earlier line gave is not
// taken again (before, "X4" after "X10 Y5" went 5 up in Y as well). In G90
// the word not given keeps the last hole's place.
TEST(CannedCycle, ALaterLineDrillsWhereItsOwnWordsSay)
{
    struct Case { const char* mode; const char* first; const char* next; double x, y; };
    const Case cases[] = {
        { "G91", "G81 X10 Y5 Z-2 R-1", "X4", 14, 5 },
        { "G91", "G81 X10 Y5 Z-2 R-1", "Y-3", 10, 2 },
        { "G90", "G81 X10 Y5 Z-2 R1", "X4", 4, 5 },
        { "G90", "G81 X10 Y5 Z-2 R1", "Y-3", 10, -3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + c.next);
        auto run = Lines({ "G0 X0 Y0 Z5", "F600", c.mode, c.first, c.next, "M30" });
        ASSERT_EQ(run->rc, -1) << run->Error();
        const MotionCmd::Data* bottom = nullptr;
        for (const MotionCmd::Data* m : Moves(*run))
            if (m->type == MotionCmd::MoveLine && m->line == 4) bottom = m;
        ASSERT_NE(bottom, nullptr) << "the second line drilled nothing";
        EXPECT_DOUBLE_EQ(bottom->move.position[0], c.x);
        EXPECT_DOUBLE_EQ(bottom->move.position[1], c.y);
    }
}

TEST(CannedCycle, CyclesLeaveTheProgramsDistanceModeAsTheyFoundIt)
{
    const char* cycles[] = { "G81 X10 Z-1 R1", "G12 I5", "G13.1 R5 P1 K1 E100 I1", "G5.1 X5 Y0 I2 J2" };
    for (const char* cycle : cycles)
        for (const char* mode : { "G90", "G91" })
        {
            auto run = Lines({ "G0 X0 Y0 Z5", "F600", mode, cycle, "M30" });
            ASSERT_EQ(run->rc, -1) << mode << " " << cycle << ": " << run->Error();
            EXPECT_EQ(run->interp->state.modal.distanceMode, mode[2] == '1' ? 1 : 0) << mode << " " << cycle;
        }
}

TEST(CannedCycle, CircleAndPocketCutTheSamePathInEveryDistanceMode)
{
    struct Pair
    {
        std::vector<const char*> a, b;
    };
    const Pair pairs[] = {
        { { "G12 I5 J-2 P1 Q2" }, { "G91.1 G12 I5 J-2 P1 Q2" } },
        { { "G13 I5 P2 H1" }, { "G91.1 G13 I5 P2 H1" } },
        { { "G12 I5 P2 H1" }, { "G91 G12 I5 P2 H1" } },
        { { "G12.1 X10 Y10 Z0 R5 D2 P2 K1 E120 I1.5 H2" }, { "G91.1 G12.1 X10 Y10 Z0 R5 D2 P2 K1 E120 I1.5 H2" } },
        // In G91 the pocket's X, Y, Z are steps from the start (0, 0, 5).
        { { "G12.1 X10 Y10 Z0 R5 D2 P2 K1 E120 I1.5" }, { "G91 G12.1 X10 Y10 Z-5 R5 D2 P2 K1 E120 I1.5" } },
    };
    for (const Pair& p : pairs)
    {
        std::vector<const char*> a = { "G0 X0 Y0 Z5", "F600" }, b = a;
        a.insert(a.end(), p.a.begin(), p.a.end());
        b.insert(b.end(), p.b.begin(), p.b.end());
        auto runA = RunLines(a), runB = RunLines(b);
        ASSERT_EQ(runA->rc, -1) << p.a.back() << ": " << runA->Error();
        ASSERT_EQ(runB->rc, -1) << p.b.back() << ": " << runB->Error();
        const auto ma = Moves(*runA), mb = Moves(*runB);
        ASSERT_EQ(ma.size(), mb.size()) << p.b.back();
        for (size_t i = 0; i < ma.size(); ++i)
        {
            EXPECT_EQ(ma[i]->type, mb[i]->type) << p.b.back() << " move " << i;
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(ma[i]->move.position[k], mb[i]->move.position[k], 1e-9) << p.b.back() << " move " << i;
                EXPECT_NEAR(ma[i]->move.center[k], mb[i]->move.center[k], 1e-9) << p.b.back() << " move " << i;
            }
        }
    }
}

TEST(CannedCycle, ThePocketPutsTheFeedBack)
{
    auto run = Lines({ "G0 X0 Y0 Z5", "F600", "G12.1 R5 D2 P2 K1 E120 I1.5", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_DOUBLE_EQ(run->interp->state.modal.feedPerMinute, 600.0);
    // Inches: the remembered feed is put back in the program's units.
    auto inch = Lines({ "G20 G0 X0 Y0 Z1", "F20", "G12.1 R1 D0.5 P0.2 K0.1 E5 I0.2", "M30" });
    ASSERT_EQ(inch->rc, -1) << inch->Error();
    EXPECT_NEAR(inch->interp->state.modal.feedPerMinute, 20.0 * 25.4, 1e-9);
}

TEST(CannedCycle, ADepthOfWholeStepsCutsNoExtraPass)
{
    // 0.3 / 0.1 is 2.9999999999999996 in doubles: three passes, not four.
    auto run = Lines({ "G0 X0 Y0 Z0", "F600", "G12.1 R5 D2 P0.3 K0.1 E120 I4", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    int plunges = 0;
    for (const MotionCmd::Data* m : Moves(*run))
        if (m->type == MotionCmd::MoveLine && m->move.delta[2] < 0.0) ++plunges;
    EXPECT_EQ(plunges, 3);
}

// Each peck depth is fed to once, the bottom last, whatever the units: in
// inches 0.1 - 5 x 0.06 is a hair above -0.2, and stepping down by the peck
// once fed to -0.2, backed off to -0.194 and fed to -0.2 again.
TEST(CannedCycle, PeckCyclesReachEachDepthOnceInEveryUnit)
{
    struct Case { const char* units; const char* start; const char* cycle; };
    const Case cases[] = {
        { "G20", "G0 X2 Y2 Z0.5", "G99 %s X2 Y2 Z-0.2 R0.1 Q0.06 F8" },
        { "G21", "G0 X50.8 Y50.8 Z12.7", "G99 %s X50.8 Y50.8 Z-5.08 R2.54 Q1.524 F200" },
    };
    const double depths[] = { 1.016, -0.508, -2.032, -3.556, -5.08 };   // mm, from R 2.54
    for (const Case& c : cases)
        for (const char* code : { "G73", "G83" })
        {
            char cycle[96];
            std::snprintf(cycle, sizeof cycle, c.cycle, code);
            auto run = RunLines({ c.units, c.start, cycle });
            ASSERT_EQ(run->rc, -1) << cycle << ": " << run->Error();
            std::vector<double> feeds, rapids;
            for (const MotionCmd::Data* m : Moves(*run))
                if (m->line == 2) (m->type == MotionCmd::MoveLine ? feeds : rapids).push_back(m->move.position[2]);
            ASSERT_EQ(feeds.size(), std::size(depths)) << c.units << " " << cycle;
            for (size_t k = 0; k < feeds.size(); ++k)
                EXPECT_NEAR(feeds[k], depths[k], 1e-9) << c.units << " " << cycle << " peck " << k;
            // Out of the hole after the bottom: the rapid to R. Before it, the
            // last retract between pecks: G73 backs off a tenth of the peck,
            // G83 goes back to R.
            ASSERT_GE(rapids.size(), 2u);
            EXPECT_NEAR(rapids.back(), 2.54, 1e-9) << c.units << " " << cycle;
            const double retract = std::string(code) == "G73" ? depths[3] + 0.1524 : 2.54;
            EXPECT_NEAR(rapids[rapids.size() - 2], retract, 1e-9) << c.units << " " << cycle;
        }
}

TEST(CannedCycle, BoringCyclesTurnTheSpindleAgainOutOfTheHole)
{
    for (const char* cycle : { "G98 G86 X1 Z-5 R2 L2", "G98 G88 X1 Z-5 R2 L2" })
    {
        auto run = Lines({ "G0 X0 Y0 Z10", "F600", "M3", cycle, "M30" });
        ASSERT_EQ(run->rc, -1) << cycle << ": " << run->Error();
        // Per hole: stopped right at the bottom, turning again once out at
        // the clear level, before the next hole is fed.
        std::vector<std::pair<int, double>> spindleAt;     // direction, Z of the move before
        double z = 0.0;
        for (const MotionCmd::Data& r : run->records)
        {
            if (IsMove(r)) z = r.move.position[2];
            if (r.type == MotionCmd::Spindle && r.line == 3) spindleAt.emplace_back(r.spindle.direction, z);
        }
        const std::vector<std::pair<int, double>> expected = { { 0, -5.0 }, { 1, 10.0 }, { 0, -5.0 }, { 1, 10.0 } };
        EXPECT_EQ(spindleAt, expected) << cycle;
    }
    // A spindle that was not turning is not started by the cycle.
    auto still = Lines({ "G0 X0 Y0 Z10", "F600", "G86 X1 Z-5 R2", "M30" });
    ASSERT_EQ(still->rc, -1) << still->Error();
    for (const MotionCmd::Data* r : still->Of(MotionCmd::Spindle)) EXPECT_EQ(r->spindle.direction, 0);
}

TEST(CannedCycle, DwellsInsideCyclesAreNotProgramDwells)
{
    // G82 without P does not dwell; with P it dwells at the bottom.
    auto none = Lines({ "G0 X0 Y0 Z10", "F600", "G82 X1 Z-5 R1", "M30" });
    ASSERT_EQ(none->rc, -1) << none->Error();
    EXPECT_TRUE(none->Of(MotionCmd::Delay).empty());
    auto dwell = Lines({ "G0 X0 Y0 Z10", "F600", "G82 X1 Z-5 R1 P0.5", "M30" });
    ASSERT_EQ(dwell->rc, -1) << dwell->Error();
    const auto delays = dwell->Of(MotionCmd::Delay);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_DOUBLE_EQ(delays[0]->delay.seconds, 0.5);
    EXPECT_EQ(delays[0]->delay.syncAfter, 0);
}

// G88 leaves the tool at the bottom with the spindle stopped and stops the
// program there for a retract by hand. The rest of its line waits: it goes on
// from wherever the operator left the tool, up to the clear level over the
// hole, the spindle turning again, to the next hole. A following line repeats
// the cycle even after the engine took the machine's position back.
TEST(CannedCycle, ManualRetractStopsTheProgramAtEachHolesBottom)
{
    auto run = ExecTest::Prepare({ "G0 X0 Y0 Z10", "F600", "M3 S1000", "G98 G88 X1 Z-5 R2 L2", "X7", "M30" });
    Interpreter::InterpCls& in = *run->interp;
    while (in.PrescanLine() == 0) {}
    in.ResetLevels();
    ASSERT_EQ(in.exec.Cmd_Program_Begin(), 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(in.ProcessLine(), 0) << run->Error();
    // At the first hole's bottom: spindle off, then the pause, nothing after.
    ASSERT_GE(run->records.size(), 2u);
    const MotionCmd::Data& last = run->records.back();
    EXPECT_EQ(last.type, MotionCmd::Pause);
    EXPECT_EQ(last.line, 3);
    EXPECT_EQ(last.pause.optional, 0);
    const MotionCmd::Data& before = run->records[run->records.size() - 2];
    ASSERT_EQ(before.type, MotionCmd::Spindle);
    EXPECT_EQ(before.spindle.direction, 0);
    EXPECT_DOUBLE_EQ(in.state.MachinePosition.Z(), -5.0);

    // The operator takes the tool up to Z 25 by hand; the engine reads the
    // machine's position back and begins again there.
    auto retracted = [&in](double z) {
        in.state.PlannedPosition.Z() = in.state.MachinePosition.Z() = in.state.WorkPosition.Z() = z;
    };
    retracted(25.0);
    size_t from = run->records.size();
    ASSERT_EQ(in.ProcessLine(), 0) << run->Error();
    std::vector<const MotionCmd::Data*> after;
    for (size_t k = from; k < run->records.size(); ++k) after.push_back(&run->records[k]);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0]->type, MotionCmd::MoveTraverse);
    EXPECT_DOUBLE_EQ(after[0]->move.startPosition[2], 25.0) << "from where the tool was left";
    EXPECT_DOUBLE_EQ(after[0]->move.position[2], 10.0) << "to the clear level";
    EXPECT_DOUBLE_EQ(after[0]->move.position[0], 1.0) << "over the hole";
    EXPECT_EQ(after[1]->type, MotionCmd::Spindle);
    EXPECT_EQ(after[1]->spindle.direction, 1);
    EXPECT_EQ(run->records.back().type, MotionCmd::Pause) << "the second hole stops too";
    for (const MotionCmd::Data* r : after) EXPECT_EQ(r->line, 3);

    // Left at the bottom this time: straight up to the clear level.
    from = run->records.size();
    ASSERT_EQ(in.exec.Cmd_Program_Begin(), 0);    // the engine's resynchronisation
    ASSERT_EQ(in.ProcessLine(), 0) << run->Error();
    ASSERT_EQ(in.ProcessLine(), 0) << run->Error() << ": the next line repeats the cycle";
    bool drilledAt7 = false;
    for (size_t k = from; k < run->records.size(); ++k)
    {
        const MotionCmd::Data& r = run->records[k];
        if (r.type == MotionCmd::MoveLine && r.move.position[0] == 7.0 && r.move.position[2] == -5.0) drilledAt7 = true;
    }
    EXPECT_TRUE(drilledAt7);
    EXPECT_EQ(run->records.back().type, MotionCmd::Pause);
    ASSERT_EQ(in.ProcessLine(), 0) << run->Error();
    EXPECT_EQ(in.ProcessLine(), -1) << run->Error();
}
