/*
 * Checks how an arc, optionally with a helix rise and other axes moving along, is cut into
 * straight pieces. A test calls Setup, which returns the piece count, and then reads the points
 * through Next, mostly by way of Walk, until Next returns 1 for the end point. The points are
 * compared with positions computed here from sines and cosines, or with the given end. Setup has
 * to come before Next, since the segmenter carries its progress from call to call.
 */
#include "interpreter/geometry/ArcSegmenter.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.14159265358979323846;

// Fills the axes a test does not name with zero, so that whole positions can be compared; a and u
// land in the fourth and seventh slots of Set.
AxisVec V(double x, double y, double z, double a = 0, double u = 0)
{
    AxisVec v;
    v.Set(x, y, z, a, 0, 0, u, 0, 0);
    return v;
}

// Collects the points up to and including the one for which Next returns 1, so the size equals the
// piece count, or is 1 when Setup gave 0. The guard turns a segmenter that does not finish into a
// wrong size instead of a hang.
std::vector<AxisVec> Walk(ArcSegmenter& s)
{
    std::vector<AxisVec> points;
    AxisVec p;
    for (int guard = 0; guard < 10000000; ++guard)
    {
        const int rc = s.Next(p);
        points.push_back(p);
        if (rc == 1) break;
    }
    return points;
}
}

TEST(ArcSegmenter, QuarterCircleOfRadius10WithTolerance001)
{
    ArcSegmenter s;
    const AxisVec start = V(10, 0, 0), end = V(0, 10, 0);
    // 36 agrees with rounding (pi / 2) / acos(1 - 0.01 / 10) up: 1.5708 / 0.044725 = 35.12.
    EXPECT_EQ(s.Setup(start, end, Point3{ 0, 0, 0 }, Point3{ 0, 0, 0 }, Point3{ 0, 0, 1 }, pi / 2, 10, 0.01), 36);
    const std::vector<AxisVec> points = Walk(s);
    ASSERT_EQ(points.size(), 36u);   // 35 inner points and the end
    AxisVec previous = start;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const AxisVec& p = points[i];
        EXPECT_NEAR(std::hypot(p.X(), p.Y()), 10.0, 1e-12) << i;
        EXPECT_NEAR(std::atan2(p.Y(), p.X()), (i + 1) * (pi / 2) / 36, 1e-12) << i;
        // The chord's midpoint stays within the tolerance of the circle.
        const double mx = (p.X() + previous.X()) / 2, my = (p.Y() + previous.Y()) / 2;
        // With pieces of 0.0436 rad the gap is 10 * (1 - cos(0.0218)), about 0.0024, well inside
        // the limit.
        EXPECT_LE(10.0 - std::hypot(mx, my), 0.01) << i;
        previous = p;
    }
}

// Arcs in the three planes, both directions, with a helix part and two other
// axes moving along: every inner point lies on the helix, the other axes move
// linearly with the angle, and the last point is the given end exactly.
TEST(ArcSegmenter, ArcsInThreePlanesWithHelixAndOtherAxes)
{
    struct Case
    {
        const char* name;
        Point3 axis;
        Point3 u, v;   // the plane's first and second unit vectors (u x v = axis)
        // Signed angle in radians about axis: negative runs clockwise, and anything beyond 2 pi is
        // extra turning that must not be reduced.
        double sweep;
    };
    const Case cases[] = {
        { "XY ccw", { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, 1.5 * pi },
        { "XY cw", { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, -0.75 * pi },
        { "YZ ccw", { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, 2 * pi },
        { "YZ cw", { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, -pi / 3 },
        { "ZX ccw", { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, 0.5 * pi },
        { "ZX cw three turns", { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, -6 * pi - 0.25 },
    };
    const Point3 centre{ 3, -2, 5 };
    const double r = 4, rise = 2.5;
    for (const Case& c : cases)
    {
        // The ideal helix: angle turns from u towards v around the centre, and along shifts the
        // point on the axis. Angle 0 is the start, which for XY is (3 + 4, -2, 5).
        auto onArc = [&](double angle, double along) {
            Point3 p{ centre.x + r * (std::cos(angle) * c.u.x + std::sin(angle) * c.v.x) + along * c.axis.x,
                      centre.y + r * (std::cos(angle) * c.u.y + std::sin(angle) * c.v.y) + along * c.axis.y,
                      centre.z + r * (std::cos(angle) * c.u.z + std::sin(angle) * c.v.z) + along * c.axis.z };
            return p;
        };
        const Point3 s0 = onArc(0, 0), e0 = onArc(c.sweep, rise);
        const AxisVec start = V(s0.x, s0.y, s0.z, 10, -1);
        // The end is given slightly off the ideal helix: it must still be
        // reached exactly.
        const AxisVec end = V(e0.x + 1e-9, e0.y, e0.z, 40, 5);
        // Setup takes the rise over the whole arc as a vector, not a rise per turn: the three-turn
        // case climbs 2.5 in total as well.
        Point3 helix = c.axis;
        helix.Scale(rise);
        ArcSegmenter s;
        const int n = s.Setup(start, end, centre, helix, c.axis, c.sweep, r, 0.001);
        ASSERT_GT(n, 1) << c.name;
        const std::vector<AxisVec> points = Walk(s);
        ASSERT_EQ((int)points.size(), n) << c.name;
        // The last point is left out: its X is 1e-9 off the helix, more than the 1e-10 allowed
        // here.
        for (int i = 0; i + 1 < n; ++i)
        {
            const double f = (i + 1.0) / n;
            const Point3 expected = onArc(c.sweep * f, rise * f);
            EXPECT_NEAR(points[(size_t)i].X(), expected.x, 1e-10) << c.name << " " << i;
            EXPECT_NEAR(points[(size_t)i].Y(), expected.y, 1e-10) << c.name << " " << i;
            EXPECT_NEAR(points[(size_t)i].Z(), expected.z, 1e-10) << c.name << " " << i;
            EXPECT_NEAR(points[(size_t)i].A(), 10 + 30 * f, 1e-10) << c.name << " " << i;
            EXPECT_NEAR(points[(size_t)i].U(), -1 + 6 * f, 1e-10) << c.name << " " << i;
        }
        // Comparing bytes allows no rounding at all, so the end has to come out as given and not
        // as the helix formula would have it.
        EXPECT_EQ(std::memcmp(&points.back(), &end, sizeof(AxisVec)), 0) << c.name;
    }
}

// The piece count follows the tolerance; a zero, negative or NaN tolerance
// counts as the smallest one, and the count is capped, so nothing hangs.
TEST(ArcSegmenter, PieceCountVersusTolerance)
{
    struct Case
    {
        const char* name;
        double radius, sweep, tolerance;
        // 0 means there is no arc to divide; Next then gives just the end point.
        int pieces;
    };
    const Case cases[] = {
        { "quarter, r 10, tol 0.01", 10, pi / 2, 0.01, 36 },
        { "full circle, r 10, tol 0.5", 10, 2 * pi, 0.5, 20 },
        { "half, r 5, tol 0.001", 5, -pi, 0.001, 158 },
        { "radius equal to the tolerance", 0.5, pi, 0.5, 0 },
        { "radius below the tolerance", 0.2, pi, 0.5, 0 },
        { "zero radius", 0, pi, 0.01, 0 },
        { "zero tolerance uses the minimum", 10, pi / 2, 0.0, 352 },
        { "negative tolerance uses the minimum", 10, pi / 2, -1.0, 352 },
        { "NaN tolerance uses the minimum", 10, pi / 2, qnan, 352 },
        { "tolerance at the minimum", 10, pi / 2, 0.0001, 352 },
        { "huge radius is capped", 1e12, pi / 2, 0.0001, ArcSegmenter::maxPieces },
        { "a million turns is capped", 10, 2e6 * pi, 0.01, ArcSegmenter::maxPieces },
        { "NaN sweep", 10, qnan, 0.01, 0 },
        { "infinite sweep", 10, std::numeric_limits<double>::infinity(), 0.01, 0 },
        { "NaN radius", qnan, pi, 0.01, 0 },
        { "zero sweep", 10, 0, 0.01, 0 },
    };
    for (const Case& c : cases)
    {
        ArcSegmenter s;
        // The end does not lie on the circle, so a point computed from radius and sweep cannot
        // pass for it below.
        const AxisVec start = V(c.radius, 0, 0), end = V(0, 7, 1, 2, 3);
        const int n = s.Setup(start, end, Point3{ 0, 0, 0 }, Point3{ 0, 0, 1 }, Point3{ 0, 0, 1 }, c.sweep, c.radius,
                              c.tolerance);
        EXPECT_EQ(n, c.pieces) << c.name;
        // The capped cases stop here, as Walk would store a point for each piece.
        if (n > 1000) continue;
        const std::vector<AxisVec> points = Walk(s);
        EXPECT_EQ(points.size(), (size_t)std::max(n, 1)) << c.name;
        EXPECT_TRUE(points.back().Equals(end)) << c.name;
        // A NaN or infinite sweep or radius must not leak into a point.
        for (const AxisVec& p : points) EXPECT_TRUE(AxisVec::IsFinite(&p)) << c.name;
    }
}

TEST(ArcSegmenter, EndRepeatsAfterTheLastPoint)
{
    ArcSegmenter s;
    const AxisVec end = V(0, 10, 0);
    s.Setup(V(10, 0, 0), end, Point3{ 0, 0, 0 }, Point3{ 0, 0, 0 }, Point3{ 0, 0, 1 }, pi / 2, 10, 1.0);
    AxisVec p;
    // The quarter still takes several pieces at this coarse tolerance, so the loop passes inner
    // points before it stops at the end.
    while (s.Next(p) == 0) {}
    // Calling Next past the end is allowed and must neither advance nor restart the arc.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s.Next(p), 1);
        EXPECT_TRUE(p.Equals(end));
    }
}

TEST(ArcSegmenter, SetupRelativeEqualsSetup)
{
    const AxisVec start = V(1, 2, 3, 4, 5), end = V(-2, 6, 7, 8, 9);
    AxisVec delta;
    delta.Difference(end, start);
    const Point3 centre{ -2, 2, 3 }, helix{ 0, 0, 4 }, axis{ 0, 0, 1 };
    ArcSegmenter a, b;
    // SetupRelative gets no start, just the end and the difference between the two, so both calls
    // describe one arc.
    EXPECT_EQ(a.Setup(start, end, centre, helix, axis, pi / 2, 3, 0.01),
              b.SetupRelative(end, centre, delta, helix, axis, pi / 2, 3, 0.01));
    const std::vector<AxisVec> pa = Walk(a), pb = Walk(b);
    ASSERT_EQ(pa.size(), pb.size());
    // A start worked out from end and delta can differ in the last bits, hence a tolerance rather
    // than Equals.
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_TRUE(pa[i].EqualsWithin(pb[i], 1e-12)) << i;
}
