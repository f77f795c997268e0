// The probe moves: a refused probe sends nothing, the position stays where it
// was until the engine reads the real one back, and the height map corrects
// only probes that have a real target.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::Lines;

TEST(ProbeMove, InverseTimeWithoutFeedSendsNothing)
{
    auto run = Lines({ "G93 G38.2 Z-10", "M30" });
    EXPECT_EQ(run->rc, 1);
    EXPECT_EQ(run->Message(), std::string("Inverse time move without F word is not valid"));
    EXPECT_TRUE(run->Of(MotionCmd::Probe).empty());
    EXPECT_TRUE(run->Of(MotionCmd::MoveLine).empty());
}

TEST(ProbeMove, PositionsStayUntilTheEngineSynchronises)
{
    auto run = Lines({ "G0 X1 Y2 Z3", "G38.2 Z-10 F100" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const InterpState& st = run->interp->state;
    for (const AxisVec* p : { &st.PlannedPosition, &st.MachinePosition, &st.WorkPosition })
    {
        EXPECT_DOUBLE_EQ(p->X(), 1.0);
        EXPECT_DOUBLE_EQ(p->Y(), 2.0);
        EXPECT_DOUBLE_EQ(p->Z(), 3.0);
    }
    EXPECT_EQ(st.MoveCount, 2);
    EXPECT_EQ(st.modal.motionMode, 382);
    // The rapid before the probe is not held back behind it.
    ASSERT_GE(run->records.size(), 5u);
    EXPECT_EQ(run->records[1].type, MotionCmd::MoveTraverse);
    EXPECT_EQ(run->records[2].type, MotionCmd::Probe);
    EXPECT_EQ(run->records[3].type, MotionCmd::MoveLine);
    EXPECT_EQ(run->records[4].type, MotionCmd::Synchronize);
}

TEST(ProbeMove, TheHeightMapCorrectsProbesWithATarget)
{
    // z = 1 + 0.2 x + 0.4 y
    auto warp = [](Interpreter::InterpCls& interp) {
        const double points[3][3] = { { 0, 0, 1 }, { 10, 0, 3 }, { 0, 10, 5 } };
        for (const auto& p : points)
        {
            AxisVec point;
            point.Clear();
            point.X() = p[0];
            point.Y() = p[1];
            point.Z() = p[2];
            interp.transform.AddWarpPoint(point);
        }
        interp.state.modal.warpEnabled = 1;
    };
    struct Case
    {
        const char* line;
        double x, y, z;
    };
    const Case cases[] = {
        { "G38.2 X5 Y5 Z-10 F100", 5, 5, -10 + 4 },
        { "G31 X5 Z-10 F100", 5, 0, -10 + 2 },
        // G38.1 has no real target: only a direction.
        { "G38.1 X1 Y1 Z-1 F100", 100000, 100000, -100000 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ c.line, "M30" }, warp);
        ASSERT_EQ(run->rc, -1) << c.line << ": " << run->Error();
        const auto moves = run->Of(MotionCmd::MoveLine);
        ASSERT_EQ(moves.size(), 1u) << c.line;
        EXPECT_DOUBLE_EQ(moves[0]->move.position[0], c.x) << c.line;
        EXPECT_DOUBLE_EQ(moves[0]->move.position[1], c.y) << c.line;
        EXPECT_NEAR(moves[0]->move.position[2], c.z, 1e-9) << c.line;
    }
}
