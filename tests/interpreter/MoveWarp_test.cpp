// The height-map correction in the move handlers: which moves get it, where,
// and that only the emitted records carry it.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::End;
using ExecTest::TiltedGrid;
using ExecTest::Lines;

namespace
{
}

TEST(MoveWarp, WhichMovesAreCorrected)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> lines;
        MotionCmd::Type type;
        size_t records;     // of that type
        double z;           // Z of the last one's end
    };
    // On this grid the correction is 1.5 at X10 Y10 and 1.0 at X10 Y0. G61 keeps the ten 1 mm
    // pieces as separate records. The home case yields three rapids from its four lines, the last
    // ending at an uncorrected Z of 0.
    const Case cases[] = {
        { "rapid", { "G0 X10 Y10" }, MotionCmd::MoveTraverse, 1, 1.5 },
        { "feed line in 1 mm pieces", { "G61 G1 X10 F600" }, MotionCmd::MoveLine, 10, 1.0 },
        { "thread", { "G33 X10 Y10 K1" }, MotionCmd::MoveLine, 1, 1.5 },
        { "home: a machine position", { "G0 X10 Y10", "G28.1", "G0 X0 Y0", "G28" }, MotionCmd::MoveTraverse, 3, 0.0 },
        { "warp switched off", { "M56 P0", "G0 X10 Y10" }, MotionCmd::MoveTraverse, 1, 0.0 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines(c.lines, TiltedGrid);
        ASSERT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        const auto records = run->Of(c.type);
        // Fatal on a wrong count, because back() on an empty list would be undefined.
        ASSERT_EQ(records.size(), c.records) << c.name;
        EXPECT_NEAR(End(*records.back()).Z(), c.z, 1e-12) << c.name;
        EXPECT_NEAR(run->interp->state.MachinePosition.Z(), 0.0, 1e-12) << c.name;
    }
}

TEST(MoveWarp, InverseTimeKeepsTheMoveTimeOverItsPieces)
{
    auto run = Lines({ "G61 G93 G1 X4 F5" }, TiltedGrid);
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto pieces = run->Of(MotionCmd::MoveLine);
    ASSERT_EQ(pieces.size(), 4u);
    for (const MotionCmd::Data* r : pieces)
    {
        // With G93, F5 means the whole move takes 1/5 minute. Cut into four 1 mm pieces, each
        // piece has 1/20 minute, so each record carries F times the piece count: 5 x 4 = 20.
        EXPECT_EQ(r->move.speedMode, 1);
        EXPECT_DOUBLE_EQ(r->move.programmedSpeed, 20.0);
    }
}
