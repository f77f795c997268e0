/*
 * Checks how a list of points with heights becomes a Z correction, both looked up at one place and
 * added along a line that is cut into pieces. Expected values come mostly from small grids that
 * can be worked out by hand, above all the plane z = x + 2 y. Random grids instead hold the
 * indexed lookup against the linear scan. The last test drives the same operations through
 * ProgramTransform, including when the correction is in force. NaN serves throughout as the mark
 * of a value that was not written or not given.
 */
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/geometry/WarpGrid.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
const double qnan = std::numeric_limits<double>::quiet_NaN();

AxisVec P(double x, double y, double z)
{
    AxisVec v;
    v.Set(x, y, z, 0, 0, 0, 0, 0, 0);
    return v;
}

WarpGrid Grid(const std::vector<AxisVec>& points)
{
    // Points go in by list order, which counts where two share a place: the lookup answers with
    // the first one added.
    WarpGrid g;
    for (const AxisVec& p : points) g.Add(p);
    return g;
}

// A regular grid over 0..10 x 0..10 with height z = x + 2 y at its nodes, so
// that bilinear interpolation reproduces x + 2 y everywhere inside.
WarpGrid Plane(int nodes, double step)
{
    // The grid ends at (nodes - 1) * step: Plane(5, 2.5) reaches 10, but Plane(20, 5.0) reaches
    // 95. Queries expecting x + 2 y must stay within that.
    WarpGrid g;
    for (int j = 0; j < nodes; ++j)
        for (int i = 0; i < nodes; ++i) g.Add(P(i * step, j * step, i * step + 2 * j * step));
    return g;
}

// The correction at (x, y), or NaN when none is written.
double At(const WarpGrid& g, double x, double y)
{
    // Starting from NaN tells a lookup that wrote nothing apart from a real correction of 0.
    double c = qnan;
    g.Interpolate(Point3{ x, y, 0 }, c);
    return c;
}
}

TEST(Warp, InterpolationAtPointsEdgesAndOutside)
{
    const std::vector<AxisVec> three = { P(0, 0, 1), P(10, 0, 3), P(0, 10, 5) };
    const std::vector<AxisVec> corners = { P(0, 0, 1), P(10, 0, 3), P(0, 10, 5), P(10, 10, 7) };
    struct Case
    {
        const char* name;
        const std::vector<AxisVec>* points;
        double x, y, expected;
    };
    // On three points, (5, 5) is the middle of the line from (0, 10, 5) to (10, 0, 3), hence 4.
    // Right of the four corners, x = 12 counts as 10, and y = 5 is halfway up the column from 3 to
    // 7, hence 5. On the bottom edge, x = 2.5 is a quarter of the way from 1 to 3, hence 1.5.
    const Case cases[] = {
        { "three points, UR takes LR on a tie", &three, 5, 5, 4.0 },
        { "four corners, centre", &corners, 5, 5, 4.0 },
        { "four corners, right of the grid extends the right column", &corners, 12, 5, 5.0 },
        { "four corners, above extends the top row", &corners, 5, 13, 6.0 },
        { "four corners, beyond a corner takes that corner", &corners, 15, 15, 7.0 },
        { "four corners, on the bottom edge", &corners, 2.5, 0, 1.5 },
        { "four corners, on the left edge", &corners, 0, 7.5, 4.0 },
        { "four corners, exact hit", &corners, 10, 10, 7.0 },
        { "exact hit on the origin corner", &corners, 0, 0, 1.0 },
    };
    for (const Case& c : cases)
    {
        const WarpGrid g = Grid(*c.points);
        EXPECT_DOUBLE_EQ(At(g, c.x, c.y), c.expected) << c.name;
        double linear = qnan;
        g.InterpolateLinear(Point3{ c.x, c.y, 0 }, linear);
        EXPECT_DOUBLE_EQ(linear, c.expected) << c.name;
    }
}

TEST(Warp, RegularGridIsBilinearInside)
{
    const WarpGrid g = Plane(5, 2.5);
    // The samples mix places inside cells, on grid lines and on the outer edges, where a cell
    // could be picked wrongly; (4.9, 6.1) must give 4.9 + 12.2 = 17.1.
    for (double x : { 0.0, 0.3, 1.25, 4.9, 7.5, 9.99, 10.0 })
        for (double y : { 0.0, 0.7, 2.5, 6.1, 10.0 })
            EXPECT_NEAR(At(g, x, y), x + 2 * y, 1e-12) << x << "," << y;
}

TEST(Warp, ExactHitWinsAndTheFirstOfEqualPointsIsUsed)
{
    // A nearer point in no quadrant matters: the exact point decides.
    WarpGrid g = Grid({ P(0, 0, 1), P(4, 4, 9), P(4.001, 4.001, -5), P(4, 4, 2), P(8, 8, 3) });
    EXPECT_EQ(At(g, 4, 4), 9.0);
}

TEST(Warp, PointsOnOneSideOnlyVaryWithY)
{
    // Every point lies left of both queries, so there is nothing to interpolate towards in x.
    // Between y = 0 and y = 10 the height climbs from 1 to 5, or 0.4 a unit, which gives 2.6 at y
    // = 4. The point at y = 20 must not take part.
    const WarpGrid g = Grid({ P(0, 0, 1), P(0, 10, 5), P(-3, 20, 0) });
    const double a = At(g, 10, 4), b = At(g, 30, 4);
    EXPECT_DOUBLE_EQ(a, b);
    EXPECT_DOUBLE_EQ(a, 1 + 4 * 0.4);
}

// Only a diagonal pair of quadrants holds points: the correction follows the
// line through the two nearest points instead of being dropped, so Z does not
// jump between neighbouring moves.
TEST(Warp, DiagonalQuadrantsStillGiveACorrection)
{
    const WarpGrid g = Grid({ P(0, 10, 2), P(10, 0, 4), P(20, -10, 6) });
    // At (5, 5): UL = (0, 10), LR = (10, 0); P projects to the middle.
    EXPECT_DOUBLE_EQ(At(g, 5, 5), 3.0);
    // Off the line the projection decides: (7, 7) also projects to the middle.
    EXPECT_DOUBLE_EQ(At(g, 7, 7), 3.0);
    // Continuous with the neighbouring region where the point lies on the line.
    EXPECT_NEAR(At(g, 5.000001, 4.999999), 3.0, 1e-6);
}

TEST(Warp, NoPointUsableWritesNoCorrection)
{
    WarpGrid g = Grid({ P(qnan, 0, 1), P(0, qnan, 2), P(qnan, qnan, 3) });
    EXPECT_TRUE(std::isnan(At(g, 1, 1)));
    double c = 5;
    // Three points make the grid active even though none is usable, so the answer is 1 with a
    // correction of 0; the old 5 must not survive.
    EXPECT_EQ(g.Offset(Point3{ 1, 1, 0 }, c), 1);
    EXPECT_EQ(c, 0.0);   // Offset starts from 0
}

TEST(Warp, OffsetIsZeroWithTwoPointsOrFewer)
{
    for (int n = 0; n <= 2; ++n)
    {
        WarpGrid g;
        for (int i = 0; i < n; ++i) g.Add(P(i, i, 5));
        double c = 7;
        // The return value 0 says no correction is available, and c is still overwritten, so a
        // caller cannot carry on with an earlier offset.
        EXPECT_EQ(g.Offset(Point3{ 0, 0, 0 }, c), 0);
        EXPECT_EQ(c, 0.0);
    }
}

// The index must give bit for bit what the scan of every point gives: grids,
// scattered and repeated points, queries inside, outside, on grid lines and
// exactly on points.
TEST(Warp, IndexedLookupEqualsTheFullScan)
{
    // The fixed seed makes a failure repeatable from run to run of the same build.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-50, 150), height(-2, 2);
    std::vector<WarpGrid> grids;
    grids.push_back(Plane(20, 5.0));
    for (int n : { 3, 7, 40, 500 })
    {
        WarpGrid g;
        for (int i = 0; i < n; ++i) g.Add(P(coord(rng), coord(rng), height(rng)));
        grids.push_back(g);
    }
    WarpGrid coarse;   // many ties: points on a coarse lattice, some repeated
    // Dividing, cutting to int and multiplying leaves about 8 values an axis, far fewer places
    // than 300 points. Repeats are therefore certain, and the index has to settle ties just as the
    // scan does.
    for (int i = 0; i < 300; ++i) coarse.Add(P((int)(coord(rng) / 25) * 25.0, (int)(coord(rng) / 25) * 25.0, height(rng)));
    grids.push_back(coarse);

    for (const WarpGrid& g : grids)
    {
        std::vector<Point3> queries;
        // Stretching the range to -200..200 puts many queries outside the points, which lie within
        // -50..150.
        for (int i = 0; i < 400; ++i) queries.push_back(Point3{ coord(rng) * 2 - 100, coord(rng) * 2 - 100, 0 });
        for (int i = 0; i < 50; ++i)
        {
            const AxisVec& p = g.Points()[(size_t)i % g.Points().size()];
            queries.push_back(Point3{ p.X(), p.Y(), 0 });                 // exactly on a point
            queries.push_back(Point3{ p.X(), coord(rng), 0 });            // on its column
            queries.push_back(Point3{ coord(rng), p.Y(), 0 });            // on its row
        }
        for (const Point3& q : queries)
        {
            double indexed = qnan, linear = qnan;
            g.Interpolate(q, indexed);
            g.InterpolateLinear(q, linear);
            // Comparing bytes also tells 0.0 from -0.0, and lets two untouched NaN values match,
            // which == would not.
            ASSERT_EQ(std::memcmp(&indexed, &linear, sizeof(double)), 0)
                << "grid of " << g.Count() << " at " << q.x << "," << q.y << ": " << indexed << " vs " << linear;
        }
    }
}

TEST(Warp, IndexFollowsChangesToThePointList)
{
    // A lookup comes before each change, so an index kept from it would show: 15 instead of the
    // new point's 100, and the old heights after Clear.
    WarpGrid g = Plane(4, 10.0);
    EXPECT_NEAR(At(g, 5, 5), 15.0, 1e-12);
    g.Add(P(5, 5, 100));
    EXPECT_EQ(At(g, 5, 5), 100.0);
    g.Clear();
    for (int i = 0; i < 3; ++i) g.Add(P(i * 10, 0, 1));
    EXPECT_EQ(At(g, 5, 0), 1.0);
}

TEST(Warp, LineSubdivision)
{
    const WarpGrid g = Plane(11, 1.0);   // z = x + 2 y on 0..10
    struct Case
    {
        const char* name;
        double x0, y0, x1, y1;
        double resolution;
        bool subdivide;
        size_t points;
    };
    // The piece count is the XY length divided by the resolution, rounded, and at least 1. Z and A
    // do not count towards the length: the "Z only" case moves Z by 2 and A by 10 and still gives
    // one piece.
    const Case cases[] = {
        { "length 10, resolution 1", 0, 0, 10, 0, 1.0, true, 10 },
        { "length 1.4: one piece", 0, 0, 1.4, 0, 1.0, true, 1 },
        { "length 2.5 rounds to 2 (half to even)", 0, 0, 2.5, 0, 1.0, true, 2 },
        { "length 3.5 rounds to 4", 0, 0, 3.5, 0, 1.0, true, 4 },
        { "diagonal 5, resolution 0.5", 1, 1, 4, 5, 0.5, true, 10 },
        { "subdivision off", 0, 0, 10, 0, 1.0, false, 1 },
        { "resolution 0 still corrects the end", 0, 0, 10, 0, 0.0, true, 1 },
        { "negative resolution", 0, 0, 10, 0, -1.0, true, 1 },
        { "NaN resolution", 0, 0, 10, 0, qnan, true, 1 },
        { "Z only", 3, 3, 3, 3, 1.0, true, 1 },
    };
    for (const Case& c : cases)
    {
        AxisVec start, end;
        start.Set(c.x0, c.y0, 1, 10, 0, 0, 0, 0, 0);
        end.Set(c.x1, c.y1, -1, 20, 0, 0, 0, 0, 0);
        std::vector<AxisVec> list;
        g.Line(list, start, end, c.subdivide, c.resolution);
        ASSERT_EQ(list.size(), c.points) << c.name;
        const double n = (double)c.points;
        for (size_t i = 0; i < list.size(); ++i)
        {
            // The list holds the end of each piece and leaves out the start, hence i + 1. In the
            // first case i = 4 gives f = 0.5, x = 5 and A = 15; the line's own Z is 0 there and
            // the grid adds 5.
            const double f = (i + 1) / n;
            const double x = c.x0 + (c.x1 - c.x0) * f, y = c.y0 + (c.y1 - c.y0) * f;
            EXPECT_NEAR(list[i].X(), x, 1e-12) << c.name << " piece " << i;
            EXPECT_NEAR(list[i].Y(), y, 1e-12) << c.name << " piece " << i;
            EXPECT_NEAR(list[i].A(), 10 + 10 * f, 1e-12) << c.name << " piece " << i;
            EXPECT_NEAR(list[i].Z(), 1 - 2 * f + x + 2 * y, 1e-12) << c.name << " piece " << i;
        }
        EXPECT_EQ(list.back().X(), c.x1) << c.name;   // the end itself, not an interpolated one
        EXPECT_EQ(list.back().Y(), c.y1) << c.name;
    }
}

TEST(Warp, LineWithoutActiveGridOrCompleteStart)
{
    AxisVec start, end;
    start.Set(0, 0, 0, 0, 0, 0, 0, 0, 0);
    end.Set(10, 0, 0, 0, 0, 0, 0, 0, 0);
    std::vector<AxisVec> list;
    Grid({ P(0, 0, 1), P(10, 0, 1) }).Line(list, start, end, true, 1.0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Equals(end));   // not available: unchanged

    list.clear();
    // One NaN axis is enough, even one the grid does not use. The end gets its correction of 10 +
    // 2 * 0, but the 10 pieces of a complete start are not made.
    start.U() = qnan;   // an incomplete start is not cut, only the end corrected
    Plane(11, 1.0).Line(list, start, end, true, 1.0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].Z(), 10.0, 1e-12);
}

TEST(Warp, LinePieceCountIsBounded)
{
    const WarpGrid g = Plane(3, 500.0);
    AxisVec start, end;
    start.Set(0, 0, 0, 0, 0, 0, 0, 0, 0);
    end.Set(1000, 1000, 0, 0, 0, 0, 0, 0, 0);
    std::vector<AxisVec> list;
    // About 1414 / 1e-12 pieces would be asked for, far beyond memory; the limit makes the pieces
    // longer and the last one still ends exactly at X 1000.
    g.Line(list, start, end, true, 1e-12);
    EXPECT_EQ(list.size(), (size_t)WarpGrid::maxLinePieces);
    EXPECT_EQ(list.back().X(), 1000.0);
}

TEST(Warp, ProgramTransformWarpOperations)
{
    ProgramTransform t;
    EXPECT_FALSE(t.IsWarpActive());
    t.AddWarpPoint(P(0, 0, 1));
    t.AddWarpPoint(P(10, 0, 3));
    EXPECT_FALSE(t.IsWarpActive());
    // Enabling alone is not enough: with two points the grid stays out of force until a third
    // arrives.
    EXPECT_FALSE(t.IsWarpInForce(false, 1));
    t.AddWarpPoint(P(0, 10, 5));
    EXPECT_TRUE(t.IsWarpActive());
    EXPECT_EQ(t.GetWarpPointCount(), 3);

    struct Force { bool outOfProgram; int enabled; bool expected; };
    for (const Force& f : { Force{ false, 1, true }, Force{ true, 1, false }, Force{ false, 0, false } })
        EXPECT_EQ(t.IsWarpInForce(f.outOfProgram, f.enabled), f.expected);

    // With three points the valid indexes are 0 to 2, so 3 is the first one past the end; such
    // indexes give a zero point.
    for (int i : { -1, 3, 1000 })
    {
        const AxisVec p = t.GetWarpPoint(i);
        for (double v : p.axis) EXPECT_EQ(v, 0.0);
    }
    EXPECT_TRUE(t.GetWarpPoint(1).Equals(P(10, 0, 3)));

    double c = 0;
    EXPECT_EQ(t.GetWarpOffset(Point3{ 5, 5, 0 }, c), 1);
    EXPECT_DOUBLE_EQ(c, 4.0);
    AxisVec start = P(0, 0, 0), end = P(0, 10, 0);
    std::vector<AxisVec> list;
    t.WarpLine(list, start, end, true, 2.0);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_DOUBLE_EQ(list.back().Z(), 5.0);
    // Length 10 at resolution 2 gives 5 pieces, so list[1] ends at y = 4, where the left column is
    // 1 + 4 * 0.4 = 2.6.
    EXPECT_DOUBLE_EQ(list[1].Z(), 1.0 + 4 * 0.4);
}
