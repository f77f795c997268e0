// Positions and offsets past the coordinate range are refused at the line that
// makes them, however they arise: an expression, an offset, a scale, a tool
// length or a table entry. Nothing of such a line reaches the controller.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::Lines;
using InterpTest::TempDir;

namespace
{
// The tables as the profile's files give them.
std::function<void(Interpreter::InterpCls&)> TablesOf(TempDir& dir, const std::string& tools, const std::string& systems)
{
    const juce::File t = dir.File("ToolTable.txt"), s = dir.File("CoordinateSystem.txt");
    t.replaceWithData(tools.data(), tools.size());
    s.replaceWithData(systems.data(), systems.size());
    return [t, s](Interpreter::InterpCls& i) {
        i.setup.tools.Load(TempDir::Wide(t).c_str());
        i.setup.coordSystems.Load(TempDir::Wide(s).c_str());
    };
}

bool AnyMoveBeyond(const ExecTest::Run& run, double magnitude)
{
    for (const MotionCmd::Data& r : run.records)
    {
        const bool move = r.type == MotionCmd::MoveTraverse || r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveArc;
        for (int i = 0; move && i < 9; ++i)
            if (!(std::fabs(r.move.position[i]) <= magnitude)) return true;
        for (int i = 0; r.type == MotionCmd::SetPosition && i < 9; ++i)
            if (!(std::fabs(r.setPosition.positions[i]) <= magnitude)) return true;
    }
    return false;
}
}

TEST(CoordinateRange, EveryWayToAHugePositionIsRefusedAtItsLine)
{
    // Line 2 of each program makes the value; the error names that line.
    const struct { const char* line; const char* message; const char* tools; const char* systems; } rows[] = {
        // Squared, 1e200 overflows: the travel-limit check once let it pass.
        { "G0 X[10**200]", "Position out of range on axis X", "", "" },
        { "G0 X[10**154]", "Position out of range on axis X", "", "" },
        { "G1 Y[0-10**12] F100", "Position out of range on axis Y", "", "" },
        { "G0 A[10**10]", "Position out of range on axis A", "", "" },
        { "G10 L9 X[10**200]", "Position out of range on axis X", "", "" },
        { "G2 X1 Y0 I[10**200] J0 F100", "Position out of range on axis X", "", "" },
        { "G28.1 X[10**200]", "Position out of range on axis X", "", "" },
        { "G10 L2 P1 X[10**200]", "Offset out of range on axis X", "", "" },
        { "G10 L20 P1 Z[10**200]", "Offset out of range on axis Z", "", "" },
        { "G92 X[0-10**200]", "Offset out of range on axis X", "", "" },
        { "G52 Y[10**200]", "Offset out of range on axis Y", "", "" },
        { "G43.1 Z[10**200]", "Offset out of range on axis Z", "", "" },
        { "G10 L1 P1 Z[10**200]", "Offset out of range on axis Z", "", "" },
        { "G51 X0 Y0 Z0 P[10**200]", "Scale factor is not valid", "", "" },
        { "G51 X[10**200] Y0 Z0 P2", "Position out of range on axis X", "", "" },
        { "G68 X[10**200] Y0 R30", "Position out of range on axis X", "", "" },
        // A tool length from the tool table with G43.
        { "T1 M6 G43 H1", "Offset out of range on axis Z", "T1 D6 Z1e200\n", "" },
    };
    for (const auto& r : rows)
    {
        TempDir dir;
        auto run = Lines({ "G21 G90", r.line, "G0 X1 Y1 Z1", "M30" }, TablesOf(dir, r.tools, r.systems));
        EXPECT_EQ(run->rc, 1) << r.line;
        EXPECT_EQ(run->Message(), r.message) << r.line << ": " << run->Error();
        EXPECT_NE(run->Error().find(r.line), std::string::npos) << r.line << ": " << run->Error();
        EXPECT_FALSE(AnyMoveBeyond(*run, 1e9)) << r.line;
    }
}

TEST(CoordinateRange, AHugeOffsetOrScaleStopsTheFirstMoveThatUsesIt)
{
    // Each move's target is checked once it is in machine coordinates.
    const struct { const char* use; const char* move; const char* systems; } rows[] = {
        { "G54", "G0 X0", "N1 X1e200\n" },
        { "G51 X0 Y0 Z0 P1000000", "G0 X[10**4]", "" },
    };
    for (const auto& r : rows)
    {
        TempDir dir;
        auto run = Lines({ "G21 G90", r.use, r.move, "M30" }, TablesOf(dir, "", r.systems));
        EXPECT_EQ(run->rc, 1) << r.use;
        EXPECT_EQ(run->Message(), "Position out of range on axis X") << r.use;
        EXPECT_NE(run->Error().find(r.move), std::string::npos) << r.use << ": " << run->Error();
        EXPECT_FALSE(AnyMoveBeyond(*run, 1e9)) << r.use;
    }
}

TEST(CoordinateRange, LargeButReachablePositionsStillRun)
{
    auto run = Lines({ "G21 G90", "G0 X[10**8] A[0-10**8]", "G10 L2 P1 X[0-10**8]", "G1 X0 F1000", "M30" });
    EXPECT_EQ(run->rc, -1) << run->Error();
    const auto moves = run->Of(MotionCmd::MoveTraverse);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front()->move.position[0], 1e8);
    EXPECT_EQ(moves.front()->move.position[3], -1e8);
}
