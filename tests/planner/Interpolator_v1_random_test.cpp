// Programs made at random from a fixed seed: polylines with corners, runs of
// collinear moves at different speeds, very short and zero-length moves,
// non-motion records in between, small rings and short look-aheads. Every
// run must finish, stay within the limits and stop exactly on each corner,
// also when it is paused on the way and resumed.
#include "PlannerRun.h"
#include <random>

using namespace plannertest;

namespace
{
// A random machine drawn from the seed: limits, look-ahead and ring size, in
// the same order for every kind of program, then the program's own draws.
struct RandomMachine
{
    std::mt19937 rng;
    double acc = 0, axisSpeed = 0;
    int ringSize = 0;

    explicit RandomMachine(unsigned seed) : rng(seed)
    {
        acc = Uni(20, 500);
        axisSpeed = Uni(20, 100);
        Limits(0, acc, axisSpeed, acc);
        Settings().readAhead = 2 + Pick(300);
        ringSize = 16 + Pick(240);
    }
    double Uni(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
};

class PlannerRandomPrograms : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(PlannerRandomPrograms, FinishWithinTheLimitsOnEveryCorner)
{
    RandomMachine r(GetParam());
    const double acc = r.acc, axisSpeed = r.axisSpeed;
    PlannerRun run(r.ringSize);

    double at[9] = {};
    run.ring.program.push_back(Begin(at));
    std::vector<std::vector<double>> corners;
    double maxFeed = 0;
    for (int leg = 0; leg < 12; ++leg)
    {
        // One straight leg in a random direction, cut into collinear pieces.
        double dir[3] = { r.Uni(-1, 1), r.Uni(-1, 1), r.Uni(-0.3, 0.3) };
        const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        const int pieces = 1 + r.Pick(8);
        for (int p = 0; p < pieces; ++p)
        {
            const int kind = r.Pick(10);
            const double len = kind == 0 ? 0.0 : (kind == 1 ? 1e-6 : r.Uni(0.001, 3));
            double to[9];
            std::memcpy(to, at, sizeof(to));
            for (int k = 0; k < 3; ++k) to[k] += dir[k] / n * len;
            const double feed = r.Uni(1, 120);
            maxFeed = std::max(maxFeed, feed);
            run.ring.program.push_back(Line(at, to, feed));
            std::memcpy(at, to, sizeof(at));
            if (r.Pick(5) == 0)
                run.ring.program.push_back(Simple(MotionCmd::CoolantMist));
        }
        // A leg of no length has no corner of its own.
        const std::vector<double> last = corners.empty() ? std::vector<double>(9, 0.0) : corners.back();
        if (!std::equal(at, at + 9, last.begin()))
            corners.emplace_back(at, at + 9);
    }
    run.ring.program.push_back(Simple(MotionCmd::End));

    // Every other program is paused once on the way and resumed.
    const long pauseAt = GetParam() % 2 == 0 ? 1 + r.Pick(3000) : -1;
    run.ring.Feed();
    for (long n = 0; n < 4000000 && run.planner.state <= MotionCmd::StateInterpolate; ++n)
    {
        if (n == pauseAt)
            run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        run.planner.SwitchState();
        run.ring.Feed();
        if (run.planner.state == MotionCmd::StatePaused)
            run.ring.ctrl = MotionCmd::CtrlPauseEnd, run.planner.SwitchState();
    }
    ASSERT_EQ(run.planner.state.load(), MotionCmd::StateFinish) << "seed " << GetParam();
    const std::vector<SentPoint> pts = run.Moves();
    for (const SentPoint& p : pts)
        for (double v : p.pos) ASSERT_TRUE(std::isfinite(v));
    const double zero[9] = {};
    ExpectWithinLimits(zero, pts, { std::min(maxFeed, axisSpeed * std::sqrt(3.0)), axisSpeed, acc });
    ExpectLandsOn(pts, corners);
}

INSTANTIATE_TEST_SUITE_P(Planner, PlannerRandomPrograms, ::testing::Range(1u, 41u));

class PlannerRandomArcs : public ::testing::TestWithParam<unsigned>
{
};

// Lines and tangent arcs in the XY plane: the joints between them have no
// corner, so the machine keeps moving; the arcs keep to the centripetal limit.
TEST_P(PlannerRandomArcs, TangentChainsStayWithinTheLimits)
{
    RandomMachine r(GetParam());
    const double acc = r.acc, axisSpeed = r.axisSpeed;
    PlannerRun run(r.ringSize);
    double at[9] = {};
    run.ring.program.push_back(Begin(at));
    double heading = r.Uni(-M_PI, M_PI);
    double maxFeed = 0;
    for (int piece = 0; piece < 60; ++piece)
    {
        const double feed = r.Uni(1, 120);
        maxFeed = std::max(maxFeed, feed);
        double to[9];
        if (r.Pick(2) == 0)
        {
            const double len = r.Uni(0.001, 3);
            std::memcpy(to, at, sizeof(to));
            to[0] += std::cos(heading) * len;
            to[1] += std::sin(heading) * len;
            run.ring.program.push_back(Line(at, to, feed));
        }
        else
        {
            const double radius = r.Uni(0.05, 5), sweep = r.Uni(-2.5, 2.5);
            const double side = sweep > 0 ? 1.0 : -1.0;
            // The centre lies to the left of the heading for a left turn.
            const double centre[3] = { at[0] - side * std::sin(heading) * radius,
                                       at[1] + side * std::cos(heading) * radius, 0.0 };
            run.ring.program.push_back(Arc(at, 0, centre, sweep, 0.0, feed, to));
            heading += sweep;
        }
        std::memcpy(at, to, sizeof(at));
    }
    run.ring.program.push_back(Simple(MotionCmd::End));
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish) << "seed " << GetParam();
    const std::vector<SentPoint> pts = run.Moves();
    for (const SentPoint& p : pts)
        for (double v : p.pos) ASSERT_TRUE(std::isfinite(v));
    const double zero[9] = {};
    ExpectWithinLimits(zero, pts, { std::min(maxFeed, axisSpeed * std::sqrt(2.0)), axisSpeed, acc, std::sqrt(2.0) });
    ExpectLandsOn(pts, { std::vector<double>(at, at + 9) });
}

INSTANTIATE_TEST_SUITE_P(Planner, PlannerRandomArcs, ::testing::Range(1u, 21u));
}
