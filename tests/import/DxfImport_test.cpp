// The DXF importer: entity geometry as read, whole programs of small
// drawings against golden files, and the faults a broken file must not cause.
#include "DxfFixture.h"
#include "import/ImportReport.h"
#include "ImportTestSupport.h"
#include "import/Dxf2GCode.h"
#include "import/Dxf2GCodeThread.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
using DxfFixture::Text;

struct Read
{
    Dxf2GCode conv;
    explicit Read(const std::string& dxf) { conv.Read(dxf.data(), dxf.size(), nullptr); }
    ImportLayer* Layer(const char* name)
    {
        auto& layers = conv.Writer().GetLayers();
        auto it = layers.find(name);
        return it == layers.end() ? nullptr : it->second.get();
    }
    ImportPath* Path(const char* layer, int i = 0)
    {
        ImportLayer* l = Layer(layer);
        return l != nullptr ? l->Path(i) : nullptr;
    }
};

std::string Program(const std::string& dxf, const ImportCADOptions& o = {})
{
    StringLinesSink out;
    Dxf2GCodeThread::ConvertText(dxf.data(), dxf.size(), o, out);
    return out.Joined();
}

void ExpectVertex(const ImportPath* p, int i, double x, double y, double bulge)
{
    ASSERT_NE(p, nullptr);
    const ImportVertex* v = const_cast<ImportPath*>(p)->Vertex(i);
    ASSERT_NE(v, nullptr) << "vertex " << i;
    EXPECT_NEAR(v->pos.X(), x, 1e-9) << "vertex " << i;
    EXPECT_NEAR(v->pos.Y(), y, 1e-9) << "vertex " << i;
    EXPECT_NEAR(v->bulge, bulge, 1e-12) << "vertex " << i;
}

class DxfImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitCodeTables();
        ImportTest::DefaultSettings();
    }
};
}

TEST_F(DxfImport, EntitiesBecomePathsOfTheirLayers)
{
    Text t;
    t.Entities()
        .LwPolyline("Closed", true, { { 0, 0, 0.5 }, { 10, 0 }, { 10, 10 }, { 0, 10, 0.25 } })
        .Arc("Arc", 0, 0, 10, 350, 10)
        .Arc("Equal", 0, 0, 10, 30, 30)
        .Circle("Circle", 0, 0, 5)
        .Polyline("Open", 0, { { 0, 0, 1 }, { 10, 0 }, { 20, 5 } })
        .Point("Drill", 3, 4)
        .EndSection()
        .Eof();
    Read r(t.text);
    const ImportPath* closed = r.Path("Closed");
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(closed->Count(), 5);
    ExpectVertex(closed, 3, 0, 10, 0.25);   // the closing segment keeps the last vertex's bulge
    ExpectVertex(closed, 4, 0, 0, 0.5);
    const double c10 = 10 * std::cos(10 * M_PI / 180), s10 = 10 * std::sin(10 * M_PI / 180);
    ExpectVertex(r.Path("Arc"), 0, c10, -s10, std::tan(5 * M_PI / 180));
    ExpectVertex(r.Path("Arc"), 1, c10, s10, 0);
    ASSERT_EQ(r.Path("Equal")->Count(), 2);
    EXPECT_EQ(r.Path("Equal")->First()->bulge, 0.0);
    ExpectVertex(r.Path("Circle"), 0, 0, 5, 1);
    ExpectVertex(r.Path("Circle"), 1, 0, -5, 1);
    ExpectVertex(r.Path("Circle"), 2, 0, 5, 0);
    ASSERT_EQ(r.Path("Open")->Count(), 3);
    ExpectVertex(r.Path("Open"), 0, 0, 0, 1);
    ASSERT_EQ(r.Path("Drill")->Count(), 1);
    ExpectVertex(r.Path("Drill"), 0, 3, 4, 0);
}

TEST_F(DxfImport, EllipsesAreSampledByTheCurveTolerance)
{
    Text t;
    t.Entities()
        .Ellipse("Full", 0, 0, 10, 0, 0.5, 0, 2 * M_PI)
        .Ellipse("Dot", 0, 0, 10, 0, 0.5, 1, 1)
        .Ellipse("Arc", 0, 0, 10, 0, 0.5, 1.5 * M_PI, 0.5 * M_PI)
        .Ellipse("Tiny", 0, 0, 0, 0, 0.5, 0, M_PI)
        .EndSection()
        .Eof();
    Read r(t.text);
    EXPECT_EQ(r.Path("Full")->Count(), 64);   // ceil(2 pi / acos(0.995)) = 63 steps
    EXPECT_EQ(r.Path("Dot")->Count(), 1);
    const ImportPath* arc = r.Path("Arc");
    ExpectVertex(arc, 0, 0, -5, 0);
    ExpectVertex(arc, arc->Count() - 1, 0, 5, 0);
    bool passedRight = false;   // counter-clockwise through parameter 2 pi
    for (const ImportVertex& v : arc->Vertices()) passedRight = passedRight || v.pos.X() > 9.99;
    EXPECT_TRUE(passedRight);
    // A major radius of 0 has no step bound: one segment, and it ends.
    EXPECT_EQ(r.Path("Tiny")->Count(), 2);
}

TEST_F(DxfImport, LayerNamesGiveToolNumbersAndTheWritingOrder)
{
    Text t;
    t.Entities()
        .Line("B", 0, 0, 1, 0)
        .Line("A5", 0, 0, 1, 0)
        .Line("A", 0, 0, 1, 0)
        .Line("Cut3", 0, 0, 1, 0)
        .Line("Layer-2", 0, 0, 1, 0)
        .Line("T99999999999", 0, 0, 1, 0)
        .EndSection()
        .Eof();
    Read r(t.text);
    EXPECT_EQ(r.Layer("Cut3")->GetTool(), 3);
    EXPECT_EQ(r.Layer("A5")->GetTool(), 5);
    EXPECT_EQ(r.Layer("B")->GetTool(), 0);
    // No tool "T-2" or one that overflows: such names give no tool.
    EXPECT_EQ(r.Layer("Layer-2")->GetTool(), 0);
    EXPECT_EQ(r.Layer("T99999999999")->GetTool(), 0);
    std::vector<const ImportLayer*> order{ r.Layer("B"), r.Layer("A5"), r.Layer("A") };
    std::stable_sort(order.begin(), order.end(), CadProgram::LayerOrder);
    EXPECT_EQ(order[0]->GetName(), "A");
    EXPECT_EQ(order[1]->GetName(), "B");
    EXPECT_EQ(order[2]->GetName(), "A5");
}

TEST_F(DxfImport, InsertsPlaceBlockCopiesAlsoWhenNested)
{
    Text t;
    t.Blocks()
        .Block("Inner", 1, 0).Line("x", 1, 0, 2, 0).EndBlock()
        .Block("Outer", 0, 0).Insert("x", "Inner", 10, 0).EndBlock()
        .Block("Self", 0, 0).Line("x", 0, 0, 1, 1).Insert("x", "Self", 1, 1).EndBlock()
        .EndSection()
        .Entities()
        .Insert("Plain", "Inner", 5, 5, 2, 2, 90)
        .Insert("Nested", "Outer", 100, 0)
        .Insert("Loop", "Self", 0, 0)
        .Insert("Missing", "Nowhere", 0, 0)
        .EndSection()
        .Eof();
    Read r(t.text);
    ExpectVertex(r.Path("Plain"), 0, 5, 5, 0);
    ExpectVertex(r.Path("Plain"), 1, 5, 7, 0);
    // Inner's line placed in Outer at (10, 0), Outer placed at (100, 0).
    ASSERT_EQ(r.Layer("Nested")->Count(), 1);
    ExpectVertex(r.Path("Nested"), 0, 110, 0, 0);
    ExpectVertex(r.Path("Nested"), 1, 111, 0, 0);
    // The block's own line once; its INSERT of itself is not expanded.
    EXPECT_EQ(r.Layer("Loop")->Count(), 1);
    EXPECT_TRUE(r.conv.Notes().joinIntoString("\n").contains("\"Self\" inserts itself"));
    EXPECT_TRUE(r.Layer("Missing") == nullptr || r.Layer("Missing")->Count() == 0);
}

// Sixteen blocks, each inserting the next ten times, without any geometry:
// expanded in full, 10^15 INSERT calls that make no vertex at all.
namespace
{
std::string BlocksInsertingEachOther(const std::string& insertedBlock)
{
    Text t;
    t.Blocks();
    for (int k = 0; k < 16; ++k)
    {
        t.Block("B" + std::to_string(k), 0, 0);
        if (k < 15)
            for (int i = 0; i < 10; ++i) t.Insert("0", "B" + std::to_string(k + 1), i, 0);
        t.EndBlock();
    }
    t.EndSection().Entities().Insert("L", insertedBlock, 0, 0).EndSection().Eof();
    return t.text;
}
}

TEST_F(DxfImport, CyclicAndTooDeepInsertsAreLeftOutWithOneNoteEach)
{
    // A block inserting itself twice doubled the copies at every level down
    // to the depth limit (2^16 expansions from a few hundred bytes), each
    // deepest one with a note of its own.
    Text t;
    t.Blocks().Block("Self", 0, 0).Line("x", 0, 0, 1, 1).Insert("x", "Self", 1, 1);
    t.Line("x", 0, 0, 2, 2).Insert("x", "Self", 3, 3).EndBlock();
    // A then B then A again: a cycle through another block.
    t.Block("A", 0, 0).Line("x", 0, 0, 1, 0).Insert("x", "B", 0, 1).EndBlock();
    t.Block("B", 0, 0).Line("x", 0, 0, 0, 1).Insert("x", "A", 1, 0).EndBlock();
    const int chain = Dxf2GCode::insertDepthLimit + 4;
    for (int k = 0; k < chain; ++k)
    {
        t.Block("D" + std::to_string(k), 0, 0);
        if (k + 1 < chain) t.Insert("x", "D" + std::to_string(k + 1), 0, 0);
        else t.Line("x", 0, 0, 1, 1);
        t.EndBlock();
    }
    t.EndSection().Entities();
    for (int i = 0; i < 3; ++i) t.Insert("Loop", "Self", 10.0 * i, 0).Insert("Pair", "A", 10.0 * i, 0);
    t.Insert("Deep", "D0", 0, 0).Insert("Deep", "D0", 5, 5);
    t.EndSection().Eof();
    Read r(t.text);
    EXPECT_EQ(r.Layer("Loop")->Count(), 3 * 2);
    EXPECT_EQ(r.Layer("Pair")->Count(), 3 * 2);
    EXPECT_TRUE(r.Layer("Deep") == nullptr || r.Layer("Deep")->Count() == 0);
    EXPECT_EQ(r.conv.Notes(), juce::StringArray({ "DXF: block \"Self\" inserts itself; that INSERT is not expanded",
                                                  "DXF: INSERT of block \"D16\" nested too deep, not expanded" }));
}

TEST_F(DxfImport, BlocksThatInsertEachOtherEndAtTheLimitAndOnAStop)
{
    {
        Read r(BlocksInsertingEachOther("B0"));
        EXPECT_EQ(r.conv.Notes(), juce::StringArray("DXF: the INSERTs make too many copies; the rest is left out"));
        EXPECT_TRUE(r.Layer("L") == nullptr || r.Layer("L")->Count() == 0);
    }
    {
        // The drawing inserts only the empty innermost block; the hostile
        // INSERT then comes while a stop is asked, and ends long before the limit.
        Read r(BlocksInsertingEachOther("B15"));
        std::atomic<bool> stop{ true };
        r.conv.Writer().externalStop = &stop;
        r.conv.addInsert(DL_InsertData("B0", 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0));
        EXPECT_FALSE(r.conv.Notes().joinIntoString("\n").contains("too many copies"));
    }
}

// A few hundred bytes of blocks that insert each other ten times over, a
// line at the bottom, would make 10^7 lines: the copies end at the vertex
// budget, which bounds the memory and the program, and the drawing says so.
TEST_F(DxfImport, AFanOutOfInsertsEndsAtItsBudget)
{
    Text t;
    t.Blocks();
    for (int k = 0; k < 7; ++k)
    {
        t.Block("F" + std::to_string(k), 0, 0);
        for (int i = 0; i < 10; ++i) t.Insert("0", "F" + std::to_string(k + 1), i, 0);
        t.EndBlock();
    }
    t.Block("F7", 0, 0).Line("0", 0, 0, 1, 1).EndBlock().EndSection();
    t.Entities().Insert("Fan", "F0", 0, 0).EndSection().Eof();
    ASSERT_LT(t.text.size(), 8000u);
    Read r(t.text);
    EXPECT_EQ(r.conv.Notes(), juce::StringArray("DXF: the INSERTs make too many copies; the rest is left out"));
    const ImportLayer* fan = r.Layer("Fan");
    ASSERT_NE(fan, nullptr);
    long long vertices = 0;
    for (int i = 0; i < fan->Count(); ++i) vertices += const_cast<ImportLayer*>(fan)->Path(i)->Count();
    EXPECT_GT(vertices, Dxf2GCode::insertVertexLimit / 2);
    EXPECT_LE(vertices, Dxf2GCode::insertVertexLimit);
}

// Blocks that only insert other blocks are counted, not walked: the notes,
// the depth limit and the item budget come out as from the walk, to the
// last item.
TEST_F(DxfImport, InsertsThatMakeNoPathCountTowardsTheLimitsToTheLastItem)
{
    Text t;
    t.Blocks();
    // W0 inserts W1 ten times ... W5 inserts W6 (empty): 10 + 100 + ... + 10^6 items.
    for (int k = 0; k <= 6; ++k)
    {
        t.Block("W" + std::to_string(k), 0, 0);
        if (k < 6)
            for (int i = 0; i < 10; ++i) t.Insert("0", "W" + std::to_string(k + 1), i, 0);
        t.EndBlock();
    }
    const int chain = Dxf2GCode::insertDepthLimit + 4;
    for (int k = 0; k < chain; ++k)
    {
        t.Block("E" + std::to_string(k), 0, 0);
        if (k + 1 < chain) t.Insert("x", "E" + std::to_string(k + 1), 0, 0);
        t.EndBlock();
    }
    t.Block("Z", 0, 0).EndBlock().Block("One", 0, 0).Insert("0", "Z", 0, 0).EndBlock();
    t.Block("Lines", 0, 0);
    for (int i = 0; i < 30; ++i) t.Line("x", i, 0, i, 1);
    t.EndBlock().EndSection().Entities();
    // The chain counts 16 items (one per block above the depth limit), the
    // first lines 30; then blocks that make no path use up all but 7 items
    // of the budget: Wk counts (10^(7-k) - 10) / 9 items, One counts one.
    t.Insert("Deep", "E0", 0, 0).Insert("Before", "Lines", 0, 0);
    const long long rest = 7;
    long long fill = Dxf2GCode::insertItemLimit - 16 - 30 - rest;
    long long items = 1111110;
    for (int k = 0; k <= 5; ++k, items = (items - 10) / 10)
        for (; fill >= items; fill -= items) t.Insert("0", "W" + std::to_string(k), 0, 0);
    for (; fill > 0; --fill) t.Insert("0", "One", 0, 0);
    t.Insert("After", "Lines", 0, 0).Insert("Late", "Lines", 0, 0);
    t.EndSection().Eof();
    Read r(t.text);
    EXPECT_EQ(r.Layer("Before")->Count(), 30);
    EXPECT_EQ(r.Layer("After")->Count(), rest);
    EXPECT_TRUE(r.Layer("Late") == nullptr || r.Layer("Late")->Count() == 0);
    EXPECT_EQ(r.conv.Notes(), juce::StringArray({ "DXF: INSERT of block \"E16\" nested too deep, not expanded",
                                                  "DXF: the INSERTs make too many copies; the rest is left out" }));
}

TEST_F(DxfImport, MirroredExtrusionIsTakenIntoWorldCoordinates)
{
    Text t;
    t.Entities();
    t.Arc("M", 5, 0, 2, 0, 90).G(210, 0.0).G(220, 0.0).G(230, -1.0);
    t.LwPolyline("P", false, { { 1, 0, 0.5 }, { 2, 0 } }).G(210, 0.0).G(220, 0.0).G(230, -1.0);
    t.EndSection().Eof();
    Read r(t.text);
    ExpectVertex(r.Path("P"), 0, -1, 0, -0.5);
    ExpectVertex(r.Path("P"), 1, -2, 0, 0);
    // Object (7, 0) -> (5, 2) counter-clockwise is world (-7, 0) <- (-5, 2):
    // the same arc runs counter-clockwise from (-5, 2) to (-7, 0).
    ExpectVertex(r.Path("M"), 0, -5, 2, std::tan(M_PI / 8));
    ExpectVertex(r.Path("M"), 1, -7, 0, 0);
}

TEST_F(DxfImport, SplinesAreSampledFromTheirControlPoints)
{
    Text t;
    t.Entities()
        .Spline("S", 3, { 0, 0, 0, 0, 1, 1, 1, 1 }, { { 0, 0 }, { 1, 2 }, { 3, 2 }, { 4, 0 } })
        .EndSection()
        .Eof();
    Read r(t.text);
    const ImportPath* s = r.Path("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count(), 13);   // max(2 c, round(2 L)) with L about 6.47
    ExpectVertex(s, 0, 0, 0, 0);
    ExpectVertex(s, s->Count() - 1, 4, 0, 0);
}

// A spline is a few dozen bytes; each may ask for a hundred thousand points.
// A 4 KB drawing of such splines made four million points (15 s, 800 MB):
// the drawing's curves together get a bounded number, the curves after it
// their least, and the first of those is noted with its line.
TEST_F(DxfImport, ManyLargeCurvesShareABoundOfPoints)
{
    const int each = Dxf2GCode::sampleLimit;
    const int count = static_cast<int>(Dxf2GCode::sampleBudget / each) + 2;
    Text t;
    t.Entities();
    for (int i = 0; i < count; ++i)
        t.Spline("S" + std::to_string(i), 1, { 0, 0, 1, 1 }, { { 0, 0 }, { double(each), 0 } });
    t.EndSection().Eof();
    Read r(t.text);
    long long points = 0;
    for (int i = 0; i < count; ++i)
    {
        const ImportPath* s = r.Path(("S" + std::to_string(i)).c_str());
        ASSERT_NE(s, nullptr) << i;
        points += s->Count();
        ExpectVertex(s, s->Count() - 1, each, 0, 0);
    }
    EXPECT_EQ(r.Path(("S" + std::to_string(count - 1)).c_str())->Count(), 4);
    EXPECT_LE(points, Dxf2GCode::sampleBudget + 8);
    ASSERT_EQ(r.conv.Notes().size(), 1);
    EXPECT_TRUE(r.conv.Notes()[0].startsWith("DXF line ")) << r.conv.Notes()[0];
    EXPECT_TRUE(r.conv.Notes()[0].endsWith(": this curve and those after it are drawn with fewer points than the curve "
                                           "tolerance asks: the drawing's curves reached 1000000 points"))
        << r.conv.Notes()[0];
}

// Drawings often give a spline by the points it passes through alone: it is
// imported through them, as smooth as a spline of control points.
TEST_F(DxfImport, SplinesGivenByFitPointsPassThroughThem)
{
    const std::vector<std::pair<double, double>> fit = { { 0, 0 }, { 10, 8 }, { 20, 0 }, { 30, -8 }, { 40, 0 } };
    Text t;
    t.Entities().Entity("SPLINE", "S").G(70, "8").G(71, "3").G(72, "0").G(73, "0").G(74, "5");
    for (const auto& p : fit) t.G(11, p.first).G(21, p.second).G(31, 0.0);
    t.EndSection().Eof();
    Read r(t.text);
    EXPECT_TRUE(r.conv.Notes().isEmpty()) << r.conv.Notes().joinIntoString("\n");
    const ImportPath* s = r.Path("S");
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->Count(), 40);
    ExpectVertex(s, 0, 0, 0, 0);
    ExpectVertex(s, s->Count() - 1, 40, 0, 0);
    // Every fit point lies on the sampled curve, within its sampling.
    for (const auto& p : fit)
    {
        double nearest = 1e9;
        for (int i = 0; i < s->Count(); ++i)
        {
            const ImportVertex* v = const_cast<ImportPath*>(s)->Vertex(i);
            nearest = std::min(nearest, std::hypot(v->pos.X() - p.first, v->pos.Y() - p.second));
        }
        EXPECT_LT(nearest, 0.6) << p.first;
    }
}

// An INSERT with columns and rows (70, 71) places a copy in every cell, the
// spacing (44, 45) along the insert's rotated axes, also inside blocks.
TEST_F(DxfImport, InsertArraysPlaceACopyInEveryCell)
{
    Text t;
    t.Blocks().Block("Peg", 0, 0).Point("0", 0, 0).EndBlock();
    t.Block("Row", 0, 0).Insert("0", "Peg", 0, 0).G(70, "2").G(44, 1.0).EndBlock().EndSection().Entities();
    t.Insert("Grid", "Peg", 100, 0).G(70, "3").G(71, "2").G(44, 10.0).G(45, 5.0);
    t.Insert("Turned", "Peg", 0, 0, 1, 1, 90).G(70, "2").G(44, 10.0);
    t.Insert("Rows", "Row", 0, 0).G(71, "2").G(45, 7.0);
    t.EndSection().Eof();
    Read r(t.text);
    EXPECT_TRUE(r.conv.Notes().isEmpty()) << r.conv.Notes().joinIntoString("\n");
    auto points = [&r](const char* layer) {
        std::set<std::pair<long, long>> at;
        ImportLayer* l = r.Layer(layer);
        for (int i = 0; l != nullptr && i < l->Count(); ++i)
        {
            const ImportVertex* v = l->Path(i)->Vertex(0);
            at.insert({ std::lround(v->pos.X()), std::lround(v->pos.Y()) });
        }
        return at;
    };
    using P = std::set<std::pair<long, long>>;
    EXPECT_EQ(points("Grid"), (P{ { 100, 0 }, { 110, 0 }, { 120, 0 }, { 100, 5 }, { 110, 5 }, { 120, 5 } }));
    EXPECT_EQ(points("Turned"), (P{ { 0, 0 }, { 0, 10 } }));
    EXPECT_EQ(points("Rows"), (P{ { 0, 0 }, { 1, 0 }, { 0, 7 }, { 1, 7 } }));
}

TEST_F(DxfImport, AnUndefinedBlockInsideABlockIsNotedOnce)
{
    Text t;
    t.Blocks().Block("Outer", 0, 0).Line("0", 0, 0, 1, 0).Insert("0", "Nowhere", 0, 0).EndBlock().EndSection();
    t.Entities().Insert("L", "Outer", 0, 0).Insert("L", "Outer", 5, 0).EndSection().Eof();
    Read r(t.text);
    EXPECT_EQ(r.conv.Notes(), juce::StringArray("DXF: INSERT of the undefined block \"Nowhere\" inside a block, left out"));
    EXPECT_EQ(r.Layer("L")->Count(), 2);
}

TEST_F(DxfImport, BrokenEntitiesAreReportedAndTheRestIsImported)
{
    struct Case
    {
        const char* name;
        std::string entity;
        const char* note;
    };
    const std::vector<Case> cases = {
        { "missing end", Text().Entity("LINE", "L").G(10, 0.0).G(20, 0.0).G(11, 5.0).text,
          "; DXF line 5: LINE with a missing or unusable value, skipped" },
        { "not finite", Text().Entity("CIRCLE", "L").G(10, "nan").G(20, 0.0).G(40, 1.0).text,
          "; DXF line 5: CIRCLE with a missing or unusable value, skipped" },
        { "overflow", Text().Entity("ARC", "L").G(10, "1e999").G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 9.0).text,
          "; DXF line 5: ARC with a missing or unusable value, skipped" },
        { "huge", Text().Entity("LINE", "L").G(10, 1e300).G(20, 0.0).G(11, 1.0).G(21, 0.0).text,
          "; DXF line 5: LINE with a missing or unusable value, skipped" },
        { "no radius", Text().Circle("L", 1, 1, 0).text, "; DXF line 5: CIRCLE with a radius of 0 or less, skipped" },
        { "few points", Text().Spline("L", 3, { 0, 0, 0, 0, 1, 1 }, { { 0, 0 }, { 1, 1 } }).text,
          "; DXF line 5: SPLINE with too few control points, skipped" },
        { "no knots", Text().Spline("L", 2, {}, { { 0, 0 }, { 1, 1 }, { 2, 0 } }).text,
          "; DXF line 5: SPLINE with no knots, skipped" },
        { "knot count", Text().Spline("L", 2, { 0, 0, 1, 1 }, { { 0, 0 }, { 1, 1 }, { 2, 0 } }).text,
          "; DXF line 5: SPLINE with a knot count that does not fit its control points, skipped" },
        { "degree", Text().Spline("L", 40, { 0, 1 }, { { 0, 0 }, { 1, 1 } }).text,
          "; DXF line 5: SPLINE with degree 40, skipped" },
        // Written, they would be 300-digit coordinates no program reads.
        { "huge control point", Text().Spline("L", 1, { 0, 0, 1, 1 }, { { 0, 0 }, { 1e300, 0 } }).text,
          "; DXF line 5: SPLINE with a value that is not finite or out of range, skipped" },
        { "huge knots", Text().Spline("L", 1, { 0, 0, 1e300, 1e300 }, { { 0, 0 }, { 1, 0 } }).text,
          "; DXF line 5: SPLINE with a value that is not finite or out of range, skipped" },
        { "fit points on one spot",
          Text().Entity("SPLINE", "L").G(70, "8").G(71, "3").G(72, "0").G(73, "0").G(74, "2")
              .G(11, 1.0).G(21, 1.0).G(31, 0.0).G(11, 1.0).G(21, 1.0).G(31, 0.0).text,
          "; DXF line 5: SPLINE with fit points that make no curve, skipped" },
        { "undefined block", Text().Insert("L", "Nowhere", 0, 0).text,
          "; DXF line 5: INSERT of the undefined block \"Nowhere\", skipped" },
        // A value is a number whole or none: "1" NUL "0.0" was read as 1.
        { "NUL inside", Text().Entity("LINE", "L").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, std::string("1\0" "0.0", 5)).text,
          "; DXF line 5: LINE with a missing or unusable value, skipped" },
        { "NUL in an optional value", Text().Line("L", 0, 0, 5, 1).G(31, std::string("2\0", 2)).text,
          "; DXF line 5: LINE with a missing or unusable value, skipped" },
        { "blank inside", Text().Entity("CIRCLE", "L").G(10, 0.0).G(20, "1 2").G(40, 1.0).text,
          "; DXF line 5: CIRCLE with a missing or unusable value, skipped" },
        { "hexadecimal", Text().Arc("L", 0, 0, 1, 0, 90).G(50, "0x10").text,
          "; DXF line 5: ARC with a missing or unusable value, skipped" },
        { "polyline vertex", Text().LwPolyline("L", false, { { 0, 0 }, { 3, 0 }, { 3, 3 } }).G(20, std::string("4\0", 2)).text,
          "; DXF line 5: LWPOLYLINE with a missing or unusable value, skipped" },
        { "spline knot", Text().Spline("L", 1, { 0, 0, 1, 1 }, { { 0, 0 }, { 1, 0 } }).G(40, std::string("1\0", 2)).text,
          "; DXF line 5: SPLINE with a value that is not finite or out of range, skipped" },
        { "insert", Text().Insert("L", "Nowhere", 0, 0).G(41, std::string("2\0", 2)).text,
          "; DXF line 5: INSERT with a missing or unusable value, skipped" },
    };
    for (const Case& c : cases)
    {
        Text t;
        t.Entities();
        t.text += c.entity;
        t.Line("Good", 0, 0, 7, 0).EndSection().Eof();
        const std::string program = Program(t.text);
        EXPECT_NE(program.find(std::string("%\n") + c.note + "\n"), std::string::npos) << c.name << "\n" << program;
        EXPECT_NE(program.find("G01 X7.0"), std::string::npos) << c.name;
        EXPECT_EQ(ImportTest::CheckWithTools(program), juce::String()) << c.name;
    }
}

// A block whose header holds a value that is no number (its base point, say)
// would place its copies elsewhere: its entities are left out, and said.
TEST_F(DxfImport, ABlockWithAnUnusableValueIsSkippedAndNamed)
{
    Text t;
    t.Blocks().G(0, "BLOCK").G(8, "0").G(2, "Bad").G(70, 0.0).G(10, std::string("5\0" "0", 3)).G(20, 0.0).G(30, 0.0);
    t.Line("0", 0, 0, 3, 0).EndBlock();
    t.Block("Good", 0, 0).Line("0", 0, 0, 4, 0).EndBlock().EndSection();
    t.Entities().Insert("A", "Bad", 10, 10).Insert("B", "Good", 10, 10).EndSection().Eof();
    Read r(t.text);
    EXPECT_TRUE(r.Layer("A") == nullptr || r.Layer("A")->Count() == 0);
    ASSERT_NE(r.Layer("B"), nullptr);
    EXPECT_EQ(r.Layer("B")->Count(), 1);
    EXPECT_EQ(r.conv.Notes(),
              juce::StringArray("DXF line 5: BLOCK \"Bad\" with a missing or unusable value: its entities are skipped"));
}

TEST_F(DxfImport, UnreadableFilesAreReportedInTheProgram)
{
    struct Case
    {
        const char* name;
        std::string data;
        const char* program;
    };
    const std::string binary("AutoCAD Binary DXF\r\n\x1a\0\0\x01\x02", 25);
    const std::vector<Case> cases = {
        { "binary", binary,
          "%\n; DXF line 1: \"AutoCAD Binary DXF\" is not a group code; reading stopped\n(no elements)\n%\n" },
        { "empty", "", "%\n; DXF: the file holds no DXF data\n(no elements)\n%\n" },
        { "broken UTF-8", "  0\nSECTION\nLI\xe8\n",
          "%\n; DXF line 3: \"LI?\" is not a group code; reading stopped\n"
          "; DXF: the file ends without its EOF marker; what was read is imported\n(no elements)\n%\n" },
        { "dangling code", "  0\nSECTION\n  2\nENTITIES\n  0\n",
          "%\n; DXF line 5: group code without a value; reading stopped\n"
          "; DXF: the file ends without its EOF marker; what was read is imported\n(no elements)\n%\n" },
    };
    for (const Case& c : cases) EXPECT_EQ(Program(c.data), c.program) << c.name;
    // A file cut after its last entity still gives that entity.
    Text cut;
    cut.Entities().Line("L", 0, 0, 3, 0);
    const std::string program = Program(cut.text);
    EXPECT_NE(program.find("; DXF: the file ends without its EOF marker"), std::string::npos);
    EXPECT_NE(program.find("G01 X3.0"), std::string::npos);
}

TEST_F(DxfImport, LayerNamesThatAreNoUtf8AreKept)
{
    Text t;
    t.Entities().Line("Cut\xe8", 0, 0, 4, 0).Line("Cut\xc3\xa9", 0, 1, 4, 1).EndSection().Eof();
    Read r(t.text);
    ASSERT_NE(r.Layer("Cut?"), nullptr);
    EXPECT_EQ(r.Layer("Cut?")->Count(), 1);
    ASSERT_NE(r.Layer("Cut\xc3\xa9"), nullptr);
}

TEST_F(DxfImport, CountsBeyondTheFileDoNotAllocate)
{
    // dxflib would allocate 4 x 2e9 doubles for the announced vertices.
    Text t;
    t.Entities().Entity("LWPOLYLINE", "L").G(90, "2000000000").G(70, 0.0).G(10, 0.0).G(20, 0.0).G(10, 5.0).G(20, 0.0);
    t.Entity("SPLINE", "S").G(71, 3.0).G(72, "2000000000").G(73, "2000000000").G(74, "2000000000");
    t.EndSection().Eof();
    const std::string program = Program(t.text);
    EXPECT_NE(program.find("G01 X5.0"), std::string::npos) << program;
}

TEST_F(DxfImport, GoldenProgramsPassTheSyntaxCheck)
{
    Text t;
    t.Blocks().Block("Peg", 0, 0).Circle("0", 0, 0, 1).EndBlock().EndSection();
    t.Entities()
        .LwPolyline("Outline1", true, { { 0, 0 }, { 40, 0, 0.4142135624 }, { 40, 20 }, { 0, 20 } })
        .Polyline("Slot2", 0, { { 10, 5 }, { 30, 5, 1 }, { 30, 15 }, { 10, 15 } })
        .Arc("Slot2", 20, 10, 3, 0, 180)
        .Line("Engrave", 5, 25, 35, 25)
        .Ellipse("Engrave", 20, 35, 8, 0, 0.5, 0, M_PI)
        .Spline("Engrave", 2, { 0, 0, 0, 1, 2, 2, 2 }, { { 5, 40 }, { 10, 48 }, { 15, 40 }, { 20, 48 } })
        .Insert("Pegs3", "Peg", 5, 5)
        .Insert("Pegs3", "Peg", 35, 15)
        .Point("Pegs3", 20, 2)
        .EndSection()
        .Eof();
    struct Variant
    {
        const char* file;
        void (*set)(ImportCADOptions&);
    };
    const Variant variants[] = {
        { "dxf_defaults.nc", [](ImportCADOptions&) {} },
        { "dxf_inch_passes_loops.nc", [](ImportCADOptions& o) {
              o.UnitsMM = false; o.Scale = 0.1; o.CutHeight = -3; o.StepDown = 1.2; o.Loops = 2;
              o.UseToolChange = true; } },
        { "dxf_3d_arcs_interpolated.nc", [](ImportCADOptions& o) { o.Mode = 1; o.InterpolateArcs = true; } },
    };
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    for (const Variant& v : variants)
    {
        ImportCADOptions o;
        o.FilePath = "drawing.dxf";
        v.set(o);
        const std::string program = Program(t.text, o);
        const juce::File golden = ImportTest::DataFile("golden").getChildFile(v.file);
        if (update) golden.replaceWithText(program, false, false, "\n");
        EXPECT_EQ(program, golden.loadFileAsString().toStdString()) << v.file;
        EXPECT_EQ(ImportTest::CheckWithTools(program), juce::String()) << v.file;
    }
}

TEST_F(DxfImport, DepthPassesCutAtEachStepAndTheLastHeight)
{
    Text t;
    t.Entities().Line("L", 0, 0, 10, 0).EndSection().Eof();
    ImportCADOptions o;
    o.StartHeight = 0;
    o.CutHeight = -3;
    o.StepDown = 1.2;
    const std::string program = Program(t.text, o);
    size_t at = 0;
    for (const char* z : { "Z-1.2", "Z-2.4", "Z-3.0" })
    {
        at = program.find(z, at);
        EXPECT_NE(at, std::string::npos) << z << "\n" << program;
    }
    EXPECT_EQ(program.find("Z-3.6"), std::string::npos);
}

// A circle of a few bytes can ask for billions of chords (a radius of 50 km
// at a curve tolerance of a micron). The chords of a whole drawing are
// bounded; a circle beyond the bound stays an arc, never a straight line in
// its place, and the program says why, so the end of the import shows it.
TEST_F(DxfImport, ArcsBeyondTheChordBoundStayArcsAndAreNoted)
{
    Text t;
    t.Entities().Circle("A", 0, 0, 5);
    for (int i = 0; i < 4; ++i) t.Circle("B" + std::to_string(i), 0, 0, 5.0e7 + i);
    t.Circle("C", 0, 0, 5.0e12).EndSection().Eof();
    ImportCADOptions o;
    o.InterpolateArcs = true;
    const std::string program = Program(t.text, o);
    const size_t note = program.find(" arc(s) kept as arcs: as lines they need more than 1000000 points");
    ASSERT_NE(note, std::string::npos) << program.substr(0, 400);
    const int kept = std::atoi(program.c_str() + program.rfind("; ", note) + 2);
    EXPECT_GE(kept, 2) << "the 50 km circles fit no more than the bound, the 5e12 mm one never";
    EXPECT_LT(kept, 5) << "the small circle and the first large ones have their chords";
    int arcs = 0;
    for (size_t at = program.find("\nG0"); at != std::string::npos; at = program.find("\nG0", at + 1))
        if (program.compare(at + 1, 3, "G02") == 0 || program.compare(at + 1, 3, "G03") == 0) ++arcs;
    EXPECT_GE(arcs, kept) << "a circle beyond the bound became a straight line";
    EXPECT_LT(program.size(), 80000000u);

    ImportReport report(nullptr);
    for (size_t begin = 0, end; begin < program.size(); begin = end + 1)
    {
        end = program.find('\n', begin);
        if (end == std::string::npos) end = program.size();
        report.AddLine(program.data() + begin, static_cast<int>(end - begin));
    }
    EXPECT_EQ(report.MessageCount(), 1);
}

TEST_F(DxfImport, MissingFileFailsAndWritesNothing)
{
    ImportCADOptions o;
    o.FilePath = "/nonexistent/drawing.dxf";
    StringLinesSink out;
    EXPECT_FALSE(Dxf2GCodeThread::ConvertFile(o, out, nullptr));
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(DxfImport, AStopEndsTheRunWithoutAProgram)
{
    // Big enough that reading passes a stop check.
    Text t;
    t.Entities();
    for (int i = 0; i < 3000; ++i) t.Line("L", i, 0, i, 1);
    t.EndSection().Eof();
    const juce::File file = juce::File::createTempFile(".dxf");
    ASSERT_TRUE(file.replaceWithText(t.text));
    ImportCADOptions o;
    o.FilePath = file.getFullPathName();
    std::atomic<bool> stop{ true };
    StringLinesSink out;
    EXPECT_FALSE(Dxf2GCodeThread::ConvertFile(o, out, &stop));
    EXPECT_TRUE(out.lines.empty());
    stop = false;
    EXPECT_TRUE(Dxf2GCodeThread::ConvertFile(o, out, &stop));
    EXPECT_GT(out.lines.size(), 3000u);
    file.deleteFile();
}

// A file is read a piece at a time: lines across the pieces' edges, lines
// longer than a piece, carriage returns and a last line without its end
// must read as the same text in memory does.
TEST_F(DxfImport, FilesReadInPiecesAsTheSameTextInMemory)
{
    auto drawing = [](int lines) {
        Text t;
        t.Entities();
        for (int i = 0; i < lines; ++i) t.Line("L" + std::to_string(i % 3), i, 0, i, 1 + i % 7);
        for (int i = 0; i < lines / 3; ++i) t.Arc("Arcs", i, 5, 1 + i % 4, 10.0 * (i % 36), 200);
        return t;
    };
    std::vector<std::string> cases;
    // Many pieces' worth of groups.
    cases.push_back(drawing(6000).EndSection().Eof().text);
    // Carriage returns before the line ends, some lines ending in several.
    {
        std::string crlf;
        int k = 0;
        const std::string text = drawing(3000).EndSection().Eof().text;
        for (char c : text)
        {
            if (c == '\n') crlf += (++k % 5 == 0) ? "\r\r" : "\r";
            crlf += c;
        }
        cases.push_back(crlf);
    }
    // A comment and a layer name far longer than a piece, a group code
    // followed by a long run of spaces (still a group code) and one by
    // spaces and then a letter (not one), the last line without its end.
    {
        Text t = drawing(2000);
        t.G(999, std::string(700000, 'c'));
        t.Line(std::string(300000, 'N'), 1, 2, 3, 4);
        cases.push_back(t.text + " 10" + std::string(400000, ' ') + "\n5\n0\nEOF");
        cases.push_back(t.text + " 10" + std::string(400000, ' ') + "x\n5\n0\nEOF\n");
    }
    for (size_t c = 0; c < cases.size(); ++c)
    {
        const juce::File file = juce::File::createTempFile(".dxf");
        ASSERT_TRUE(file.replaceWithData(cases[c].data(), cases[c].size()));
        ImportCADOptions o;
        o.FilePath = file.getFullPathName();
        StringLinesSink fromFile;
        EXPECT_TRUE(Dxf2GCodeThread::ConvertFile(o, fromFile, nullptr)) << "case " << c;
        file.deleteFile();
        const std::string inMemory = Program(cases[c], o);
        EXPECT_GT(inMemory.size(), 10000u) << "case " << c;
        EXPECT_TRUE(fromFile.Joined() == inMemory) << "case " << c;
    }
}

TEST_F(DxfImport, PlainEntitiesReadAsDxflibReadsThem)
{
    // POINT, LINE, ARC and CIRCLE are taken from their groups by the
    // importer itself. A comment group inside an entity makes the importer
    // hand that entity to dxflib whole: each drawing is read both ways and
    // must give the same program, values in every form a file may hold them.
    struct Case
    {
        const char* name;
        std::string entity;
    };
    const std::vector<Case> cases = {
        { "line", Text().Line("L1", 1.25, -2.5, 3, 4).text },
        { "no layer, no z", Text().G(0, "LINE").G(10, 1.0).G(20, 2.0).G(11, 3.0).G(21, 4.0).text },
        { "empty layer", Text().G(0, "LINE").G(8, "").G(10, 1.0).G(20, 2.0).G(11, 3.0).G(21, 4.0).text },
        { "spaces and signs", Text().G(0, "LINE").G(8, " L ").G(10, " 1.5").G(20, "+2.25").G(11, "-.5").G(21, "7.").text },
        { "space inside", Text().G(0, "LINE").G(8, "L").G(10, "1 2").G(20, "- 5").G(11, "+ 3").G(21, ". 5").text },
        { "exponent and hex", Text().G(0, "LINE").G(8, "L").G(10, "1.5e2").G(20, "0x10").G(11, "2E-1").G(21, "00012.50").text },
        { "repeated code", Text().Line("L", 1, 2, 3, 4).G(10, 9.0).G(21, 8.0).text },
        { "long digits", Text().G(0, "LINE").G(8, "L").G(10, std::string(70, '1') + ".5").G(20, "0.1000000000000000055511151231257827")
                                .G(11, "3").G(21, "4").text },
        { "arc", Text().Arc("A", 1, 2, 3.5, 350, 10).text },
        { "arc mirrored", Text().Arc("A", 1, 2, 3.5, 30, 100).G(210, 0.0).G(220, 0.0).G(230, -1.0).text },
        { "circle", Text().Circle("C", -1, 2, 0.75).text },
        { "circle tilted", Text().Circle("C", -1, 2, 0.75).G(210, 0.5).G(220, 0.0).G(230, -1.0).text },
        { "point", Text().Entity("POINT", "P").G(10, 4.0).G(20, 5.0).G(30, 6.0).text },
        { "handle and subclass", Text().G(0, "CIRCLE").G(5, "2F").G(330, "1F").G(100, "AcDbEntity").G(8, "K")
                                     .G(100, "AcDbCircle").G(10, 1.0).G(20, 1.0).G(40, 2.0).text },
        { "missing value", Text().G(0, "ARC").G(8, "A").G(10, 1.0).G(20, 1.0).G(40, 2.0).G(50, 0.0).text },
        { "zero radius", Text().Circle("C", 1, 1, 0).text },
    };
    for (const Case& c : cases)
    {
        // Three in a row, and one between other entities.
        auto drawing = [&](bool viaDxflib) {
            std::string entity = c.entity;
            // Two lines either way, so that the notes name the same lines.
            entity += viaDxflib ? Text().G(999, "read by dxflib").text : Text().G(5, "FF").text;
            Text t;
            t.Entities();
            t.LwPolyline("Before", false, { { 0, 0 }, { 1, 0 } });
            t.text += entity + entity + entity;
            t.Line("After", 0, 0, 7, 0);
            t.text += entity;
            t.Polyline("After", 0, { { 5, 5 }, { 6, 6 } });
            t.EndSection().Eof();
            return t.text;
        };
        const std::string plain = Program(drawing(false)), dxflib = Program(drawing(true));
        EXPECT_EQ(plain, dxflib) << c.name;
        EXPECT_NE(plain.find("G01"), std::string::npos) << c.name;
    }
}

TEST_F(DxfImport, PlainEntitiesFollowBlocksPolylinesAndBrokenFiles)
{
    // Plain entities inside a block, right after a polyline's vertices, and
    // a file that ends in the middle of one: the paths land where the
    // entity order puts them and the notes keep their order.
    Text t;
    t.Blocks().G(0, "BLOCK").G(8, "0").G(2, "B").G(10, 1.0).G(20, 1.0).G(30, 0.0);
    t.Line("0", 1, 1, 2, 2).Circle("0", 1, 1, 0.5);
    t.G(0, "ENDBLK").EndSection().Entities();
    t.Polyline("P", 0, { { 0, 0 }, { 3, 0 } });
    t.Line("P", 3, 0, 3, 3);
    t.G(0, "INSERT").G(8, "Ins").G(2, "B").G(10, 10.0).G(20, 10.0).G(30, 0.0);
    t.G(0, "LINE").G(8, "Bad").G(10, 1.0).G(20, 2.0);
    t.Entity("ARC", "Cut").G(10, 1.0).G(20, 1.0);
    const std::string program = Program(t.text);
    Read r(t.text);
    ASSERT_NE(r.Layer("Ins"), nullptr);
    EXPECT_EQ(r.Layer("Ins")->Count(), 2);
    ExpectVertex(r.Path("Ins", 0), 0, 10, 10, 0);
    ASSERT_NE(r.Layer("P"), nullptr);
    EXPECT_EQ(r.Layer("P")->Count(), 2);
    ExpectVertex(r.Path("P", 0), 1, 3, 0, 0);
    ExpectVertex(r.Path("P", 1), 1, 3, 3, 0);
    EXPECT_EQ(r.Layer("Bad"), nullptr);
    const size_t eof = program.find("; DXF: the file ends without its EOF marker");
    const size_t bad = program.find("; DXF line");
    ASSERT_NE(eof, std::string::npos) << program;
    ASSERT_NE(bad, std::string::npos) << program;
    EXPECT_LT(eof, bad) << program;
}

// A drawing's layouts (paper space: a frame, a title block) are no part of
// the work: the frame (0, 0)-(200, 100) of Layout1 was cut as moves to X200
// and Y100, where the model has nothing. Paper space is marked two ways, and
// an INSERT placed on a layout draws its block there only.
TEST_F(DxfImport, PaperSpaceIsLeftOutAndOnlyTheModelIsCut)
{
    const auto paper = [](Text& t) -> Text& { return t.G(67, "1"); };
    Text t;
    t.Blocks()
        // A model block, inserted once in the model and once on the layout.
        .Block("Bolt", 0, 0).Circle("0", 0, 0, 2).EndBlock();
    // The layout's own blocks: their BLOCK carries 67 as their entities do,
    // but the names alone mark them too.
    t.G(0, "BLOCK").G(8, "0").G(67, "1").G(2, "*Paper_Space").G(70, 0.0).G(10, 0.0).G(20, 0.0).G(30, 0.0);
    paper(t.Line("Frame", 0, 0, 200, 0));
    t.EndBlock();
    t.Block("*Paper_Space0", 0, 0).Line("Frame", 0, 100, 200, 100)
        .LwPolyline("Title", true, { { 150, 0 }, { 200, 0 }, { 200, 20 }, { 150, 20 } })
        .Insert("Title", "Bolt", 190, 90).EndBlock();
    t.Block("$PAPER_SPACE", 0, 0).Circle("Frame", 300, 300, 5).EndBlock();
    t.G(0, "BLOCK").G(8, "0").G(67, "1").G(2, "Sheet").G(70, 0.0).G(10, 0.0).G(20, 0.0).G(30, 0.0);
    t.Arc("Frame", 250, 250, 10, 0, 90).EndBlock();
    t.EndSection().Entities();
    // Model space: two lines and the bolt.
    t.Line("Cut", 10, 10, 40, 10).Line("Cut", 40, 10, 40, 40).Insert("Cut", "Bolt", 25, 25);
    // Paper space in ENTITIES: every kind of entity, read by the importer
    // itself (LINE, CIRCLE, ARC, POINT) or by dxflib.
    paper(t.Line("Frame", 0, 0, 200, 0));
    paper(t.Line("Frame", 200, 0, 200, 100));
    paper(t.Circle("Frame", 100, 50, 30));
    paper(t.Arc("Frame", 100, 50, 40, 0, 90));
    paper(t.Point("Frame", 120, 80));
    paper(t.Entity("LWPOLYLINE", "Title").G(90, 2.0).G(70, 0.0)).G(10, 150.0).G(20, 5.0).G(10, 195.0).G(20, 5.0);
    paper(t.Entity("POLYLINE", "Title")).G(66, 1.0).G(70, 0.0);
    paper(t.Entity("VERTEX", "Title")).G(10, 150.0).G(20, 15.0).G(30, 0.0);
    paper(t.Entity("VERTEX", "Title")).G(10, 195.0).G(20, 15.0).G(30, 0.0);
    paper(t.Entity("SEQEND", "Title"));
    paper(t.Ellipse("Title", 170, 10, 10, 0, 0.5, 0, M_PI));
    paper(t.Spline("Title", 2, { 0, 0, 0, 1, 1, 1 }, { { 150, 30 }, { 175, 60 }, { 200, 30 } }));
    paper(t.Insert("Frame", "Bolt", 190, 10));
    // 67 = 0 is the model.
    t.Line("Cut", 40, 40, 10, 40).G(67, "0");
    t.EndSection().Eof();

    Read r(t.text);
    EXPECT_EQ(r.Layer("Frame"), nullptr);
    EXPECT_EQ(r.Layer("Title"), nullptr);
    ASSERT_NE(r.Layer("Cut"), nullptr);
    EXPECT_EQ(r.Layer("Cut")->Count(), 4);   // three lines and the bolt's circle

    const std::string program = Program(t.text);
    // Nothing but the model's corners (10..40) and the bolt (23..27).
    juce::StringArray lines;
    lines.addLines(juce::String(program));
    int moves = 0;
    for (const juce::String& l : lines)
    {
        if (!l.startsWith("G0")) continue;
        for (const char axis : { 'X', 'Y' })
        {
            const int at = l.indexOfChar(axis);
            if (at < 0) continue;
            ++moves;
            const double v = l.substring(at + 1).getDoubleValue();
            EXPECT_LE(v, 40.0 + 1e-9) << l;
        }
    }
    EXPECT_GT(moves, 4);
    EXPECT_NE(program.find("G01 X40.0"), std::string::npos) << program;
    // Said in the program, but no sign of an incomplete import: the model is whole.
    EXPECT_NE(program.find("; DXF: 16 entities of paper space (a layout's frame, title block or notes) not imported: "
                           "only the model space is\n"),
              std::string::npos)
        << program;
    ImportReport report(nullptr);
    Dxf2GCodeThread::ConvertText(t.text.data(), t.text.size(), ImportCADOptions(), report);
    EXPECT_EQ(report.MessageCount(), 0);
    EXPECT_TRUE(report.Imported());
    EXPECT_EQ(ImportTest::CheckWithTools(program), juce::String());

    // A drawing made in paper space alone imports nothing, and says why.
    Text only;
    only.Entities();
    paper(only.Line("Frame", 0, 0, 200, 0));
    only.EndSection().Eof();
    ImportReport nothing(nullptr);
    Dxf2GCodeThread::ConvertText(only.text.data(), only.text.size(), ImportCADOptions(), nothing);
    EXPECT_FALSE(nothing.Imported());
    EXPECT_EQ(nothing.Text(true, false), "Nothing was imported: DXF: 1 entity of paper space (a layout's frame, title "
                                         "block or notes) not imported: only the model space is");
}

// Entities of the kinds nothing is made of (text above all) are named with
// their counts where the model holds them; on a layout they count with the
// paper space; in a block they count for every copy inserted, as its paths
// are drawn (a block never inserted draws nothing).
TEST_F(DxfImport, EntitiesThatAreNotImportedAreCountedByKind)
{
    const auto text = [](Text& t, const char* type, const char* paper = nullptr) -> Text& {
        t.G(0, type).G(8, "Note");
        if (paper != nullptr) t.G(67, paper);
        return t.G(10, 1.0).G(20, 2.0).G(30, 0.0).G(40, 2.5).G(1, "NOTE");
    };
    struct Case
    {
        const char* name;
        std::function<void(Text&)> entities;
        const char* note;       // null: none
        const char* paper;      // the paper-space remark's count; null: none
    };
    const Case cases[] = {
        { "text and mtext",
          [&](Text& t) { text(t, "TEXT"); text(t, "MTEXT"); text(t, "TEXT"); },
          "DXF: 2 TEXT and 1 MTEXT entities left out: text is not imported", nullptr },
        { "one text", [&](Text& t) { text(t, "TEXT"); }, "DXF: 1 TEXT entity left out: text is not imported", nullptr },
        { "other kinds",
          [&](Text& t) {
              text(t, "MTEXT");
              t.G(0, "HATCH").G(8, "Fill").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(2, "SOLID").G(70, 1.0);
              t.G(0, "DIMENSION").G(8, "Dim").G(2, "*D1").G(10, 0.0).G(20, 0.0).G(30, 0.0);
              t.G(0, "HATCH").G(8, "Fill").G(10, 0.0).G(20, 0.0).G(30, 0.0);
          },
          "DXF: 1 MTEXT, 2 HATCH and 1 DIMENSION entities left out: only points, lines, arcs, circles, ellipses, "
          "polylines, splines and block inserts are imported",
          nullptr },
        { "text on the layout",
          [&](Text& t) {
              text(t, "TEXT", "1");
              t.Line("Frame", 0, 0, 200, 0).G(67, "1");
              text(t, "MTEXT", "1");
              t.G(0, "VIEWPORT").G(8, "0").G(67, "1").G(10, 0.0).G(20, 0.0).G(30, 0.0);
              text(t, "TEXT", "0");
          },
          "DXF: 1 TEXT entity left out: text is not imported", "DXF: 4 entities of paper space" },
        { "text in inserted blocks",
          [&](Text& t) {
              // Twice, and once as an array of three, then twice inside Pair.
              t.Insert("Cut", "Label", 50, 0).Insert("Cut", "Label", 60, 0);
              t.Entity("INSERT", "Cut").G(2, "Label").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(70, 3.0).G(44, 5.0);
              t.Insert("Cut", "Pair", 0, 50);
          },
          "DXF: 7 TEXT entities left out: text is not imported", nullptr },
    };
    for (const Case& c : cases)
    {
        Text t;
        // Text in a model block never inserted, and in a layout's block.
        t.Blocks().Block("Label", 0, 0);
        text(t, "TEXT").Line("0", 0, 0, 1, 0).EndBlock();
        t.Block("Pair", 0, 0).Insert("0", "Label", 0, 0).Insert("0", "Label", 10, 0).EndBlock();
        t.Block("*Paper_Space0", 0, 0);
        text(t, "TEXT").EndBlock().EndSection();
        t.Entities().Line("Cut", 10, 10, 40, 10);
        c.entities(t);
        t.EndSection().Eof();
        const std::string program = Program(t.text);
        ImportReport report(nullptr);
        Dxf2GCodeThread::ConvertText(t.text.data(), t.text.size(), ImportCADOptions(), report);
        EXPECT_TRUE(report.Imported()) << c.name;
        EXPECT_NE(program.find("G01 X40.0"), std::string::npos) << c.name << "\n" << program;
        const std::string paper = std::string("; ") + (c.paper != nullptr ? c.paper : "DXF: 1 entity of paper space");
        EXPECT_NE(program.find(paper + " "), std::string::npos) << c.name << "\n" << program;
        if (c.note == nullptr)
        {
            EXPECT_EQ(report.MessageCount(), 0) << c.name;
            continue;
        }
        EXPECT_NE(program.find(std::string("; ") + c.note + "\n"), std::string::npos) << c.name << "\n" << program;
        EXPECT_EQ(report.Text(true, false), std::string("Not all of the file was imported: 1 statement was skipped or not "
                                                        "fully read; the first: ")
                                                + c.note + ". The program lists them all as comments at its start.")
            << c.name;
    }

    // A file cut short after its text still counts it.
    Text cut;
    cut.Entities().Line("Cut", 10, 10, 40, 10);
    text(cut, "TEXT");
    Read r(cut.text);
    StringLinesSink out;
    r.conv.Convert(ImportCADOptions(), out);
    EXPECT_NE(out.Joined().find("; DXF: 1 TEXT entity left out: text is not imported\n"), std::string::npos) << out.Joined();
}
