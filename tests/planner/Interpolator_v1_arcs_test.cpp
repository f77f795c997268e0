// Arcs and helices in each plane: the points stay on the circle, the speed
// respects the centripetal limit, and the end point is reached exactly.
#include "PlannerRun.h"

using namespace plannertest;

namespace
{
struct ArcCase
{
    const char* name;
    int plane;
    double radius;
    double sweep;
    double rise;
    double feed;
    double acc;            ///< path and axis acceleration
    double expectedSpeed;  ///< the speed the arc may reach along its path
};

class ArcProfiles : public ::testing::TestWithParam<ArcCase>
{
};

TEST_P(ArcProfiles, PointsStayOnTheCircleWithinTheLimits)
{
    const ArcCase& c = GetParam();
    Limits(0.0, c.acc, 1000, c.acc);
    const int u = ((-c.plane) % 3 + 3) % 3, v = ((1 - c.plane) % 3 + 3) % 3, w = ((2 - c.plane) % 3 + 3) % 3;
    double start[9] = {}, end[9];
    const double centre[3] = { 0, 0, 0 };
    start[u] = c.radius;
    PlannerRun run;
    run.ring.program.push_back(Begin(start));
    run.ring.program.push_back(Arc(start, c.plane, centre, c.sweep, c.rise, c.feed, end));
    run.ring.program.push_back(Simple(MotionCmd::End));
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    ASSERT_FALSE(pts.empty());

    double worstRadius = 0, prevW = start[w];
    bool riseMonotone = true;
    for (const SentPoint& p : pts)
    {
        worstRadius = std::max(worstRadius, std::fabs(std::hypot(p.pos[u], p.pos[v]) - c.radius));
        riseMonotone = riseMonotone && (c.rise >= 0 ? p.pos[w] >= prevW - 1e-12 : p.pos[w] <= prevW + 1e-12);
        prevW = p.pos[w];
    }
    EXPECT_LT(worstRadius, 1e-9);
    EXPECT_TRUE(riseMonotone);
    ExpectLandsOn(pts, { std::vector<double>(end, end + 9) });
    // Tangential and centripetal acceleration add up on the in-plane axes.
    ExpectWithinLimits(start, pts, { c.expectedSpeed, c.expectedSpeed, c.acc, std::sqrt(2.0) });
    const double length = std::hypot(c.radius * c.sweep, c.rise);
    EXPECT_NEAR(double(pts.size()) * 0.001, ProfileTime(length, c.expectedSpeed, c.acc), 0.003) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Planner, ArcProfiles,
    ::testing::Values(
        // sqrt(R a) = sqrt(5 * 100) is above the feed: the feed holds.
        ArcCase{ "xy quarter at feed", 0, 5, M_PI / 2, 0, 20, 100, 20 },
        // Radius 1 with a = 25: limited to sqrt(25) = 5 along the arc.
        ArcCase{ "xy centripetal limit", 0, 1, M_PI, 0, 20, 25, 5 },
        ArcCase{ "xy clockwise", 0, 2, -M_PI, 0, 5, 100, 5 },
        // In YZ the arc is traced in Y and Z; X moves only for the helix.
        ArcCase{ "yz helix", -1, 3, 2 * M_PI, 4, 10, 100, 10 },
        ArcCase{ "zx helix down", -2, 2, 1.5 * M_PI, -3, 8, 100, 8 }),
    [](const ::testing::TestParamInfo<ArcCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n) if (ch == ' ') ch = '_';
        return n;
    });

TEST(PlannerArcs, TangentLineArcLineKeepsMovingThroughTheJoints)
{
    // A line, a tangent half circle and a line back: the joints have no
    // corner, so the machine never stops between the three moves.
    Limits(0.0, 100, 1000, 100);
    double p0[9] = {}, p1[9] = {}, p2[9], p3[9] = {};
    p0[1] = -2; p1[0] = 5; p1[1] = -2;
    const double centre[3] = { 5, 0, 0 };
    PlannerRun run;
    run.ring.program.push_back(Begin(p0));
    run.ring.program.push_back(Line(p0, p1, 10));
    run.ring.program.push_back(Arc(p1, 0, centre, M_PI, 0, 10, p2));
    p3[1] = 2;
    run.ring.program.push_back(Line(p2, p3, 10));
    run.ring.program.push_back(Simple(MotionCmd::End));
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<SentPoint> pts = run.Moves();
    // Joints passed at speed fall inside a cycle: the nearest points are
    // within one cycle's travel; the program's end is reached exactly.
    for (const double* joint : { p1, p2 })
    {
        double nearest = 1e9;
        for (const SentPoint& p : pts)
            nearest = std::min(nearest, std::hypot(p.pos[0] - joint[0], p.pos[1] - joint[1]));
        EXPECT_LE(nearest, 10 * 0.001 / 2 + 1e-12);
    }
    ExpectLandsOn(pts, { std::vector<double>(p3, p3 + 9) });
    ExpectWithinLimits(p0, pts, { 10, 1000, 100, std::sqrt(2.0) });
    // sqrt(2 * 100) = 14.1 > 10: the arc runs at the feed, so the whole path
    // is one profile; a stop at each joint would add 0.2 s.
    const double length = 5 + 2 * M_PI + 5;
    EXPECT_NEAR(double(pts.size()) * 0.001, ProfileTime(length, 10, 100), 0.004);
}
}
