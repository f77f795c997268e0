// Many strokes: areas filled with strokes piled over one another (as older
// tools fill them), strokes in one long row, and strokes apart on a grid.
// The copper united and grown where the strokes lie is the copper one run of
// the polygon library makes, and the work follows the count of strokes, not
// its square.
#include "GerberTestSupport.h"
#include "import/gerber/GerberPolygons.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
enum class Layout { Overlapping, Grid, Row, Filled };

/// `count` strokes of 1 mm, drawn with a 0.5 mm round aperture: overlapping
/// in one row 0.1 mm apart, apart on a grid, apart in one row 2 mm apart,
/// or filling an area in rows, strokes and rows 0.1 mm apart.
std::string Strokes(int count, Layout layout)
{
    std::string t = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n";
    const bool row = layout == Layout::Overlapping || layout == Layout::Row;
    const int perRow = row ? count : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const long pitch = layout == Layout::Grid ? 2540000 : layout == Layout::Row ? 2000000 : 100000;
    for (int k = 0; k < count; ++k)
    {
        const long x = (k % perRow) * pitch, y = row ? 0 : (k / perRow) * pitch;
        t += "X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*X" + std::to_string(x + 1000000) + "Y" + std::to_string(y)
             + "D01*\n";
    }
    return t + "M02*\n";
}

/// The element sets of a file, as the copper is built from them.
std::vector<ClipperLib::Paths> Sets(const std::string& text)
{
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    EXPECT_TRUE(g.Read(GerberTest::Options(), text.data(), text.size()));
    std::vector<ClipperLib::Paths> sets;
    for (const auto& e : g.Elements())
    {
        sets.emplace_back();
        EXPECT_TRUE(e->TrackHulls(sets.back()));
    }
    return sets;
}

double Area(const ClipperLib::Paths& paths)
{
    double a = 0;
    for (const ClipperLib::Path& p : paths) a += ClipperLib::Area(p);
    return a * 1e-12;   // square millimetres
}

ClipperLib::Paths OneRun(const std::vector<ClipperLib::Paths>& sets)
{
    ClipperLib::Paths all, united;
    for (const ClipperLib::Paths& s : sets) all.insert(all.end(), s.begin(), s.end());
    EXPECT_TRUE(GerberPolygons::Combine(united, all, ClipperLib::ctUnion, ClipperLib::pftNonZero));
    return united;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// Processor time of the whole conversion of `text` on this thread alone.
double ConvertSeconds(const std::string& text)
{
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.passHelpers = 0;
    const double start = ThreadSeconds();
    EXPECT_TRUE(g.ConvertText(GerberTest::Options(), text.data(), text.size()));
    return ThreadSeconds() - start;
}
}

TEST(GerberStrokes, CopperUnitedAndGrownWhereItLiesIsTheCopperOfOneRun)
{
    ImportTest::DefaultSettings();
    for (const Layout layout : { Layout::Overlapping, Layout::Grid, Layout::Row, Layout::Filled })
    {
        std::vector<ClipperLib::Paths> sets = Sets(Strokes(1500, layout));
        const ClipperLib::Paths expected = OneRun(sets);
        ClipperLib::Paths united;
        ASSERT_TRUE(GerberPolygons::UniteSpatial(std::move(sets), united));
        EXPECT_EQ(united.size(), expected.size()) << static_cast<int>(layout);
        EXPECT_NEAR(Area(united), Area(expected), 1e-6 * Area(expected)) << static_cast<int>(layout);

        // Grown by the isolation's offset: the outlines a single grow gives.
        ClipperLib::Paths grown, single;
        ASSERT_TRUE(GerberPolygons::GrowSpatial(expected, 0.1, grown));
        ASSERT_TRUE(GerberPolygons::GrowUnited(expected, 0.1, single));
        EXPECT_EQ(grown.size(), single.size()) << static_cast<int>(layout);
        EXPECT_NEAR(Area(grown), Area(single), 1e-6 * Area(single)) << static_cast<int>(layout);
    }
    // Pads with holes in a long row, and a region with a clear opening: each
    // hole stays with its pad when the copper is grown in groups, and each
    // is a contour of its own.
    std::string board = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,1.6X0.8*%\n"
                        "G36*X0Y0D02*X30000000Y0D01*Y5000000D01*X0D01*Y0D01*G37*\n%LPC*%D10*X15000000Y2500000D03*%LPD*%\n";
    for (long k = 0; k < 1200; ++k) board += "X" + std::to_string(k * 2540000) + "Y20000000D03*\n";
    board += "M02*\n";
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    ASSERT_TRUE(g.Read(GerberTest::Options(), board.data(), board.size()));
    g.BuildLayers();
    // Each pad's outline and hole; the region's outline, the ring the clear
    // pad cut, and the copper island its hole leaves.
    EXPECT_EQ(g.GetLayer("Isolation")->Count(), 2 * 1200 + 3);
}

// The time of 4,000 strokes against 1,000 in each layout: about 4 times as
// long when the work follows the count, 16 times when it follows its square
// (as the one run of the library did: 20,000 piled strokes took 23 to 41 s).
// The bound is generous: a loaded machine must not fail it.
TEST(GerberStrokes, WorkFollowsTheCountOfStrokesNotItsSquare)
{
    ImportTest::DefaultSettings();
    for (const Layout layout : { Layout::Overlapping, Layout::Row })
    {
        // The least of three runs: a busy machine only ever adds to a run's
        // processor time (cache and page misses). Below 20 ms the figure is
        // mostly fixed costs, which would make the ratio say nothing.
        const std::string smallText = Strokes(1000, layout), largeText = Strokes(4000, layout);
        double small = 1e9, large = 1e9;
        for (int run = 0; run < 3; ++run)
        {
            small = std::min(small, ConvertSeconds(smallText));
            large = std::min(large, ConvertSeconds(largeText));
        }
        EXPECT_LT(large, 10 * std::max(small, 0.02)) << "layout " << static_cast<int>(layout) << ": " << small << " s, then "
                                                     << large << " s";
    }
}
