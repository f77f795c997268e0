// Apertures and macros: the outlines of each kind, the AD rules, and every
// macro primitive with its expressions, exposures and rotations.
#include "GerberTestSupport.h"
#include "core/MathUtil.h"
#include "core/SettingsData.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/gerber/GerberStandardApertures.h"
#include "import/gerber/GerberPolygons.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace
{
using GerberTest::Lines;

struct Defined
{
    explicit Defined(const std::string& text)
    {
        ImportTest::DefaultSettings();
        g.SetOutput(&out);
        g.Read(GerberTest::Options(), text.data(), text.size());
    }
    const GerberAperture* Aperture(size_t k) const { return k < g.Apertures().size() ? g.Apertures()[k].get() : nullptr; }
    Gerber2GCode g;
    StringLinesSink out;
};

GerberPointList Outline(const GerberAperture& a)
{
    GerberPointList p;
    a.GetOutline(p);
    return p;
}

GerberPointList Hole(const GerberAperture& a)
{
    GerberPointList p;
    a.GetHoleOutline(p);
    return p;
}

TEST(GerberApertures, CirclePointsFollowTheCurveTolerance)
{
    ImportTest::DefaultSettings();
    EXPECT_EQ(GerberAperture::CirclePoints(0.3), 12);   // 11, raised to 12
    EXPECT_EQ(GerberAperture::CirclePoints(5.0), 45);
    EXPECT_EQ(GerberAperture::CirclePoints(0.0), 12);   // not a number
    EXPECT_EQ(GerberAperture::CirclePoints(1e9), GerberAperture::maxCirclePoints);
}

// A circle that adds copper is a polygon whose sides touch it from outside;
// one that takes copper away (a hole) a polygon within it. Either way the
// polygon, grown by the isolation's offset, stands no more than 0.0045 mm
// beyond the circle grown as far, and has at least the tolerance's points.
TEST(GerberApertures, CirclesHoldTheCopperAndStandBeyondItByLittle)
{
    ImportTest::DefaultSettings();
    const struct { double radius, reach; } cases[] = {
        { 0.15, 0.1 }, { 0.3, 0.1 }, { 0.8, 0.1 }, { 0.8, 0 }, { 5, 0.2 }, { 0.05, 0.5 }, { 100, 0.1 },
    };
    for (const auto& c : cases)
    {
        const int n = GerberAperture::CirclePoints(c.radius, c.reach);
        EXPECT_GE(n, GerberAperture::CirclePoints(c.radius)) << c.radius;
        for (const GerberAperture::Side side : { GerberAperture::Side::Around, GerberAperture::Side::Within })
        {
            GerberPointList p;
            GerberAperture::AddCircle(p, 2 * c.radius, side, c.reach, 1, 2);
            ASSERT_EQ(p.size(), static_cast<size_t>(n));
            const bool around = side == GerberAperture::Side::Around;
            double nearestSide = HUGE_VAL, farthestCorner = 0;
            for (size_t k = 0; k < p.size(); ++k)
            {
                const Point3& a = p[k];
                const Point3& b = p[(k + 1) % p.size()];
                const double mx = (a.x + b.x) / 2 - 1, my = (a.y + b.y) / 2 - 2;
                nearestSide = std::min(nearestSide, std::hypot(mx, my));
                farthestCorner = std::max(farthestCorner, GerberTest::Radius(a.x, a.y, 1, 2));
            }
            if (around)
            {
                // Each side touches the circle: the polygon holds it.
                EXPECT_NEAR(nearestSide, c.radius, 1e-12) << c.radius;
                // Grown by the reach, the corners stand out by the excess at most.
                const double grown = c.radius + c.reach;
                EXPECT_LE(grown * farthestCorner / c.radius - grown, GerberCurves::excess + 1e-12) << c.radius;
            }
            else
            {
                EXPECT_NEAR(farthestCorner, c.radius, 1e-12) << c.radius;
                EXPECT_GE(nearestSide, c.radius - GerberCurves::excess) << c.radius;
            }
        }
    }
}

TEST(GerberApertures, StandardKindsAndTheirHoles)
{
    const Defined d("%FSLAX23Y23*%%MOMM*%%ADD10C,0.6X0.2*%%ADD11R,1.5*%%ADD12O,2X1*%%ADD13P,2X4X45X0.4X0.2*%"
                    "%ADD14O,1X1*%");
    ASSERT_EQ(d.out.lines, Lines({ "%" }));
    // The options' isolation tool of 0.2 mm: the circles are made for an
    // offset of 0.1 mm.
    const double reach = 0.1;
    const auto* circle = d.Aperture(0);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetType(), GerberAperture::typeCircle);
    EXPECT_EQ(circle->reach, reach);
    const GerberPointList c = Outline(*circle);
    const int n = GerberAperture::CirclePoints(0.3, reach);
    ASSERT_EQ(c.size(), static_cast<size_t>(n));
    for (const Point3& p : c) EXPECT_NEAR(GerberTest::Radius(p.x, p.y, 0, 0), 0.3 / std::cos(MathUtil::Pi / n), 1e-12);
    // The hole within its circle.
    const GerberPointList ch = Hole(*circle);
    ASSERT_EQ(ch.size(), static_cast<size_t>(GerberAperture::CirclePoints(0.1, reach)));
    EXPECT_NEAR(ch[0].x, 0.1, 1e-12);

    // "R,1.5" is a 1.5 square.
    const GerberPointList r = Outline(*d.Aperture(1));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[0].x, -0.75);
    EXPECT_DOUBLE_EQ(r[2].y, 0.75);
    EXPECT_TRUE(Hole(*d.Aperture(1)).empty());

    // Oval 2 x 1: half circles of radius 0.5 around x = +-0.5, their
    // corners around them; the straight sides touch y = +-0.5 or lie beyond.
    const GerberPointList o = Outline(*d.Aperture(2));
    const int on = GerberAperture::CirclePoints(0.5, reach);
    ASSERT_EQ(o.size(), static_cast<size_t>(on) + 2u);   // the half-way point twice, the closing point
    for (const Point3& p : o)
        EXPECT_NEAR(GerberTest::Radius(p.x, p.y, p.x >= 0 ? 0.5 : -0.5, 0), 0.5 / std::cos(MathUtil::Pi / on), 1e-9)
            << p.x << " " << p.y;
    EXPECT_GE(o.front().y, 0.5);

    // Square polygon rotated by 45 degrees: first vertex on the diagonal;
    // its rectangular hole is turned with it.
    const GerberPointList p = Outline(*d.Aperture(3));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0].x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(p[0].y, std::sqrt(0.5), 1e-12);
    const GerberPointList ph = Hole(*d.Aperture(3));
    ASSERT_EQ(ph.size(), 4u);
    EXPECT_NEAR(GerberTest::Radius(ph[0].x, ph[0].y, 0, 0), std::hypot(0.2, 0.1), 1e-12);

    // Equal sizes: an oval is a circle.
    EXPECT_EQ(Outline(*d.Aperture(4)).size(), static_cast<size_t>(on));

    GerberPointList track;
    EXPECT_TRUE(d.Aperture(1)->GetTrackOutline(track));
    EXPECT_EQ(track.size(), 4u);
}

TEST(GerberApertures, TrackHullsAreTheHullsOfBothEnds)
{
    // The hulls are made from the two ends sorted apart and merged; they
    // must be what the hull of all the points of both ends is, also where
    // rounding to the integer grid makes points of one end equal in x.
    const Defined d("%FSLAX23Y23*%%MOMM*%%ADD10C,0.3*%%ADD11R,1.5X0.7*%%ADD12O,2X1*%%ADD13P,1.7X6X15*%%ADD14C,7.3*%");
    ASSERT_EQ(d.g.Apertures().size(), 5u);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(-40.0, 40.0);
    for (const auto& aperture : d.g.Apertures())
        for (int track = 0; track < 40; ++track)
        {
            GerberElement e(GerberElement::kindTrack, aperture.get(), false, 1);
            // Whole, half and arbitrary millimetres: exact grid points and fractions that round.
            const int count = track % 4 == 0 ? 2 : 5;   // one segment, and several
            for (int k = 0; k < count; ++k)
            {
                const double x = track % 3 == 0 ? std::round(along(random)) : track % 3 == 1 ? std::round(along(random)) + 0.5 + 1e-7 : along(random);
                e.AddPoint(x, along(random));
            }
            ClipperLib::Paths hulls;
            ASSERT_TRUE(e.TrackHulls(hulls));
            GerberPointList sweep;
            ASSERT_TRUE(aperture->GetTrackOutline(sweep));
            ASSERT_EQ(hulls.size(), static_cast<size_t>(count - 1));
            for (size_t k = 1; k < e.points.size(); ++k)
            {
                ClipperLib::Path a, b;
                ASSERT_TRUE(GerberPolygons::ToPath(sweep, e.points[k - 1].x, e.points[k - 1].y, a));
                ASSERT_TRUE(GerberPolygons::ToPath(sweep, e.points[k].x, e.points[k].y, b));
                a.insert(a.end(), b.begin(), b.end());
                EXPECT_EQ(hulls[k - 1], GerberPolygons::Hull(a)) << "aperture D" << aperture->dNumber << " track " << track;
            }
        }
    // A point of the aperture that is no number refuses the track.
    GerberApertureCircle broken;
    broken.diameter = HUGE_VAL;   // its circle holds infinite and undefined coordinates
    GerberElement e(GerberElement::kindTrack, &broken, false, 1);
    e.AddPoint(0, 0);
    e.AddPoint(1, 0);
    ClipperLib::Paths hulls;
    EXPECT_FALSE(e.TrackHulls(hulls));
}

TEST(GerberApertures, DefinitionFailuresAndInchSizes)
{
    struct Case { const char* text; Lines messages; size_t apertures; };
    const Case cases[] = {
        { "%ADD12P,2X5*%", { "%" }, 1 },
        { "%ADD13P,2X2*%", { "%", ";ERROR: AD; line:1" }, 1 },             // stays, with what was read
        { "%ADD11O,1.5*%", { "%", ";ERROR: AD; line:1" }, 1 },
        { "%ADD14C*%", { "%", ";ERROR: AD; line:1" }, 0 },
        { "%ADD15P,2X100000*%", { "%", ";ERROR: AD; line:1" }, 1 },        // unbounded vertex count refused
        { "%AD*%", { "%", ";ERROR: AD; line:1" }, 0 },
        // A value that is no number in range defines nothing.
        { "%ADD16C,1e308*%", { "%", ";ERROR: AD; line:1" }, 0 },
        { "%ADD17R,2X1e308*%", { "%", ";ERROR: AD; line:1" }, 0 },
        { "%ADD18C,5000000*%", { "%", ";ERROR: AD; line:1" }, 0 },
    };
    for (const Case& c : cases)
    {
        const Defined d(c.text);
        EXPECT_EQ(d.out.lines, c.messages) << c.text;
        EXPECT_EQ(d.g.Apertures().size(), c.apertures) << c.text;
    }
    const Defined inch("%ADD12P,2X5*%");
    const auto& p = static_cast<const GerberAperturePoly&>(*inch.Aperture(0));
    EXPECT_DOUBLE_EQ(p.diameter, 50.8);
    EXPECT_EQ(p.vertices, 5);
    EXPECT_EQ(p.rotation, 0);
}

/// The polygons of a macro instance evaluated with `parameters`.
std::vector<GerberPointList> Macro(const std::string& body, const std::string& parameters, bool metric = true, bool* ok = nullptr)
{
    ImportTest::DefaultSettings();
    GerberApertureMacro m("M", body);
    const bool result = m.Evaluate(parameters, metric);
    if (ok != nullptr) *ok = result;
    return m.Polygons();
}

TEST(GerberMacros, OctagonWithAParameterAndRotation)
{
    const auto polygons = Macro("*5,1,8,0,0,1.08239X$1,22.5*", "1.27");
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].size(), 8u);
    const double r = 1.08239 * 1.27 / 2;
    EXPECT_NEAR(polygons[0][0].x, r * std::cos(22.5 * MathUtil::Pi / 180), 1e-12);
    EXPECT_NEAR(polygons[0][0].y, r * std::sin(22.5 * MathUtil::Pi / 180), 1e-12);
    EXPECT_EQ(polygons[0][0].z, 1.0);
}

TEST(GerberMacros, EveryPrimitive)
{
    ImportTest::DefaultSettings();
    // A circle's points, and where its first one lies from its centre: its
    // corners around the circle when it adds copper, on it when it cuts.
    auto points = [](double r) { return static_cast<size_t>(GerberAperture::CirclePoints(r, 0)); };
    auto corner = [](double r) { return r / std::cos(MathUtil::Pi / GerberAperture::CirclePoints(r, 0)); };
    struct Case { const char* body; size_t polygons; size_t firstPoints; double x, y, z; };
    const Case cases[] = {
        { "1,1,2,5,0", 1, points(1), 5 + corner(1), 0, 1 },   // circle of r = 1 around (5, 0)
        { "1,0,2,5,0,90", 1, points(1), 6, 0, -1 },           // rotation not applied; exposure off
        { "2,1,0.2,0,0,10,0,0", 1, 4, 0, -0.1, 1 },        // vector line
        { "20,1,0.2,0,0,10,0,90", 1, 4, 0.1, 0, 1 },       // the same turned about the origin
        { "21,1,4,2,10,10,0", 1, 4, 8, 9, 1 },             // centre line from the lower left
        { "21,1,4,2,10,10,90", 1, 4, 11, 8, 1 },           // turned about its centre
        { "22,1,4,2,1,1,0", 1, 4, 1, 1, 1 },               // lower-left line
        { "22,1,4,2,1,1,90", 1, 4, 1, 1, 1 },              // turned about its corner
        { "4,1,3,0,0,1,0,1,1,0,0,0", 1, 4, 0, 0, 1 },      // outline of four points (closed)
        { "4,1,3,0,0,1,0,1,1,0,0,90", 1, 4, 0, 0, 1 },
        { "5,1,6,1,1,2,0", 1, 6, 2, 1, 1 },                // hexagon around (1, 1)
        { "6,0,0,5,0.5,0.5,2,0.1,6,0", 6, points(2.5), corner(2.5), 0, 1 },   // moire: 2 x 2 rings and the cross-hair
        { "7,0,0,1.0,0.8,0.2,0", 4, points(0.5), corner(0.5), 0, 1 },         // thermal: outer, inner, two bars
        { "3,1,2,3", 0, 0, 0, 0, 0 },                      // unknown code: ignored
        { "1,1,2", 0, 0, 0, 0, 0 },                        // wrong field count: skipped
        { "0 a comment*1,1,1,0,0", 1, points(0.5), corner(0.5), 0, 1 },
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const auto polygons = Macro(c.body, "", true, &ok);
        EXPECT_TRUE(ok) << c.body;
        ASSERT_EQ(polygons.size(), c.polygons) << c.body;
        if (c.polygons == 0) continue;
        ASSERT_EQ(polygons[0].size(), c.firstPoints) << c.body;
        EXPECT_NEAR(polygons[0][0].x, c.x, 1e-9) << c.body;
        EXPECT_NEAR(polygons[0][0].y, c.y, 1e-9) << c.body;
        EXPECT_EQ(polygons[0][0].z, c.z) << c.body;
    }
}

TEST(GerberMacros, ThermalAtFortyFiveDegrees)
{
    const auto p = Macro("7,0,0,1.0,0.8,0.2,45", "");
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0][0].z, 1.0);
    EXPECT_EQ(p[1][0].z, -1.0);
    // The bars: width 0.2, length 1.05, turned by 45 degrees about the centre.
    ASSERT_EQ(p[2].size(), 4u);
    const double c = std::sqrt(0.5);
    EXPECT_NEAR(p[2][0].x, c * (-0.1) - c * (-0.525), 1e-12);
    EXPECT_NEAR(p[2][0].y, c * (-0.1) + c * (-0.525), 1e-12);
    EXPECT_EQ(p[3][0].z, -1.0);
}

TEST(GerberMacros, VariablesExpressionsAndFailures)
{
    bool ok = false;
    auto p = Macro("$2=$1x2*1,1,$2,0,0", "0.5", true, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0][0].x, GerberAperture::CornerRadius(0.5, static_cast<int>(p[0].size()), GerberAperture::Side::Around),
                1e-12);   // diameter 1.0
    p = Macro("1,1,($1+1)/2,0,0", "1", false, &ok);
    ASSERT_TRUE(ok);
    // An inch macro: sizes scaled, exposure not.
    EXPECT_NEAR(p[0][0].x, GerberAperture::CornerRadius(0.5 * 25.4, static_cast<int>(p[0].size()), GerberAperture::Side::Around),
                1e-9);

    struct Case { const char* body; const char* parameters; };
    const Case failing[] = {
        { "$2=$1x2*1,1,$2,0,0", "" },        // parameter 1 never given
        { "1,1,$3,0,0", "1" },
        { "1,1,2+*3,0,0", "" },               // syntax
        { "1,1,1/0,0,0", "" },                // division by zero
        { "$0=1", "" },                       // bad variable number
        { "$5000=1", "" },                    // beyond any real macro
        { "$1=2=3", "" },
        { "A,1,2", "" },                      // no primitive code
        { "4,1,3,0,0,1,0", "" },              // outline without all its points
        { "5,1,2,0,0,1,0", "" },              // fewer than three vertices
        { "6,0,0,5,0.5,0.5,1000000,0.1,6,0", "" }, // unbounded ring count
        { "1,1,abc,0,0", "" },
    };
    for (const Case& c : failing)
    {
        Macro(c.body, c.parameters, true, &ok);
        EXPECT_FALSE(ok) << c.body;
    }
}
}
