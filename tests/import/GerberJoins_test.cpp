// Where the isolation leaves copper joined: pieces that meet once grown by the
// tool's radius, told from one piece that comes near itself.
#include "ImportTestSupport.h"
#include "PcbGeometry.h"
#include "import/gerber/GerberJoins.h"
#include "import/gerber/GerberPolygons.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using PcbGeometry::Point;

/// The copper as the importer holds it: a union in the library's integers.
ClipperLib::Paths United(const PcbGeometry::Copper& copper)
{
    ClipperLib::Paths paths;
    for (const PcbGeometry::Polygon& poly : copper)
    {
        ClipperLib::Path path;
        for (const Point& p : poly) path.emplace_back(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
        paths.push_back(path);
    }
    // Even-odd filling handles nested polygons whichever way they are traced: a point of an island
    // in a ring's hole lies in the outer square, the hole and the island, three polygons, so it is
    // copper. The check is an EXPECT because a fatal assertion cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(GerberPolygons::Combine(paths, ClipperLib::Paths(), ClipperLib::ctUnion, ClipperLib::pftEvenOdd));
    return paths;
}

// Adds the polygon without uniting it, so it must not overlap the copper already there: under the
// even-odd filling in United, an overlap would count twice and turn into a gap.
PcbGeometry::Copper Plus(PcbGeometry::Copper copper, const PcbGeometry::Polygon& more)
{
    copper.push_back(more);
    return copper;
}

TEST(GerberJoins, PiecesThatMeetGrownAreFoundWhereTheyMeet)
{
    using PcbGeometry::Rectangle;
    using PcbGeometry::Circle;
    const PcbGeometry::Copper ring = PcbGeometry::Combine({ Rectangle(0, 0, 4, 4) }, { Rectangle(1, 1, 3, 3) });
    const PcbGeometry::Copper thinRing = PcbGeometry::Combine({ Rectangle(0, 0, 2, 2) }, { Rectangle(0.1, 0.1, 1.9, 1.9) });
    // The slot between the arms runs from x 1 to 1.1 and closes once both sides grow by 0.1, but
    // the arms are one piece through the base, so no place is expected.
    const PcbGeometry::Copper u = PcbGeometry::Combine({ Rectangle(0, 0, 3, 1), Rectangle(0, 0, 1, 3), Rectangle(1.1, 0, 3, 3) });
    const struct
    {
        const char* name;
        PcbGeometry::Copper copper;
        std::vector<Point> places;
    } cases[] = {
        { "squares 0.19 apart", { Rectangle(0, 0, 1, 1), Rectangle(1.19, 0, 2.19, 1) }, { { 1.095, 0.5 } } },
        { "squares 0.21 apart", { Rectangle(0, 0, 1, 1), Rectangle(1.21, 0, 2.21, 1) }, {} },
        // The growths overlap in a frame round the island: a point of it.
        { "an island 0.15 inside a ring's hole", Plus(ring, Rectangle(1.15, 1.15, 2.85, 2.85)), { { NAN, NAN } } },
        { "an island 0.25 inside a ring's hole", Plus(ring, Rectangle(1.25, 1.25, 2.75, 2.75)), {} },
        { "a ring of a thin wall alone", thinRing, {} },
        { "a U whose arms are 0.1 apart", u, {} },
        { "three discs in a row 0.15 apart", { Circle(0, 0, 1), Circle(2.15, 0, 1), Circle(4.3, 0, 1) },
          { { 1.075, 0 }, { 3.225, 0 } } },
        { "two meeting pairs far apart",
          { Rectangle(0, 0, 1, 1), Rectangle(1.1, 0, 2, 1), Rectangle(50, 50, 51, 51), Rectangle(50, 51.05, 51, 52) },
          { { 1.05, 0.5 }, { 50.5, 51.025 } } },
    };
    // Both sides of a gap grow by this, so gaps below 0.2 close: 0.19 gives a place, midway at
    // 1.095, and 0.21 gives none.
    const double radius = 0.1;
    for (const auto& c : cases)
    {
        const ClipperLib::Paths copper = United(c.copper);
        std::vector<GerberJoins::Place> found;
        ASSERT_TRUE(GerberJoins::Find(copper, radius, found)) << c.name;
        // Places are matched by index below, so the lists above also fix the order in which Find
        // returns them.
        ASSERT_EQ(found.size(), c.places.size()) << c.name;
        for (size_t k = 0; k < found.size(); ++k)
        {
            // In the gap: off the copper, and nearer to it than the tool's diameter.
            const Point at{ found[k].x, found[k].y };
            double gap = HUGE_VAL;
            for (const PcbGeometry::Polygon& poly : c.copper)
                for (size_t e = 0, j = poly.size() - 1; e < poly.size(); j = e++)
                    gap = std::min(gap, PcbGeometry::PointSegment(at, poly[j], poly[e]));
            EXPECT_FALSE(PcbGeometry::Inside(at, c.copper)) << c.name;
            EXPECT_LE(gap, 2 * radius) << c.name;
            // A NaN place counts in the number expected but leaves its position open; the gap
            // checks above still apply to it.
            if (std::isnan(c.places[k].x)) continue;
            EXPECT_NEAR(found[k].x, c.places[k].x, 0.15) << c.name;
            EXPECT_NEAR(found[k].y, c.places[k].y, 0.15) << c.name;
        }
        ClipperLib::Paths grown;
        ASSERT_TRUE(GerberPolygons::GrowUnited(copper, radius, grown));
        // AnyMet must agree with Find on whether pieces meet, also for the U, whose growth closes
        // on itself without joining two pieces.
        EXPECT_EQ(GerberJoins::AnyMet(copper, grown), !c.places.empty()) << c.name;
    }
}
}
