// The operator's hand on a running program: a pause resumes on the very path
// it left, overrides stay within the axis limits, and arcs that reverse an
// axis get their backlash compensation at every reversal.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
/// The program's exact geometry, piece by piece, in the XY plane.
struct Piece
{
    bool arc;
    double a[2], b[2];       ///< line ends
    double c[2], r, a0, sw;  ///< arc centre, radius, start angle, sweep
    double length;
};

/// Path parameter (arc length from the program's start) of the point of the
/// program nearest to p, and that distance.
void Project(const std::vector<Piece>& path, const double* p, double& along, double& dist)
{
    dist = 1e300;
    double base = 0;
    for (const Piece& k : path)
    {
        double s, d;
        if (!k.arc)
        {
            const double dx = k.b[0] - k.a[0], dy = k.b[1] - k.a[1];
            const double t = std::max(0.0, std::min(1.0, ((p[0] - k.a[0]) * dx + (p[1] - k.a[1]) * dy) / (dx * dx + dy * dy)));
            d = std::hypot(p[0] - k.a[0] - t * dx, p[1] - k.a[1] - t * dy);
            s = t * k.length;
        }
        else
        {
            double ang = std::atan2(p[1] - k.c[1], p[0] - k.c[0]) - k.a0;
            while (ang * k.sw < 0) ang += k.sw > 0 ? 2 * M_PI : -2 * M_PI;
            double t = std::max(0.0, std::min(1.0, ang / k.sw));
            const double q[2] = { k.c[0] + k.r * std::cos(k.a0 + t * k.sw), k.c[1] + k.r * std::sin(k.a0 + t * k.sw) };
            d = std::hypot(p[0] - q[0], p[1] - q[1]);
            s = t * k.length;
        }
        if (d < dist - 1e-12)
        {
            dist = d;
            along = base + s;
        }
        base += k.length;
    }
}

struct Program
{
    std::vector<MotionCmd::Data> records;
    std::vector<Piece> path;
    double end[9] = {};
};

/// A line, a quarter circle turning left and a line leaving it tangentially:
/// the machine never has to stop between them.
Program TangentProgram()
{
    Program p;
    const double o[9] = {}, a[9] = { 20 };
    const double centre[3] = { 20, 10, 0 };
    double b[9];
    p.records = { Begin(o), Line(o, a, 40) };
    p.records.push_back(Arc(a, 0, centre, M_PI / 2, 0.0, 40, b));
    double e[9] = { b[0], b[1] + 15 };
    p.records.push_back(Line(b, e, 40));
    p.records.push_back(Simple(MotionCmd::End));
    std::memcpy(p.end, e, sizeof(e));
    p.path.push_back({ false, { 0, 0 }, { 20, 0 }, {}, 0, 0, 0, 20 });
    p.path.push_back({ true, {}, {}, { 20, 10 }, 10, -M_PI / 2, M_PI / 2, 10 * M_PI / 2 });
    p.path.push_back({ false, { b[0], b[1] }, { e[0], e[1] }, {}, 0, 0, 0, 15 });
    return p;
}

class PauseResume : public ::testing::TestWithParam<int>
{
};

TEST_P(PauseResume, ResumesOnThePathItLeftAndEndsWhereTheUninterruptedRunEnds)
{
    Limits(0, 100, 1000, 100);
    const Program prog = TangentProgram();
    PlannerRun plain;
    plain.ring.program = prog.records;
    ASSERT_EQ(plain.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> plainPts = plain.Moves();

    PlannerRun run;
    run.ring.program = prog.records;
    run.ring.Feed();
    for (int n = 0; n < GetParam() && run.planner.state <= MotionCmd::StateInterpolate; ++n)
    {
        run.planner.SwitchState();
        run.ring.Feed();
    }
    run.ring.ctrl = MotionCmd::CtrlPauseBegin;
    ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
    const size_t pausedAt = run.Moves().size();
    run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);

    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_GT(pts.size(), pausedAt);
    EXPECT_EQ(std::vector<double>(pts.back().pos, pts.back().pos + 9),
              std::vector<double>(plainPts.back().pos, plainPts.back().pos + 9));
    // Every point on the program's path, never going back over a piece
    // already travelled nor skipping one.
    double last = 0, worst = 0;
    for (const SentPoint& p : pts)
    {
        double along, dist;
        Project(prog.path, p.pos, along, dist);
        worst = std::max(worst, dist);
        EXPECT_GE(along, last - 1e-9) << "went back at point " << (&p - &pts[0]);
        last = along;
    }
    EXPECT_LT(worst, 1e-6);
    const double o[9] = {};
    ExpectWithinLimits(o, pts, { 40, 1000, 100, std::sqrt(2.0) });
    if (pausedAt > 0)
    {
        EXPECT_GT(pts.size(), plainPts.size()) << "slowing down and speeding up again takes time";
    }
}

INSTANTIATE_TEST_SUITE_P(Planner, PauseResume, ::testing::Values(5, 300, 700, 1000, 1300));

struct OverrideCase
{
    const char* name;
    double factor;
    double axisSpeed;   ///< motorMaxSpeed of every axis
    double expected;    ///< cruise speed reached
};

class OverrideCruise : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(OverrideCruise, CruisesAtTheOverriddenFeedWithinTheAxisLimits)
{
    const OverrideCase& c = GetParam();
    Limits(0, 100, c.axisSpeed, 100);
    Settings().speedFeedOverride = c.factor;
    const double o[9] = {}, e[9] = { 100 };
    PlannerRun run;
    run.ring.program = { Begin(o), Line(o, e, 40), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    Settings().speedFeedOverride = 1.0;
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_GT(pts.size(), 10u);
    double top = 0;
    for (size_t n = 1; n < pts.size(); ++n) top = std::max(top, (pts[n].pos[0] - pts[n - 1].pos[0]) / 0.001);
    EXPECT_NEAR(top, c.expected, 1e-6) << c.name;
    ExpectWithinLimits(o, pts, { c.expected, c.axisSpeed, 100 });
    ExpectLandsOn(pts, { std::vector<double>(e, e + 9) });
}

INSTANTIATE_TEST_SUITE_P(
    Planner, OverrideCruise,
    ::testing::Values(OverrideCase{ "half", 0.5, 1000, 20 }, OverrideCase{ "double", 2.0, 1000, 80 },
                      OverrideCase{ "double_clamped_by_axis", 2.0, 60, 60 }),
    [](const ::testing::TestParamInfo<OverrideCase>& i) { return std::string(i.param.name); });

// An arc from -45 to 225 degrees reverses X at 0 and 180 degrees and Y at 90:
// with external compensation each reversal sends its new offsets, at the
// point where the axis turns.
TEST(ArcBacklash, ExternalCompensationAtEachQuadrantReversal)
{
    Limits(0, 100, 1000, 100);
    PlannerSettings& s = Settings();
    s.motorBacklashType = 1;
    s.motorBacklash[0] = s.motorBacklash[1] = 0.05;
    const double R = 10;
    const double centre[3] = { 0, 0, 0 };
    const double start[9] = { R * std::cos(-M_PI / 4), R * std::sin(-M_PI / 4) };
    double end[9];
    PlannerRun run;
    run.ring.program = { Begin(start), Arc(start, 0, centre, 1.5 * M_PI, 0.0, 20, end), Simple(MotionCmd::End) };
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);

    struct Expected { double x, y, offX, offY; };
    const Expected want[] = { { R, 0, 0.05, 0 }, { 0, R, 0.05, 0.05 }, { -R, 0, 0, 0.05 } };
    std::vector<SentPoint> updates;
    for (const SentPoint& p : run.ring.sent)
        if (p.backlashOnly) updates.push_back(p);
    ASSERT_EQ(updates.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(updates[k].pos[0], want[k].x, 1e-9) << k;
        EXPECT_NEAR(updates[k].pos[1], want[k].y, 1e-9) << k;
        EXPECT_DOUBLE_EQ(updates[k].offset[0], want[k].offX) << k;
        EXPECT_DOUBLE_EQ(updates[k].offset[1], want[k].offY) << k;
    }
    const std::vector<SentPoint> pts = run.Moves();
    double worst = 0;
    for (const SentPoint& p : pts) worst = std::max(worst, std::fabs(std::hypot(p.pos[0], p.pos[1]) - R));
    EXPECT_LT(worst, 1e-9);
    ExpectLandsOn(pts, { std::vector<double>(end, end + 9) });
}
}
