// Corners rounded by the analyser, as the machine travels them: the path
// stays within the blending tolerance of the programmed corner, keeps moving
// through it, stays within the limits and still lands on the program's end.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
double Dist2(const double* a, const double* b)
{
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

/// Distance from p to the segment a-b (XYZ only).
double ToSegment(const double* p, const double* a, const double* b)
{
    double ab[3], ap[3];
    double l2 = 0, t = 0;
    for (int k = 0; k < 3; ++k)
    {
        ab[k] = b[k] - a[k];
        ap[k] = p[k] - a[k];
        l2 += ab[k] * ab[k];
        t += ab[k] * ap[k];
    }
    t = l2 > 0 ? std::max(0.0, std::min(1.0, t / l2)) : 0.0;
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = a[k] + t * ab[k];
    return std::sqrt(Dist2(p, q));
}

/// Distance from p to the XY arc about c of radius r from angle a0 sweeping s.
double ToArc(const double* p, const double* c, double r, double a0, double s)
{
    double best = 1e300;
    // Dense sampling is plenty against tolerances of a hundredth and more.
    for (int n = 0; n <= 20000; ++n)
    {
        const double a = a0 + s * n / 20000.0;
        const double q[3] = { c[0] + r * std::cos(a), c[1] + r * std::sin(a), 0.0 };
        best = std::min(best, std::sqrt(Dist2(p, q)));
    }
    return best;
}

struct CornerCase
{
    const char* name;
    double turnDeg;   ///< change of direction at the corner
    double tol;       ///< motionBlendTolerance
    double len;       ///< length of both lines
    bool blended;     ///< the corner is rounded (else the machine stops on it)
};

class BlendCorners : public ::testing::TestWithParam<CornerCase>
{
};

TEST_P(BlendCorners, PathStaysWithinToleranceOfTheCorner)
{
    const CornerCase& c = GetParam();
    Limits(0, 500, 100, 500);
    PlannerSettings& s = Settings();
    for (int g = 0; g < 3; ++g)
    {
        s.motionBlendTolerance[g] = c.tol;
        s.motionBreakAngle[g] = 170.0 * M_PI / 180.0;
    }
    const double th = c.turnDeg * M_PI / 180.0;
    const double a[9] = {}, b[9] = { c.len }, e[9] = { c.len + c.len * std::cos(th), c.len * std::sin(th) };
    PlannerRun run;
    run.ring.program = { Begin(a), Line(a, b, 60), Line(b, e, 60), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());

    double worst = 0, nearCorner = 1e300;
    bool cornerVisited = false;
    for (const SentPoint& p : pts)
    {
        const double d = std::min(ToSegment(p.pos, a, b), ToSegment(p.pos, b, e));
        worst = std::max(worst, d);
        nearCorner = std::min(nearCorner, std::sqrt(Dist2(p.pos, b)));
        cornerVisited = cornerVisited || Dist2(p.pos, b) == 0.0;
    }
    EXPECT_LE(worst, c.tol + 1e-9) << c.name;
    EXPECT_EQ(cornerVisited, !c.blended) << c.name;
    if (c.blended)
    {
        EXPECT_GT(nearCorner, 0.0) << c.name;
        // Rounded means passed without stopping: no cycle near the corner
        // creeps as the last cycles before a rest would.
        double slowest = 1e300;
        for (size_t n = 1; n < pts.size(); ++n)
            if (std::sqrt(Dist2(pts[n].pos, b)) < 0.5 * c.len)
                slowest = std::min(slowest, std::sqrt(Dist2(pts[n].pos, pts[n - 1].pos)));
        EXPECT_GT(slowest, 0.001) << c.name;
    }
    ExpectWithinLimits(a, pts, { 60, 100, 500, std::sqrt(2.0) });
    ExpectLandsOn(pts, { std::vector<double>(e, e + 9) });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, BlendCorners,
    ::testing::Values(CornerCase{ "gentle", 20, 0.05, 10, true }, CornerCase{ "right_angle", 90, 0.05, 10, true },
                      CornerCase{ "sharp_below_break", 150, 0.1, 10, true },
                      CornerCase{ "beyond_break_stops", 175, 0.1, 10, false },
                      CornerCase{ "short_lines_shrink_radius", 90, 1.0, 0.2, true },
                      CornerCase{ "zero_tolerance_stops", 90, 0.0, 10, false }),
    [](const ::testing::TestParamInfo<CornerCase>& i) { return std::string(i.param.name); });

// A line into an arc and the arc into a line: the rounding circles touch both
// sides, so the path has no kink, and it stays within the tolerance.
TEST(BlendAtArcs, LineArcLineCornersStayTangentWithinTolerance)
{
    Limits(0, 500, 100, 500);
    PlannerSettings& s = Settings();
    const double tol = 0.05;
    for (int g = 0; g < 3; ++g)
    {
        s.motionBlendTolerance[g] = tol;
        s.motionBreakAngle[g] = 170.0 * M_PI / 180.0;
    }
    // A diagonal line into (10,0), where a quarter circle about (10,10)
    // leaves along +X (a 45 degree corner); from the arc's end, heading +Y,
    // a line turns off towards +X -Y (another corner).
    const double a2[9] = { 0, -10 }, b[9] = { 10, 0 };
    const double centre[3] = { 10, 10, 0 };
    double arcStart[9] = { 10, 0 }, arcEnd[9];
    const MotionCmd::Data line1 = Line(a2, b, 40);
    const MotionCmd::Data arc = Arc(arcStart, 0, centre, M_PI / 2, 0.0, 40, arcEnd);
    const double e[9] = { arcEnd[0] + 10, arcEnd[1] - 10 };
    const MotionCmd::Data line2 = Line(arcEnd, e, 40);
    PlannerRun run;
    run.ring.program = { Begin(a2), line1, arc, line2, Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_GT(pts.size(), 10u);

    double worst = 0;
    bool cornerVisited = false;
    for (const SentPoint& p : pts)
    {
        const double d = std::min({ ToSegment(p.pos, a2, b), ToArc(p.pos, centre, 10, -M_PI / 2, M_PI / 2),
                                    ToSegment(p.pos, arcEnd, e) });
        worst = std::max(worst, d);
        cornerVisited = cornerVisited || Dist2(p.pos, b) == 0.0 || Dist2(p.pos, arcEnd) == 0.0;
    }
    EXPECT_LE(worst, tol + 1e-6);
    EXPECT_FALSE(cornerVisited);
    // Tangent: no kink means the direction turns by little from one cycle to
    // the next everywhere (a sharp 45 degree corner would show at once).
    double maxTurn = 0;
    for (size_t n = 2; n < pts.size(); ++n)
    {
        double u[2], v[2];
        for (int k = 0; k < 2; ++k)
        {
            u[k] = pts[n - 1].pos[k] - pts[n - 2].pos[k];
            v[k] = pts[n].pos[k] - pts[n - 1].pos[k];
        }
        const double lu = std::hypot(u[0], u[1]), lv = std::hypot(v[0], v[1]);
        if (lu < 1e-4 || lv < 1e-4) continue;
        const double c = std::max(-1.0, std::min(1.0, (u[0] * v[0] + u[1] * v[1]) / (lu * lv)));
        maxTurn = std::max(maxTurn, std::acos(c));
    }
    EXPECT_LT(maxTurn, 0.2);
    ExpectWithinLimits(a2, pts, { 40, 100, 500, std::sqrt(2.0) });
    ExpectLandsOn(pts, { std::vector<double>(e, e + 9) });
}
}
