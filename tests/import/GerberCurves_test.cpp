// The copper's curves as the outlines stand for them: arcs of tracks and of
// regions hold all the copper the file draws, and stand beyond it by a few
// micrometres only; the steps that make it so.
#include "GerberTestSupport.h"
#include "PcbGeometry.h"
#include "core/MathUtil.h"
#include "import/gerber/GerberCurves.h"
#include "import/gerber/GerberPolygons.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
using PcbGeometry::Point;

TEST(GerberCurves, StepsAreAsFewAsTheirBoundAllows)
{
    const struct { double radius, sweep, reach; } cases[] = {
        { 10, MathUtil::Pi / 2, 0.1 }, { 0.5, -MathUtil::Pi, 0.1 }, { 3, MathUtil::TwoPi, 0 }, { 0.15, 1, 0.5 }, { 50, 0.3, 0.1 },
    };
    for (const auto& c : cases)
    {
        const int within = GerberCurves::StepsWithin(c.radius, c.sweep, GerberCurves::trackArcDepth);
        const double half = std::fabs(c.sweep) / within / 2;
        EXPECT_LE(c.radius * (1 - std::cos(half)), GerberCurves::trackArcDepth + 1e-15) << c.radius;
        // One step fewer would cut deeper.
        EXPECT_GT(c.radius * (1 - std::cos(std::fabs(c.sweep) / (within - 1) / 2)), GerberCurves::trackArcDepth) << c.radius;
        const int around = GerberCurves::StepsAround(c.radius, c.sweep, c.reach);
        const double grown = c.radius + c.reach;
        EXPECT_LE(grown / std::cos(std::fabs(c.sweep) / around / 2) - grown, GerberCurves::excess + 1e-15) << c.radius;
        EXPECT_GT(grown / std::cos(std::fabs(c.sweep) / (around - 1) / 2) - grown, GerberCurves::excess) << c.radius;
    }
    // No arc to follow, or none worth more: one step; sides that touch a
    // tiny arc still meet near it (a quarter turn at most); a huge one is
    // bounded.
    EXPECT_EQ(GerberCurves::StepsWithin(0, 1, 0.001), 1);
    EXPECT_EQ(GerberCurves::StepsAround(-1, 1, 0.1), 1);
    EXPECT_EQ(GerberCurves::StepsAround(1, std::nan(""), 0.1), 1);
    EXPECT_EQ(GerberCurves::StepsWithin(1, HUGE_VAL, 0.001), 1);
    EXPECT_EQ(GerberCurves::StepsAround(1e-6, MathUtil::TwoPi, 0), 4);
    EXPECT_EQ(GerberCurves::StepsAround(1e9, MathUtil::TwoPi, 0.1), GerberCurves::maxPoints);
}

/// The elements `text` reads into, with the options' tool of 0.2 mm.
struct Read
{
    explicit Read(const std::string& text)
    {
        ImportTest::DefaultSettings();
        g.SetOutput(&out);
        g.Read(GerberTest::Options(), text.data(), text.size());
    }
    Gerber2GCode g;
    StringLinesSink out;
};

/// Whether p lies in the polygons (even-odd) or within `slack` of an edge.
bool Holds(const ClipperLib::Paths& paths, Point p, double slack)
{
    const ClipperLib::IntPoint q(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
    int inside = 0;
    double nearest = HUGE_VAL;
    for (const ClipperLib::Path& path : paths)
    {
        if (ClipperLib::PointInPolygon(q, path) != 0) ++inside;
        for (size_t k = 0, j = path.size() - 1; k < path.size(); j = k++)
            nearest = std::min(nearest, PcbGeometry::PointSegment(p, { path[j].X / 1e6, path[j].Y / 1e6 },
                                                                  { path[k].X / 1e6, path[k].Y / 1e6 }));
    }
    return inside % 2 == 1 || nearest <= slack;
}

/// The farthest a vertex of the polygons lies from the copper.
double Beyond(const ClipperLib::Paths& paths, const std::function<double(Point)>& copper)
{
    double farthest = 0;
    for (const ClipperLib::Path& path : paths)
        for (const ClipperLib::IntPoint& q : path) farthest = std::max(farthest, copper({ q.X / 1e6, q.Y / 1e6 }));
    return farthest;
}

/// Gerber's six decimals of a millimetre.
std::string Fixed(double mm) { return std::to_string(std::llround(mm * 1e6)); }

// A track along an arc: its outline holds the whole band (both edges and the
// round ends), however few chords the curve tolerance gives the centre line,
// and stands beyond it by little: a round aperture's band by the curves'
// excess; where the arc is tighter than the aperture, or the aperture a
// rectangle, by the depth of the chords of its steps twice besides.
TEST(GerberCurves, TrackArcsHoldTheirWholeBand)
{
    const struct { double radius, from, to, width; bool counterClockwise; const char* aperture; double beyond; } cases[] = {
        { 0.5, 0, 90, 0.3, true, "C", GerberCurves::excess },
        { 3, 180, 0, 0.3, false, "C", GerberCurves::excess },
        { 10, 60, 120, 0.2, true, "C", GerberCurves::excess },
        { 50, 100, 70, 0.15, false, "C", GerberCurves::excess },
        { 2, 30, 390, 0.3, true, "C", GerberCurves::excess },   // a whole circle: it ends where it began
        { 0.1, 0, 270, 0.3, true, "C", GerberCurves::excess },  // tighter than the aperture
        { 3, 0, 120, 0.3, true, "O", GerberCurves::excess },    // an oval sweeps its size X round
        { 3, 0, 120, 0.3, true, "R", 2 * GerberCurves::trackArcDepth },
    };
    for (const auto& c : cases)
    {
        const double a0 = c.from * MathUtil::Pi / 180, a1 = c.to * MathUtil::Pi / 180;
        const Point start{ c.radius * std::cos(a0), c.radius * std::sin(a0) }, end{ c.radius * std::cos(a1), c.radius * std::sin(a1) };
        const std::string size = std::to_string(c.width) + (c.aperture[0] == 'C' ? "" : "X" + std::to_string(c.width));
        const Read r("%FSLAX46Y46*%%MOMM*%%ADD10" + std::string(c.aperture) + "," + size + "*%D10*G75*X" + Fixed(start.x) + "Y" + Fixed(start.y)
                     + "D02*" + (c.counterClockwise ? "G03" : "G02") + "X" + Fixed(end.x) + "Y" + Fixed(end.y) + "I" + Fixed(-start.x)
                     + "J" + Fixed(-start.y) + "D01*M02*");
        ASSERT_EQ(r.g.Elements().size(), 1u) << c.radius;
        const GerberElement& e = *r.g.Elements()[0];
        ASSERT_EQ(e.arcs.size(), 1u);
        ClipperLib::Paths outline;
        ASSERT_TRUE(e.TrackHulls(outline));
        ASSERT_TRUE(GerberPolygons::Combine(outline, ClipperLib::Paths(), ClipperLib::ctUnion, ClipperLib::pftNonZero));
        // The band counter-clockwise from its lower angle.
        const double low = c.counterClockwise ? a0 : a1;
        double high = c.counterClockwise ? a1 : a0;
        while (high <= low) high += MathUtil::TwoPi;
        // A rectangle sweeps its own corners round; the band of a round
        // aperture, a disc at each end.
        const bool square = c.aperture[0] == 'R';
        const double half = c.width / 2;
        const auto band = [&](Point p) {
            if (!square) return PcbGeometry::Exact::ArcBand(p, { 0, 0 }, c.radius, low, high, c.width);
            double nearest = HUGE_VAL;
            for (int k = 0; k <= 20000; ++k)
            {
                const double a = low + (high - low) * k / 20000;
                nearest = std::min(nearest, PcbGeometry::Exact::Box(p, { c.radius * std::cos(a), c.radius * std::sin(a) }, c.width, c.width));
            }
            return nearest;
        };
        for (int k = 0; k <= 2000; ++k)
        {
            const double a = low + (high - low) * k / 2000;
            const Point centre{ c.radius * std::cos(a), c.radius * std::sin(a) };
            std::vector<Point> edge;
            if (square)
                edge = { { centre.x - half, centre.y - half }, { centre.x + half, centre.y - half }, { centre.x + half, centre.y + half },
                         { centre.x - half, centre.y + half } };
            else
                for (const double r : { c.radius - half, c.radius + half })
                    if (r > 0) edge.push_back({ r * std::cos(a), r * std::sin(a) });
            for (const Point p : edge) ASSERT_TRUE(Holds(outline, p, 2e-6)) << c.radius << ": the band's edge at " << p.x << ", " << p.y;
        }
        for (const double a : { low, high })
            for (int k = 0; k < 360 && !square; ++k)
            {
                // The round ends.
                const Point p{ c.radius * std::cos(a) + half * std::cos(k * MathUtil::Pi / 180),
                               c.radius * std::sin(a) + half * std::sin(k * MathUtil::Pi / 180) };
                ASSERT_TRUE(Holds(outline, p, 2e-6)) << c.radius << ": the end at " << p.x << ", " << p.y;
            }
        EXPECT_LE(Beyond(outline, band), c.beyond) << c.radius << c.aperture;
        // The centre line keeps the file's chords.
        EXPECT_LT(e.points.size(), 120u) << c.radius;
    }
}

// A region's arcs, convex or a bite out of it, traced either way round: the
// outline holds the whole region and stands beyond it by the excess at most.
TEST(GerberCurves, RegionArcsHoldTheRegion)
{
    PcbGeometry::Outline exact;
    exact.To(0, 0).To(10, 0).Arc(8, 3, 2, 0, 90).To(0, 5).Arc(0, 2.5, 1.5, 90, -90).To(0, 0);
    const std::string counterClockwise = "X0Y0D02*X10000000Y0D01*X10000000Y3000000D01*G03X8000000Y5000000I-2000000J0D01*"
                                         "G01X0Y5000000D01*X0Y4000000D01*G02X0Y1000000I0J-1500000D01*G01X0Y0D01*";
    const std::string clockwise = "X0Y0D02*X0Y1000000D01*G03X0Y4000000I0J1500000D01*G01X0Y5000000D01*X8000000Y5000000D01*"
                                  "G02X10000000Y3000000I0J-2000000D01*G01X10000000Y0D01*X0Y0D01*";
    for (const std::string& contour : { counterClockwise, clockwise })
    {
        const Read r("%FSLAX46Y46*%%MOMM*%G75*G36*" + contour + "G37*M02*");
        ASSERT_EQ(r.g.Elements().size(), 1u);
        const GerberElement& e = *r.g.Elements()[0];
        ASSERT_EQ(e.arcs.size(), 2u);
        ClipperLib::Paths outline;
        ASSERT_TRUE(e.RegionOutline(0, outline, 0.1));
        for (const Point p : exact.points) ASSERT_TRUE(Holds(outline, p, 2e-6)) << p.x << ", " << p.y;
        EXPECT_LE(Beyond(outline, [&](Point p) { return PcbGeometry::Exact::Polygon(p, exact.points); }), GerberCurves::excess);
    }
}
}
