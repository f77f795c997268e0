// The milling layers built from the copper: isolation contours at the tool's
// distance, holes, clear polarity, tracks, the copper-clearing raster,
// marks and mirroring, and elements that cannot be made.
#include "GerberTestSupport.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include "core/MathUtil.h"
#include <algorithm>
#include <cstring>

namespace
{
using GerberTest::Lines;

// Reads a Gerber text and builds its layers under one curve tolerance. The tolerance is handed in
// and the sink set before Read, so that both steps use it and their messages land in out.lines.
// WriteProgram is left to the tests that need it.
struct Built
{
    Built(const std::string& text, const ImportGerberOptions& o, double tolerance = 0.05)
    {
        ImportTest::DefaultSettings();
        SettingsDataInstance.curveTolerance = tolerance;
        ImportTest::HandInSettings();
        g.SetOutput(&out);
        g.Read(o, text.data(), text.size());
        g.BuildLayers();
    }
    // Puts the defaults back, so that a test's tolerance does not carry over into the next one.
    ~Built() { ImportTest::DefaultSettings(); }
    const ImportLayer& Layer(const char* name) { return *g.GetLayer(name); }
    Gerber2GCode g;
    StringLinesSink out;
};

/// Smallest and largest distance of a path's vertices from (cx, cy).
std::pair<double, double> RadiusRange(const ImportPath& p, double cx, double cy)
{
    // A path without vertices gives (1e300, 0), which fits no real radius. Only vertices are
    // measured: on a circle the middles of the segments lie nearer the centre.
    double lo = 1e300, hi = 0;
    for (const ImportVertex& v : p.Vertices())
    {
        const double r = GerberTest::Radius(v.pos.X(), v.pos.Y(), cx, cy);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return { lo, hi };
}

/// The paths' radius ranges about (cx, cy), smallest first.
std::vector<std::pair<double, double>> Rings(const ImportLayer& layer, double cx, double cy)
{
    std::vector<std::pair<double, double>> rings;
    for (int k = 0; k < layer.Count(); ++k) rings.push_back(RadiusRange(*layer.Path(k), cx, cy));
    // Pairs sort by their smallest radius, so nested contours come innermost first and the tests
    // can index them whatever order the layer holds them in.
    std::sort(rings.begin(), rings.end());
    return rings;
}

// The format has four decimals: X100000 is 10 mm, so this is a pad of radius 0.5 about (10, 10).
const char* const roundPad = "%FSLAX24Y24*%%MOMM*%%ADD10C,1.0*%D10*X100000Y100000D03*";

TEST(GerberPasses, IsolationOfARoundPadIsACircleOfPadPlusToolRadius)
{
    for (const double tolerance : { 0.001, 0.05 })
    {
        Built b(roundPad, GerberTest::Options(), tolerance);
        const ImportLayer& iso = b.Layer("Isolation");
        ASSERT_EQ(iso.Count(), 1);
        const ImportPath& p = *iso.Path(0);
        EXPECT_GE(p.Count(), 13);
        const auto range = RadiusRange(p, 10, 10);
        EXPECT_NEAR(range.first, 0.6, tolerance) << tolerance;
        EXPECT_NEAR(range.second, 0.6, tolerance) << tolerance;
        // Closed, and never nearer the pad than the tool allows beyond the tolerance.
        EXPECT_EQ(p.Vertices().front().pos.X(), p.Vertices().back().pos.X());
        EXPECT_EQ(p.Vertices().front().pos.Y(), p.Vertices().back().pos.Y());
        // After BuildLayers the height is still unset, held as NaN.
        EXPECT_TRUE(std::isnan(p.Vertices().front().pos.Z()));
    }
}

TEST(GerberPasses, PassesGrowByEightTenthsOfTheStep)
{
    struct Case { double tool; double radii[3]; };
    const Case cases[] = { { 0.2, { 0.6, 0.68, 0.76 } }, { 0.0, { 0.5, 0.66, 0.82 } } };
    for (const Case& c : cases)
    {
        ImportGerberOptions o = GerberTest::Options();
        o.CutModeToolDiameter = c.tool;
        o.CutModePasses = 3;
        Built b(roundPad, o, 0.001);
        const auto rings = Rings(b.Layer("Isolation"), 10, 10);
        ASSERT_EQ(rings.size(), 3u);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(rings[k].first, c.radii[k], 0.002) << c.tool << " pass " << k;
            EXPECT_NEAR(rings[k].second, c.radii[k], 0.002) << c.tool << " pass " << k;
        }
    }
}

TEST(GerberPasses, PadHolesAreCutOutOfThePads)
{
    const char* text = "%FSLAX24Y24*%%MOMM*%%ADD10C,1.6X0.8*%D10*X0Y0D03*";
    Built b(text, GerberTest::Options(), 0.001);
    const auto rings = Rings(b.Layer("Isolation"), 0, 0);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NEAR(rings[0].second, 0.3, 0.002);   // the hole shrunk by the tool radius
    EXPECT_NEAR(rings[1].first, 0.9, 0.002);
    ImportGerberOptions o = GerberTest::Options();
    o.UsePadsWithHoles = false;
    Built solid(text, o, 0.001);
    EXPECT_EQ(solid.Layer("Isolation").Count(), 1);
}

TEST(GerberPasses, ClearPolarityCutsAnOpeningThatTheToolKeepsClearOf)
{
    // A 10 mm copper square with a clear round opening of radius 1 at its centre.
    const char* text = "%FSLAX24Y24*%%MOMM*%%ADD10C,2.0*%D10*G36*X0Y0D02*X100000Y0D01*Y100000D01*X0D01*Y0D01*G37*"
                       "%LPC*%X50000Y50000D03*";
    Built b(text, GerberTest::Options(), 0.001);
    const auto rings = Rings(b.Layer("Isolation"), 5, 5);
    ASSERT_EQ(rings.size(), 2u);
    // Inside the opening, the tool's radius away from its edge.
    EXPECT_NEAR(rings[0].second, 0.9, 0.002);
    EXPECT_NEAR(rings[0].first, 0.9, 0.002);
    // Corners must stay sharp: with a half side of 5.1 they lie at 7.212, where rounded ones would
    // reach only 5 * sqrt(2) + 0.1 = 7.171, well outside the tolerance.
    EXPECT_NEAR(rings[1].second, 5.1 * std::sqrt(2.0), 0.002);   // the grown square's corners
}

// The outline is the convex hull of the square at both ends of the track: two of the eight corners
// fall inside it, which leaves six. The sweep adds 10 times the height of 1 and 5 times the width
// of 1.
TEST(GerberPasses, ADiagonalRectangleTrackIsAHexagon)
{
    ImportTest::DefaultSettings();
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    const std::string text = "%FSLAX24Y24*%%MOMM*%%ADD10R,1X1*%D10*X0Y0D02*X100000Y50000D01*";
    g.Read(GerberTest::Options(), text.data(), text.size());
    ASSERT_EQ(g.Elements().size(), 1u);
    ClipperLib::Paths set;
    ASSERT_TRUE(g.Elements()[0]->TrackOutline(0, set));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].size(), 6u);
    // The square and the area it sweeps along (10, 5).
    EXPECT_NEAR(std::fabs(ClipperLib::Area(set[0])) / 1e12, 1 + 10 + 5, 1e-6);
}

TEST(GerberPasses, OutOfRangeCoordinatesAreReportedAndTheRestMade)
{
    const char* text = "%FSLAX24Y24*%%MOMM*%%ADD10C,1.0*%D10*\nX99999999999999999Y0D03*\nX0Y0D03*\n"
                       "X0Y0D02*X999999999999999999999999Y0D01*\n";
    ImportGerberOptions o = GerberTest::Options();
    o.CutModeCenterline = true;
    o.MarkPadsCircle = true;
    o.CutModePasses = 2;
    Built b(text, o);
    // The pad in range gives one contour for each of the two passes; the flash and the track out
    // of range add nothing to the layers.
    EXPECT_EQ(b.Layer("Isolation").Count(), 2);
    EXPECT_EQ(b.Layer("MarkPads").Count(), 1);
    EXPECT_EQ(b.Layer("Centerline").Count(), 0);
    // Each once, whichever pass met it first.
    EXPECT_EQ(b.out.lines, Lines({ "%", ";ERROR: Coordinate out of range; line:2",
                                   ";ERROR: Coordinate out of range; line:4" }));
    // This comes after the comparison above because the program's lines go to the same sink. The
    // search then shows that neither a refused coordinate nor an unset height is written as a
    // number.
    b.g.WriteProgram();
    for (const std::string& l : b.out.lines)
        EXPECT_TRUE(l[0] == ';' || (l.find("nan") == std::string::npos && l.find("inf") == std::string::npos)) << l;
}

TEST(GerberPasses, CopperClearingKeepsItsMarginAndStep)
{
    ImportGerberOptions o = GerberTest::Options();
    o.ClearCopperEnabled = true;
    o.ClearCopperToolDiameter = 0.8;
    o.ClearCopperBorder = 2;
    Built b(roundPad, o, 0.001);
    const auto boundary = Rings(b.Layer("ClearCopper"), 10, 10);
    ASSERT_EQ(boundary.size(), 1u);
    EXPECT_NEAR(boundary[0].first, 0.95, 0.002);   // 0.5 + 0.45
    const ImportLayer& raster = b.Layer("ClearCopperClean");
    ASSERT_GT(raster.Count(), 0);
    double minY = 1e300;
    for (int k = 0; k < raster.Count(); ++k)
        for (const ImportVertex& v : raster.Path(k)->Vertices()) minY = std::min(minY, v.pos.Y());
    // The raster reaches the border of 2 beyond the boundary, so its lowest line must lie at 10 -
    // 0.95 - 2 = 7.05 or below.
    EXPECT_LT(minY, 10 - 0.95 - 2 + 1e-9);
    for (int k = 0; k < raster.Count(); ++k)
    {
        const auto& v = raster.Path(k)->Vertices();
        for (size_t i = 0; i + 1 < v.size(); ++i)
        {
            const double y = v[i].pos.Y();
            // Lines lie 0.32 apart, 0.8 of the tool's radius of 0.4, counted from the lowest one.
            const double steps = (y - minY) / 0.32;
            EXPECT_NEAR(steps, std::round(steps), 1e-6);
            if (v[i + 1].pos.Y() != y) continue;
            // A segment on a line that crosses the boundary stays 0.32 from it.
            const double dy = y - 10;
            if (std::fabs(dy) >= 0.95) continue;
            const double half = std::sqrt(0.95 * 0.95 - dy * dy);
            const double lo = std::min(v[i].pos.X(), v[i + 1].pos.X()), hi = std::max(v[i].pos.X(), v[i + 1].pos.X());
            EXPECT_TRUE(hi <= 10 - half - 0.32 + 0.01 || lo >= 10 + half + 0.32 - 0.01) << lo << " " << hi << " y " << y;
        }
    }
}

TEST(GerberPasses, MarksAndMirroring)
{
    ImportGerberOptions o = GerberTest::Options();
    o.CutModeIsolation = false;
    o.MarkPadsCircle = true;
    o.DrillPadsOval = true;
    o.Mirror = true;
    Built b("%FSLAX24Y24*%%MOMM*%%ADD10C,1*%%ADD11O,2X1*%D10*X100000Y0D03*X600000Y0D03*D11*X300000Y0D03*", o);
    b.g.WriteProgram();
    // The two round pads are marked and the oval one is not; it goes to DrillPads instead, since
    // each option picks by shape.
    const ImportLayer& marks = b.Layer("MarkPads");
    ASSERT_EQ(marks.Count(), 2);
    std::vector<double> xs = { marks.Path(0)->Vertex(0)->pos.X(), marks.Path(1)->Vertex(0)->pos.X() };
    std::sort(xs.begin(), xs.end());
    // Marks span 10 .. 60: the width is 50, X 10 becomes 40.
    EXPECT_DOUBLE_EQ(xs[0], -10);
    EXPECT_DOUBLE_EQ(xs[1], 40);
    ASSERT_EQ(b.Layer("DrillPads").Count(), 1);
    // The oval at 30 becomes 50 - 30 = 20: it is mirrored about the same width as the marks,
    // though it is alone in its layer.
    EXPECT_DOUBLE_EQ(b.Layer("DrillPads").Path(0)->Vertex(0)->pos.X(), 20);
}

TEST(GerberPasses, FilesWithoutGeometry)
{
    EXPECT_EQ(GerberTest::Convert("G04 only a comment*\nM02*\n"), Lines({ "%", "(no elements)", "%" }));
    EXPECT_EQ(GerberTest::Convert(""), Lines({ "%", "(no elements)", "%" }));
}
}

namespace
{
double SegmentDistance(double px, double py, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
    const double ax = a.X / 1e6, ay = a.Y / 1e6, bx = b.X / 1e6, by = b.Y / 1e6;
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    // len is the squared length, so t is the foot of the perpendicular as a fraction of the
    // segment; clamping it keeps to the nearer end. For (5, 1) and a segment from (0, 0) to (4,
    // 0), t is 20 / 16, clamped to 1, and the distance is 1.414. Two equal ends give t = 0 and the
    // distance to that point.
    double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

/// The copper of the file: every element at offset 0, clear ones cut away.
ClipperLib::Paths Copper(const Gerber2GCode& g)
{
    // Elements are applied in file order, since a clear one cuts only what was drawn before it.
    // Clipper takes its own copy of the paths added, so the result can replace copper although
    // copper was also the subject.
    ClipperLib::Paths copper, set;
    for (const auto& e : g.Elements())
    {
        set.clear();
        if (e->kind == GerberElement::kindFlash) e->FlashOutline(0, set);
        if (e->kind == GerberElement::kindTrack) e->TrackOutline(0, set);
        if (e->kind == GerberElement::kindRegion) e->RegionOutline(0, set);
        ClipperLib::Clipper c;
        c.AddPaths(copper, ClipperLib::ptSubject, true);
        c.AddPaths(set, ClipperLib::ptClip, true);
        c.Execute(e->clear ? ClipperLib::ctDifference : ClipperLib::ctUnion, copper, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
    }
    return copper;
}
}

TEST(GerberPasses, NoIsolationPathCutsIntoCopper)
{
    // The clear pad at (7.5, 5) lies within the region, which spans 6 to 9 by 4 to 6, so contours
    // inside an opening are tested as well as those around copper.
    const char* text =
        "%FSLAX34Y34*%%MOMM*%%ADD10C,0.8*%%ADD11R,2X1*%%ADD12O,2.4X1.2*%%ADD13P,1.8X6X30*%%ADD14C,0.25*%"
        "%AMTH*7,0,0,1.6,1.2,0.2,45*%%ADD15TH*%"
        "D10*X20000Y20000D03*D11*X50000Y20000D03*D12*X80000Y20000D03*D13*X20000Y50000D03*D15*X50000Y50000D03*"
        "D14*X20000Y20000D02*X50000Y20000D01*G75*G03X50000Y50000I0J15000D01*X80000Y80000D01*"
        "G36*X60000Y40000D02*X90000Y40000D01*Y60000D01*X60000D01*Y40000D01*G37*%LPC*%D10*X75000Y50000D03*";
    ImportTest::DefaultSettings();
    SettingsDataInstance.curveTolerance = 0.01;
    ImportTest::HandInSettings();
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.Read(GerberTest::Options(), text, std::strlen(text));
    const ClipperLib::Paths copper = Copper(g);
    g.BuildLayers();
    const ImportLayer& iso = *g.GetLayer("Isolation");
    ASSERT_GT(iso.Count(), 3);
    int checked = 0;
    for (int k = 0; k < iso.Count(); ++k)
    {
        const auto& v = iso.Path(k)->Vertices();
        // The start and the middle of each segment are tested; its end is the start of the next.
        // The middle matters because a chord can sag towards the copper between two vertices that
        // keep their distance.
        for (size_t i = 0; i + 1 < v.size(); ++i)
            for (const double t : { 0.0, 0.5 })
            {
                const double x = v[i].pos.X() + t * (v[i + 1].pos.X() - v[i].pos.X());
                const double y = v[i].pos.Y() + t * (v[i + 1].pos.Y() - v[i].pos.Y());
                double nearest = 1e300;
                int inside = 0;
                for (const ClipperLib::Path& p : copper)
                {
                    for (size_t j = 0; j < p.size(); ++j) nearest = std::min(nearest, SegmentDistance(x, y, p[j], p[(j + 1) % p.size()]));
                    // PointInPolygon gives 0 outside, 1 inside and -1 on the edge, so a point on
                    // the edge counts as in. In an opening a point lies in both the outer outline
                    // and the hole, which makes 2: an even count means off the copper.
                    inside += ClipperLib::PointInPolygon(ClipperLib::IntPoint(MathUtil::ToFixed6(x), MathUtil::ToFixed6(y)), p) != 0;
                }
                EXPECT_EQ(inside % 2, 0) << x << " " << y;
                // The tool's radius of 0.1, less the curve tolerance of 0.01 and 0.001 for
                // rounding.
                EXPECT_GE(nearest, 0.1 - 0.011) << x << " " << y;
                ++checked;
            }
    }
    EXPECT_GT(checked, 100);
    ImportTest::DefaultSettings();
}

TEST(GerberPasses, PassesGrownSideBySideEqualThoseGrownOneByOne)
{
    // Pads in rows joined by tracks, one track dangling, pads with holes; the
    // last offset is refused.
    const char* text = "%FSLAX34Y34*%%MOMM*%%ADD10C,1.6X0.8*%%ADD11R,1.5X1.5*%%ADD12C,0.3*%"
                       "D10*X0Y0D03*D11*X25400Y0D03*D10*X50800Y0D03*D11*X0Y25400D03*"
                       "D12*X0Y0D02*X25400Y0D01*X50800Y12700D01*X0Y25400D02*X25400Y25400D01*";
    ImportTest::DefaultSettings();
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.Read(GerberTest::Options(), text, std::strlen(text));
    const ClipperLib::Paths copper = Copper(g);
    ASSERT_FALSE(copper.empty());
    // 0.7 exceeds both the holes' radius of 0.4 and half the gap of 0.99 between neighbouring
    // pads, so holes close and pads merge. The offset of 1e7 mm must come back as an empty pass
    // without disturbing the others.
    const std::vector<double> offsets = { 0.1, 0.18, 0.26, 0.7, 1e7 };
    const std::vector<ClipperLib::Paths> oneByOne = Gerber2GCode::GrowPasses(copper, offsets, 0);
    ASSERT_EQ(oneByOne.size(), offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k)
    {
        ClipperLib::Paths alone;
        Gerber2GCode::GrowPass(copper, offsets[k], alone);
        // Paths are compared vertex by vertex, so the order of paths and their starting points
        // must agree too, not just the area.
        EXPECT_EQ(alone, oneByOne[k]) << k;
        EXPECT_EQ(alone.empty(), k + 1 == offsets.size()) << k;
    }
    EXPECT_NE(oneByOne[1], oneByOne[0]);
    for (const size_t helpers : { 1, 2, 4 }) EXPECT_EQ(Gerber2GCode::GrowPasses(copper, offsets, helpers), oneByOne) << helpers;
}

TEST(GerberPasses, ProgramIsTheSameWhateverTheHelpersTake)
{
    // More elements than one window of outlines; dark and clear runs; an
    // element out of range and a region without area among them, whose
    // messages must keep their place.
    std::string text = "%FSLAX34Y34*%%MOMM*%%ADD10C,1.6X0.8*%%ADD11R,1.5X1.5*%%ADD12O,2X1.2*%%ADD13C,0.3*%";
    // 2,100 pads, each with a track to the next column; tracks of odd columns end half a row
    // higher.
    for (int row = 0; row < 21; ++row)
        for (int col = 0; col < 100; ++col)
        {
            const int x = col * 25400, y = row * 25400;
            text += "D1" + std::to_string(col % 3) + "*X" + std::to_string(x) + "Y" + std::to_string(y) + "D03*";
            text += "D13*X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*X" + std::to_string(x + 25400) + "Y" +
                    std::to_string(y + (col % 2 ? 12700 : 0)) + "D01*";
            // The region's three points lie on one line, so it encloses nothing. Both elements sit
            // near the middle of the run, with good ones before and after them.
            if (row == 10 && col == 50) text += "X999999999999Y0D01*G36*X0Y0D02*X10000Y0D01*X20000Y0D01*G37*";
        }
    // Order decides the result here: the clear flashes remove copper at columns 10 and 20 of row
    // 10, then the dark square puts some back at the first.
    text += "%LPC*%D10*X254000Y254000D03*X508000Y254000D03*%LPD*%D11*X254000Y254000D03*";
    ImportGerberOptions o = GerberTest::Options();
    o.CutModePasses = 2;
    // Each run has default settings and its own converter and sink, so runs differ in the helpers
    // alone. passHelpers is set before ConvertText, which does the whole conversion.
    auto program = [&](int helpers) {
        ImportTest::DefaultSettings();
        Gerber2GCode g;
        StringLinesSink out;
        g.SetOutput(&out);
        g.passHelpers = helpers;
        g.ConvertText(o, text.data(), text.size());
        return out.lines;
    };
    const Lines alone = program(0);
    ASSERT_GT(alone.size(), 1000u);
    EXPECT_EQ(GerberTest::Starting(alone, ";ERROR: Coordinate out of range").size(), 1u);
    EXPECT_EQ(GerberTest::Starting(alone, ";Region without area").size(), 1u);
    // Comparing as a bool keeps a failure's message to the number of helpers, not two programs of
    // over a thousand lines.
    for (const int helpers : { 1, 3 }) EXPECT_TRUE(program(helpers) == alone) << helpers;
}
