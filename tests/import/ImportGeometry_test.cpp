// Bulge arcs and the path and layer operations the writer relies on.
#include "import/BulgeArc.h"
#include "import/ImportLayer.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Drops Z and the bulge, so a comparison through it checks the points only; tests that care about
// arcs read the bulge separately.
std::vector<std::pair<double, double>> XY(const ImportPath& p)
{
    std::vector<std::pair<double, double>> v;
    for (const ImportVertex& x : p.Vertices()) v.emplace_back(x.pos.X(), x.pos.Y());
    return v;
}

using XYList = std::vector<std::pair<double, double>>;

TEST(BulgeArc, HalfAndQuarterCircles)
{
    struct Case { double sx, sy, ex, ey, bulge, radius, cx, cy, sweep; };
    // A bulge is the tangent of a quarter of the sweep: a quarter circle sweeps pi/2, hence
    // tan(pi/8), about 0.4142, and a half circle has bulge 1.
    const double q = std::tan(M_PI / 8);   // a quarter circle
    const Case cases[] = {
        { 0, 0, 10, 0, 1.0, 5, 5, 0, M_PI },
        { 0, 0, 10, 0, -1.0, 5, 5, 0, -M_PI },
        { 10, 0, 0, 10, q, 10, 0, 0, M_PI / 2 },
        { 0, 10, 10, 0, -q, 10, 0, 0, -M_PI / 2 },
    };
    for (const Case& c : cases)
    {
        const BulgeArc a(c.sx, c.sy, c.ex, c.ey, c.bulge);
        // The sign of the radius tells arcs over half a circle from the rest, so only its size is
        // compared here.
        EXPECT_NEAR(std::fabs(a.radius), c.radius, 1e-9);
        EXPECT_NEAR(a.cx, c.cx, 1e-9);
        EXPECT_NEAR(a.cy, c.cy, 1e-9);
        EXPECT_NEAR(a.sweep, c.sweep, 1e-12);
    }
    // More than half a circle: negative radius.
    EXPECT_LT(BulgeArc(0, 0, 10, 0, 2.0).radius, 0);
}

// A bulge sits on the vertex where its segment starts. Reversed, the segment starts at its other
// end and turns the other way, so the value must move one vertex and change sign.
TEST(ImportPath, ReverseMovesTheBulge)
{
    ImportPath p;
    p.AddPoint(10, 0, 0, 0.4142);
    p.AddPoint(0, 10, 0);
    p.Reverse();
    EXPECT_EQ(XY(p), (XYList{ { 0, 10 }, { 10, 0 } }));
    EXPECT_DOUBLE_EQ(p.Vertex(0)->bulge, -0.4142);
    EXPECT_DOUBLE_EQ(p.Vertex(1)->bulge, 0.0);
    ImportPath r;
    r.AddPoint(0, 0, 0);
    r.AddPoint(10, 0, 0, 0.5);
    r.AddPoint(10, 10, 0);
    r.Reverse();
    EXPECT_DOUBLE_EQ(r.Vertex(0)->bulge, -0.5);
    EXPECT_DOUBLE_EQ(r.Vertex(1)->bulge, 0.0);
    EXPECT_DOUBLE_EQ(r.Vertex(2)->bulge, 0.0);
}

TEST(ImportPath, InterpolateQuarterCircle)
{
    ImportPath p;
    p.AddPoint(10, 0, 0, std::tan(M_PI / 8));
    p.AddPoint(0, 10, 0);
    p.InterpolateArcs(0.05);
    // Fifteen equal chords turn 6 degrees each and stray from the arc by 10 * (1 - cos 3°), about
    // 0.014, within the tolerance of 0.05.
    ASSERT_EQ(p.Count(), 16);   // 15 chords
    for (const ImportVertex& v : p.Vertices())
    {
        EXPECT_NEAR(std::hypot(v.pos.X(), v.pos.Y()), 10.0, 1e-9);
        EXPECT_EQ(v.bulge, 0.0);
    }
    // A tolerance beyond the diameter leaves one chord, and never a crash.
    ImportPath coarse;
    coarse.AddPoint(10, 0, 0, std::tan(M_PI / 8));
    coarse.AddPoint(0, 10, 0);
    coarse.InterpolateArcs(100);
    EXPECT_EQ(coarse.Count(), 2);
}

TEST(ImportPath, ExtentsIncludeArcExtremes)
{
    ImportPath p;
    p.AddPoint(0, 0, 0, 1.0);   // half circle below the chord (counter-clockwise)
    p.AddPoint(10, 0, 0);
    AxisVec min, max;
    // The box starts inside out, so that the first point taken in replaces both corners.
    min.SetHighest();
    max.SetLowest();
    p.Extents(min, max);
    // Both end points have Y 0; the lowest point (5, -5) lies on the arc between them, so a box of
    // the vertices alone would miss it.
    EXPECT_NEAR(min.Y(), -5, 1e-9);
    EXPECT_NEAR(max.Y(), 0, 1e-9);
    EXPECT_NEAR(min.X(), 0, 1e-9);
    EXPECT_NEAR(max.X(), 10, 1e-9);
}

ImportPath* Line(ImportLayer& l, double x0, double y0, double x1, double y1)
{
    ImportPath* p = l.AddPath();
    p->AddPoint(x0, y0, 0);
    p->AddPoint(x1, y1, 0);
    return p;
}

TEST(ImportLayer, OrderTakesNearestEndAndSurvivesASecondOrdering)
{
    ImportLayer l;
    Line(l, 0, 0, 10, 0);
    Line(l, 20, 0, 11, 0);
    l.OrderPaths(true);
    ASSERT_EQ(l.Count(), 2);
    // From (10, 0) the end at (11, 0) is nearer than the start at (20, 0), so the second line is
    // taken from its end and its points come out reversed.
    EXPECT_EQ(XY(*l.Path(1)), (XYList{ { 11, 0 }, { 20, 0 } }));
    // Ordering again must not drop the paths marked by the first ordering.
    l.OrderPaths(true);
    EXPECT_EQ(l.Count(), 2);
}

TEST(ImportLayer, JoinTouchingPaths)
{
    ImportLayer l;
    Line(l, 0, 0, 10, 0);
    Line(l, 10, 0, 10, 5);
    Line(l, 30, 0, 40, 0);
    l.JoinPaths(0.0005);
    ASSERT_EQ(l.Count(), 2);
    // The shared point (10, 0) appears once: two lines of two points make one path of three. The
    // third line starts about 20 away, far over the tolerance, and stays apart.
    EXPECT_EQ(XY(*l.Path(0)), (XYList{ { 0, 0 }, { 10, 0 }, { 10, 5 } }));
}

TEST(ImportLayer, TabsSplitAStraightPath)
{
    ImportLayer l;
    Line(l, 0, 0, 200, 0);
    // Gaps of 5, the first after 25, with 100 of cut between them: open at 25 to 30 and 130 to
    // 135. The next would start at 235, past the end at 200, so three pieces remain.
    l.AddTabs(100, 5, 25);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(XY(*l.Path(0)), (XYList{ { 0, 0 }, { 25, 0 } }));
    EXPECT_EQ(XY(*l.Path(1)), (XYList{ { 30, 0 }, { 130, 0 } }));
    EXPECT_EQ(XY(*l.Path(2)), (XYList{ { 135, 0 }, { 200, 0 } }));
}

TEST(ImportLayer, TabsOnAnArcKeepTheCircle)
{
    ImportLayer l;
    ImportPath* p = l.AddPath();
    p->AddPoint(10, 0, 0, 1.0);   // half circle of radius 5 about (5, 0)
    p->AddPoint(0, 0, 0);
    // The half circle is about 15.7 long, enough for several gaps. Each cut point must lie on the
    // arc itself, at 5 from (5, 0), not on the chord.
    l.AddTabs(5, 1, 2);
    ASSERT_GE(l.Count(), 2);
    for (int i = 0; i < l.Count(); ++i)
        for (const ImportVertex& v : l.Path(i)->Vertices())
            EXPECT_NEAR(std::hypot(v.pos.X() - 5, v.pos.Y()), 5.0, 1e-9);
}

// A NaN compares false with everything, so a loop waiting for a distance to pass a limit might
// never end on one.
TEST(ImportLayer, DegenerateInputDoesNotHang)
{
    ImportLayer l;
    Line(l, 0, 0, 1e9, 0);
    ImportPath* nan = l.AddPath();
    nan->AddPoint(std::nan(""), 0, 0, 1.0);
    nan->AddPoint(std::nan(""), 1, 0);
    l.OrderPaths(true);
    l.JoinPaths(0.0005);
    // A spacing of 1e-6 along 1e9 would ask for about 1e15 pieces; the count checked below shows
    // that the splitting is capped.
    l.AddTabs(1e-6, 0, 0);
    EXPECT_LE(l.Count(), 200003);
}
}
