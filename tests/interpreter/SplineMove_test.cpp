// The spline moves G5, G5.1 and G5.2 .. G5.3: their word checks, the curve
// they cut (continuous, ending at the target), the G5 offset carried from one
// cubic spline to the next within a run and never into the next run, and a
// failed biarc fit reported with a message.
#include "ExecTestSupport.h"
#include "interpreter/exec/moves/SplineBiarcEmitter.h"
#include <cmath>
#include <gtest/gtest.h>

using ExecTest::Lines;

namespace
{

struct ErrorCase
{
    std::vector<const char*> lines;
    const char* message;
};

// The move records of a run, in order.
std::vector<const MotionCmd::Data*> Moves(const ExecTest::Run& run)
{
    std::vector<const MotionCmd::Data*> out;
    for (const MotionCmd::Data& r : run.records)
        if (r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveArc || r.type == MotionCmd::MoveTraverse)
            out.push_back(&r);
    return out;
}

std::unique_ptr<ExecTest::Run> RunLines(const std::vector<const char*>& lines)
{
    return ExecTest::Lines(lines);
}

void ExpectSamePath(const ExecTest::Run& a, const ExecTest::Run& b)
{
    const auto ma = Moves(a), mb = Moves(b);
    ASSERT_EQ(ma.size(), mb.size());
    for (size_t i = 0; i < ma.size(); ++i)
    {
        EXPECT_EQ(ma[i]->type, mb[i]->type) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ma[i]->move.position[k], mb[i]->move.position[k], 1e-9) << i;
    }
}
}

TEST(SplineMove, RefusedLinesNameTheirFault)
{
    const ErrorCase cases[] = {
        { { "G5 X10 Y0 I1 P1 Q1" }, "Spline move without J value is not valid" },
        { { "G5 X10 Y0 J1 P1 Q1" }, "Spline move without I value is not valid" },
        { { "G5 X10 Y0 I1 J1 Q1" }, "Spline move without P value is not valid" },
        { { "G5 X10 Y0 I1 J1 P1" }, "Spline move without Q value is not valid" },
        { { "G18 G5 X1 Z1 K1 R1 P1" }, "Spline move without I value is not valid" },
        { { "G19 G5 Y1 Z1 J1 K1 Q1" }, "Spline move without R value is not valid" },
        { { "G5.1 X10 Y0 I5" }, "Spline move without J value is not valid" },
        { { "G19 G5.1 Y10 Z0 K5" }, "Spline move without J value is not valid" },
        { { "G5.3" }, "Cannot use G5.3 without G5.2 first" },
        { { "G5.2 X1 Y1 P1 L4", "G5.3" }, "Spline move number of control points must be at least equal to the order" },
        { { "G5.2 X1 Y1 P0.05" }, "Spline move with negative or zero weight is not valid" },
        { { "G5.2 X1 Y1" }, "Spline move with negative or zero weight is not valid" },
        { { "G5.2 X1 P1" }, "Spline move without Y value is not valid" },
        { { "G18 G5.2 X1 P1" }, "Spline move without Z value is not valid" },
        { { "G5.2 P1", "G5.2 P1" }, "Spline move without X, Y value is not valid" },
    };
    for (const ErrorCase& c : cases)
    {
        std::vector<const char*> lines = c.lines;
        lines.push_back("M30");
        auto run = RunLines(lines);
        EXPECT_EQ(run->rc, 1) << c.lines.back();
        EXPECT_EQ(run->Message(), c.message) << c.lines.back();
    }
}

TEST(SplineMove, ABlockLineWithoutCoordinatesOnlyOpensTheBlock)
{
    // The first line weights the start point; two more points make order 3.
    auto run = RunLines({ "G0 X0 Y0", "F600", "G5.2 P2", "X5 Y5 P1", "X10 Y0 P1", "G5.3", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto moves = Moves(*run);
    ASSERT_GT(moves.size(), 2u);
    EXPECT_NEAR(moves.back()->move.position[0], 10.0, 1e-9);
    EXPECT_NEAR(moves.back()->move.position[1], 0.0, 1e-9);
    // The block is emptied after it is cut; G5.3 again has nothing to cut.
    EXPECT_TRUE(run->interp->state.spline.IsEmpty());
}

TEST(SplineMove, CurvesAreContinuousAndEndAtTheTarget)
{
    struct Case
    {
        std::vector<const char*> lines;
        double x, y, z;
    };
    const Case cases[] = {
        { { "G0 X1 Y2 Z3", "F600", "G5 X11 Y12 I5 J0 P0 Q-5" }, 11, 12, 3 },
        { { "G0 X1 Y2 Z3", "F600", "G5.1 X11 Y2 I5 J8" }, 11, 2, 3 },
        // YZ plane: the plane's own axes, X untouched.
        { { "G0 X1 Y2 Z3", "F600", "G19 G5.1 Y12 Z3 J5 K8" }, 1, 12, 3 },
        { { "G0 X1 Y2 Z3", "F600", "G18 G5 Z13 X1 K5 I0 R0 P-5" }, 1, 2, 13 },
        // A weighted quarter circle of radius 10 about (0, 0).
        { { "G0 X10 Y0", "F600", "G5.2 X10 Y10 P0.7071067811865476 L3", "X0 Y10 P1", "G5.3" }, 0, 10, 0 },
        // Incremental target; the pieces are still placed absolutely.
        { { "G0 X1 Y2", "F600", "G91 G5.1 X10 Y0 I5 J5" }, 11, 2, 0 },
        // Inches: offsets and target in inches, path in millimetres.
        { { "G20 G0 X0 Y0", "F10", "G5.1 X1 Y0 I0.5 J0.5" }, 25.4, 0, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> lines = c.lines;
        lines.push_back("M30");
        auto run = RunLines(lines);
        ASSERT_EQ(run->rc, -1) << c.lines.back() << ": " << run->Error();
        const auto moves = Moves(*run);
        ASSERT_GT(moves.size(), 2u) << c.lines.back();
        for (size_t i = 1; i < moves.size(); ++i)
            for (int k = 0; k < 9; ++k)
                ASSERT_NEAR(moves[i]->move.startPosition[k], moves[i - 1]->move.position[k], 1e-9)
                    << c.lines.back() << " move " << i;
        EXPECT_NEAR(moves.back()->move.position[0], c.x, 1e-9) << c.lines.back();
        EXPECT_NEAR(moves.back()->move.position[1], c.y, 1e-9) << c.lines.back();
        EXPECT_NEAR(moves.back()->move.position[2], c.z, 1e-9) << c.lines.back();
        // The curve was cut into biarcs, not sent as one move.
        EXPECT_GT(moves.size(), 8u) << c.lines.back();
    }
}

TEST(SplineMove, WeightedBlockFollowsItsCircle)
{
    auto run = RunLines({ "G0 X10 Y0", "F600", "G5.2 X10 Y10 P0.7071067811865476 L3", "X0 Y10 P1", "G5.3", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    for (const MotionCmd::Data* m : Moves(*run))
        EXPECT_NEAR(std::hypot(m->move.position[0], m->move.position[1]), 10.0, 1e-3);
}

TEST(SplineMove, ACubicSplineWithoutFirstOffsetContinuesThePreviousTangent)
{
    // The second offset of the first G5 is (2, -3): the next one starts with (-2, 3).
    auto implicit = RunLines({ "G0 X0 Y0", "F600", "G5 X10 Y0 I1 J1 P2 Q-3", "G5 X20 Y0 P1 Q1", "M30" });
    auto explicitOffset = RunLines({ "G0 X0 Y0", "F600", "G5 X10 Y0 I1 J1 P2 Q-3", "G5 X20 Y0 I-2 J3 P1 Q1", "M30" });
    ASSERT_EQ(implicit->rc, -1) << implicit->Error();
    ExpectSamePath(*implicit, *explicitOffset);
}

TEST(SplineMove, TheCubicOffsetDoesNotCarryIntoTheNextRun)
{
    auto first = RunLines({ "G0 X0 Y0", "F600", "G5 X10 Y0 I1 J1 P2 Q-3", "M30" });
    ASSERT_EQ(first->rc, -1) << first->Error();
    // The same interpreter runs another program, as the motion engine does.
    Interpreter::LineListCls second;
    for (const char* l : { "G0 X0 Y0", "F600", "G5 X20 Y0 P1 Q1", "M30" })
        second.AddLine(static_cast<int>(std::strlen(l)), l);
    second.BuildIndex();
    Interpreter::InterpCls& interp = *first->interp;
    first->records.clear();
    interp.Init(&second, nullptr, &interp);
    interp.SetMotionCallback(first.get(), ExecTest::Collect);
    ASSERT_EQ(Interpreter::RunProgram(interp), -1) << first->Error();

    auto fresh = RunLines({ "G0 X0 Y0", "F600", "G5 X20 Y0 P1 Q1", "M30" });
    ExpectSamePath(*first, *fresh);
}

TEST(SplineMove, AFailedBiarcFitIsReportedWithItsReason)
{
    auto run = ExecTest::Prepare({ "M30" });
    Interpreter::InterpCls& interp = *run->interp;
    Interpreter::SplineBiarcEmitter emitter(interp.exec.Moves(), interp.exec, interp.state.modal, interp, 0,
                                            false);
    // The end lies behind the start while both tangents point forward.
    const int rc = emitter.FitBiarc(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ -1, 0, 0 }, Point3{ 1, 0, 0 }, 1.0);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(run->Message(), Biarc::noBiarcMessage);
    EXPECT_TRUE(run->records.empty());
}
