// Copper heaped on one spot: the pairwise union gives the copper a single run
// of the polygon library gives, sets spread as on a board are left exactly
// as they are, and a macro of many overlapping circles is the union of them.
#include "GerberTestSupport.h"
#include "import/gerber/GerberPolygons.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace
{
using GerberTest::Circle;

double Area(const ClipperLib::Paths& paths)
{
    double a = 0;
    for (const ClipperLib::Path& p : paths) a += ClipperLib::Area(p);
    return a * 1e-12;   // square millimetres
}

/// Pads of `diameter` at random places within `spread` mm of (x, y).
std::vector<ClipperLib::Paths> Heap(size_t count, double x, double y, double spread, double diameter, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, spread);
    std::vector<ClipperLib::Paths> sets;
    for (size_t k = 0; k < count; ++k) sets.push_back(Circle(x + at(random), y + at(random), diameter));
    return sets;
}

ClipperLib::Paths OneRun(const std::vector<ClipperLib::Paths>& sets)
{
    ClipperLib::Paths all, united;
    for (const ClipperLib::Paths& s : sets) all.insert(all.end(), s.begin(), s.end());
    EXPECT_TRUE(GerberPolygons::Combine(united, all, ClipperLib::ctUnion, ClipperLib::pftNonZero));
    return united;
}
}

TEST(GerberHeaps, PairwiseUnionIsTheUnionOfOneRun)
{
    ImportTest::DefaultSettings();
    std::vector<ClipperLib::Paths> sets = Heap(300, 0, 0, 0.5, 0.3, 1);
    const ClipperLib::Paths expected = OneRun(sets);
    ClipperLib::Paths united;
    ASSERT_TRUE(GerberPolygons::UniteBalanced(std::move(sets), united));
    EXPECT_EQ(united.size(), expected.size());
    EXPECT_NEAR(Area(united), Area(expected), 1e-6);
}

TEST(GerberHeaps, OnlyHeapedSetsAreUnitedFirst)
{
    ImportTest::DefaultSettings();
    // A board's grid of pads: nothing to do, the sets stay as they are.
    std::vector<ClipperLib::Paths> grid;
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 30; ++col) grid.push_back(Circle(col * 2.54, row * 2.54, 1.6));
    const std::vector<ClipperLib::Paths> before = grid;
    ASSERT_TRUE(GerberPolygons::UniteHeaps(grid));
    EXPECT_TRUE(grid == before);

    // The same board with a heap of 500 pads on one spot: the heap becomes
    // its union, the pads around stay, and the copper is the same.
    std::vector<ClipperLib::Paths> heaped = before;
    for (ClipperLib::Paths& s : Heap(500, 10, 10, 0.5, 0.3, 2)) heaped.push_back(std::move(s));
    const ClipperLib::Paths expected = OneRun(heaped);
    ASSERT_TRUE(GerberPolygons::UniteHeaps(heaped));
    EXPECT_LT(heaped.size(), before.size() + 20);
    for (size_t k = 0; k < 100; ++k) EXPECT_TRUE(heaped[k] == before[k]) << k;
    EXPECT_NEAR(Area(OneRun(heaped)), Area(expected), 1e-6);
}

// A macro made of a great many overlapping circles flashes as their union.
TEST(GerberHeaps, AMacroOfManyOverlappingCirclesIsTheirUnion)
{
    ImportTest::DefaultSettings();
    SettingsDataInstance.curveTolerance = 0.01;
    ImportTest::HandInSettings();
    std::string macro = "%FSLAX33Y33*%\n%MOMM*%\n%AMHEAP*\n";
    std::mt19937 random(3);
    std::uniform_real_distribution<double> at(0, 0.5);
    for (int k = 0; k < 400; ++k) macro += "1,1,0.3," + std::to_string(at(random)) + "," + std::to_string(at(random)) + "*\n";
    // A cut through the middle, then copper again: the runs keep their order.
    macro += "21,0,0.05,2,0.25,0.25,0*\n1,1,0.02,0.25,0.25*\n%\n%ADD20HEAP*%\nD20*\nX0Y0D03*\nM02*\n";
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    ASSERT_TRUE(g.Read(GerberTest::Options(), macro.data(), macro.size()));
    ASSERT_EQ(g.Elements().size(), 1u);
    ClipperLib::Paths outline;
    ASSERT_TRUE(g.Elements()[0]->FlashOutline(0, outline));
    // The circles one by one, as a macro of a few primitives is drawn.
    ClipperLib::Paths expected;
    for (const GerberPointList& polygon : static_cast<const GerberApertureMacro*>(g.Elements()[0]->aperture)->Polygons())
    {
        ClipperLib::Paths one(1);
        ASSERT_TRUE(GerberPolygons::ToPath(polygon, 0, 0, one[0]));
        ASSERT_TRUE(GerberPolygons::Combine(expected, one, polygon.back().z >= 0 ? ClipperLib::ctUnion : ClipperLib::ctDifference));
    }
    EXPECT_EQ(outline.size(), expected.size());
    EXPECT_NEAR(Area(outline), Area(expected), 1e-6);
}
