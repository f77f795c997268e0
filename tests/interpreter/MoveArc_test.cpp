// The arc handler through whole program lines: its refusals with their exact
// texts, the arc record in turned and scaled frames, and segmentation (warp,
// the setting, a bounded piece count).
#include "ExecTestSupport.h"
#include "interpreter/geometry/ArcSegmenter.h"
#include <cmath>
#include <gtest/gtest.h>

using ExecTest::End;
using ExecTest::TiltedGrid;
using ExecTest::Lines;
using ExecTest::Start;

namespace
{
constexpr double pi = 3.141592653589793;

/// Restores a setting of the program-wide record when the test ends.
template <typename T>
struct SettingScope
{
    T& field;
    T saved;
    SettingScope(T& f, T value) : field((InterpTest::LoadSettingsDefaults(), f)), saved(f) { field = value; }
    ~SettingScope() { field = saved; }
};


double Tilt(const AxisVec& p) { return 0.1 * p.X() + 0.05 * p.Y(); }
}

TEST(MoveArc, RefusalsNameTheirCause)
{
    struct Case { const char* name; std::initializer_list<const char*> lines; const char* message; };
    const Case cases[] = {
        { "IJK and R", { "G2 X1 Y1 I1 R1" }, "Arc with IJK and R at same time is not valid" },
        { "neither", { "G2 X1 Y1" }, "Arc without IJK or R is not valid" },
        { "R without plane words", { "G2 Z1 R5" }, "Arc with R and without words X or Y is not valid in XY plane" },
        { "R without plane words, YZ", { "G19 G2 X1 R5" },
          "Arc with R and without words Y or Z is not valid in YZ plane" },
        { "third centre word", { "G18 G2 X1 Z1 J1" }, "Arc with J word is invalid in ZX plane" },
        { "absolute centre without J", { "G90.1 G2 X1 Y1 I1" }, "Arc without J is not valid in absolute mode" },
        { "R form, same start and end", { "G2 X0 Y0 R5" }, "Arc with same start and end position is not valid" },
        { "R too small", { "G2 X10 Y0 R4" }, "Arc radius is too small to reach end position" },
        { "radii differ", { "G3 X1 Y1.03 I1" }, "Arc radius to end point and arc radius to start point are different" },
        { "zero radius", { "G2 X0.00001 Y0 I0.00005" }, "Arc with zero radius is invalid" },
        { "inverse time without F", { "G93 G2 X10 Y0 R5" }, "Inverse time move without F word is not valid" },
    };
    for (const Case& c : cases)
    {
        auto run = Lines(c.lines);
        EXPECT_EQ(run->rc, 1) << c.name;
        EXPECT_EQ(run->Message(), c.message) << c.name;
        EXPECT_TRUE(run->Of(MotionCmd::MoveArc).empty()) << c.name;
    }
}

TEST(MoveArc, RelativeCentreTakesAMissingWordAsZero)
{
    auto run = Lines({ "G91.1 G2 X2 Y0 I1", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto arcs = run->Of(MotionCmd::MoveArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(arcs[0]->move.center[0], 1.0);
    EXPECT_DOUBLE_EQ(arcs[0]->move.center[1], 0.0);
    EXPECT_NEAR(arcs[0]->move.angle, -pi, 1e-12);
}

TEST(MoveArc, AFirstArcStartsWhereTheMachineStands)
{
    auto run = Lines({ "G92 X10 Y0 Z10", "G2 X0 Y-10 Z5 I-10 J0", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_TRUE(run->Of(MotionCmd::MoveTraverse).empty());
    const auto arcs = run->Of(MotionCmd::MoveArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(Start(*arcs[0]).Equals(AxisVec{}.Clear()));
}

// The planner walks an arc record as centre + radius x (cos, sin) of its
// angles in the record's plane axes: that must pass through the record's
// start and end whatever frame turned or scaled the program.
TEST(MoveArc, RecordAnglesAreThoseOfTheMachinePath)
{
    struct Case { const char* name; const char* frame; double radius; };
    const Case cases[] = {
        { "no frame", "G17", 10 },
        { "rotation G68", "G68 R90", 10 },
        { "rotation about a centre", "G68 X3 Y-2 R-35", 10 },
        { "turned coordinate system", "G10 L2 P1 X4 R30", 10 },
        { "uniform scale", "G51 P2", 20 },
        { "mirrored by a negative scale", "G51 P-1", 10 },
        { "axis offset", "G52 X5 Y-7", 10 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ c.frame, "G0 X10 Y0", "G3 X0 Y10 I-10 J0 F600", "G2 X10 Y0 R10", "M30" });
        ASSERT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        const auto arcs = run->Of(MotionCmd::MoveArc);
        ASSERT_EQ(arcs.size(), 2u) << c.name;
        const double sweeps[2] = { pi / 2, -pi / 2 };
        for (int k = 0; k < 2; ++k)
        {
            const MotionCmd::Data::MovePayload& m = arcs[k]->move;
            EXPECT_NEAR(m.radius, c.radius, 1e-9) << c.name;
            EXPECT_NEAR(m.angle, sweeps[k], 1e-9) << c.name;
            EXPECT_NEAR(m.angleEnd - m.angleStart, m.angle, 1e-9) << c.name;
            EXPECT_NEAR(m.center[0] + m.radius * std::cos(m.angleStart), m.startPosition[0], 1e-9) << c.name;
            EXPECT_NEAR(m.center[1] + m.radius * std::sin(m.angleStart), m.startPosition[1], 1e-9) << c.name;
            EXPECT_NEAR(m.center[0] + m.radius * std::cos(m.angleEnd), m.position[0], 1e-9) << c.name;
            EXPECT_NEAR(m.center[1] + m.radius * std::sin(m.angleEnd), m.position[1], 1e-9) << c.name;
        }
    }
}

TEST(MoveArc, FramesTheArcRecordCannotCarryAreSegmented)
{
    struct Case { const char* name; std::initializer_list<const char*> lines; };
    const Case cases[] = {
        { "unequal scale", { "G51 I2 J1", "G0 X10 Y0", "G3 X0 Y10 I-10 J0 F600", "M30" } },
        { "YZ arc in a turned coordinate system",
          { "G10 L2 P1 R30", "G19 G0 Y10 Z0", "G3 Y0 Z10 J-10 K0 F600", "M30" } },
        { "transformation", { "G10 L3 D0 E-1 F0 I1 J0 K0", "G0 X10 Y0", "G3 X0 Y10 I-10 J0 F600", "M30" } },
    };
    for (const Case& c : cases)
    {
        auto run = Lines(c.lines);
        ASSERT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        EXPECT_TRUE(run->Of(MotionCmd::MoveArc).empty()) << c.name;
        EXPECT_GT(run->Of(MotionCmd::MoveLine).size(), 4u) << c.name;
    }
}

TEST(MoveArc, UnderWarpEverySegmentEndIsCorrected)
{
    auto run = Lines({ "G0 X0 Y0 Z0", "G2 X20 Y0 I10 J0 F600", "G0 X30", "M30" }, TiltedGrid);
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_TRUE(run->Of(MotionCmd::MoveArc).empty());
    const auto pieces = run->Of(MotionCmd::MoveLine);
    ASSERT_GT(pieces.size(), 10u);
    AxisVec previous;
    previous.Clear();
    for (const MotionCmd::Data* r : pieces)
    {
        const AxisVec end = End(*r);
        EXPECT_TRUE(Start(*r).Equals(previous));
        EXPECT_NEAR(std::hypot(end.X() - 10.0, end.Y()), 10.0, 0.1);
        EXPECT_NEAR(end.Z(), Tilt(end), 1e-9);
        previous = end;
    }
    EXPECT_NEAR(previous.X(), 20.0, 1e-12);
    EXPECT_NEAR(previous.Y(), 0.0, 1e-12);
    // The next move starts at the corrected end; the program position stays
    // uncorrected.
    const auto rapids = run->Of(MotionCmd::MoveTraverse);
    ASSERT_EQ(rapids.size(), 2u);
    EXPECT_NEAR(rapids[1]->move.startPosition[2], 2.0, 1e-12);
    EXPECT_NEAR(rapids[1]->move.position[2], 3.0, 1e-12);
    EXPECT_NEAR(run->interp->state.MachinePosition.Z(), 0.0, 1e-12);
}

TEST(MoveArc, AZeroToleranceGivesABoundedNumberOfFinitePieces)
{
    // Outside machine mode the chord tolerance is the display resolution,
    // which the settings allow to be 0.
    SettingScope<double> resolution(SettingsDataInstance.displayResolution, 0.0);
    SettingScope<int> segmented(SettingsDataInstance.arcInterpolation, 1);
    // Exact stop keeps the pieces apart (they would merge within the CAM tolerance).
    auto run = Lines({ "G61", "G0 X10 Y0", "G3 X0 Y10 I-10 J0 F600", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto pieces = run->Of(MotionCmd::MoveLine);
    const double step = std::acos(1.0 - ArcSegmenter::minTolerance / 10.0);
    EXPECT_EQ(pieces.size(), static_cast<size_t>(std::ceil(pi / 2 / step)));
    for (const MotionCmd::Data* r : pieces)
        for (int i = 0; i < 9; ++i) ASSERT_TRUE(std::isfinite(r->move.position[i]));
}

TEST(MoveArc, TooManyTurnsToCutAreRefusedBeforeAnyPiece)
{
    SettingScope<int> segmented(SettingsDataInstance.arcInterpolation, 1);
    auto run = Lines({ "G0 X10 Y0", "G2 X10 Y0 I-10 J0 P100000 F600", "M30" });
    EXPECT_EQ(run->rc, 1);
    EXPECT_EQ(run->Message(), "Arc would be cut into more than 1000000 segments");
    EXPECT_TRUE(run->Of(MotionCmd::MoveLine).empty());
}

// With the warp switched off after a corrected move, the machine stands at the
// corrected height while the program's position is the uncorrected one: an
// arc record would start elsewhere than the last record ended, so the arc is
// cut into segments whose first starts where that record ended.
TEST(MoveArc, AnArcAfterACorrectedEndIsSegmented)
{
    auto run = Lines({ "G61", "G0 X10 Y10", "M56 P0", "G3 X0 Y20 I-10 J0 F600", "M30" }, TiltedGrid);
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_TRUE(run->Of(MotionCmd::MoveArc).empty());
    const auto pieces = run->Of(MotionCmd::MoveLine);
    ASSERT_GT(pieces.size(), 4u);
    EXPECT_NEAR(Start(*pieces.front()).Z(), 1.5, 1e-12);
    EXPECT_NEAR(End(*pieces.back()).X(), 0.0, 1e-12);
    EXPECT_NEAR(End(*pieces.back()).Y(), 20.0, 1e-12);
    EXPECT_NEAR(End(*pieces.back()).Z(), 0.0, 1e-12);
}
