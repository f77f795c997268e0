// The writer's line output and its motion steps, checked line by line.
#include "ImportTestSupport.h"
#include "core/TextUtil.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

namespace
{
using Lines = std::vector<std::string>;

// Checks the G-code text that GCodeImportWriter produces. A StringLinesSink catches the lines, and
// they are compared as whole strings, so word order, decimals and left-out words all count. The
// fixture tests call single motion and layer steps on a writer with default settings and take the
// lines after each step. The layer tests build paths first and then write whole programs or single
// layers. The last test compares the number formatting with the shared formatter over many values.
struct WriterFixture : ::testing::Test
{
    GCodeImportWriter w;
    StringLinesSink out;
    void SetUp() override
    {
        ImportTest::DefaultSettings();
        w.SetOutput(&out);
    }
    // Empties the sink after copying it, so each expectation sees only the lines written since the
    // previous call.
    Lines Take()
    {
        Lines l = out.lines;
        out.lines.clear();
        return l;
    }
    // Axes other than X, Y and Z stay NaN, and the expected lines hold no word for them.
    static AxisVec At(double x, double y, double z = 0)
    {
        AxisVec v;
        v.SetAllNaN();
        v.X() = x; v.Y() = y; v.Z() = z;
        return v;
    }
};

TEST_F(WriterFixture, FreshWriterHeaderAndFooter)
{
    w.Write();
    w.End();
    EXPECT_EQ(Take(), (Lines{ "G17", "G90", "G21", "G64 P0.05", "G00 Z20.0", "M03", "M05" }));
}

// The machine blends the program's corners by no more than the import's own
// curve tolerance (rounded down as written), in the program's units; without
// a tolerance it does not blend at all.
TEST_F(WriterFixture, TheProgramsBlendToleranceIsTheCurveTolerance)
{
    // Six decimals are kept and the rest is cut, not rounded: 0.05 mm is 0.0019685 in, written as
    // 0.001968, and 0.0001 mm is 0.0000039 in, written as 0.000003. A tolerance of 0.0000004 is
    // cut to zero and so gives G61, just as 0 does.
    const struct { double tolerance; bool inch; const char* line; } rows[] = {
        { 0.05, false, "G64 P0.05" },  { 0.05, true, "G64 P0.001968" }, { 0.0001, false, "G64 P0.0001" },
        { 0.0001, true, "G64 P0.000003" },     { 100, false, "G64 P100.0" },    { 0, false, "G61" },
        { 0.0000004, false, "G61" },
    };
    for (const auto& r : rows)
    {
        SettingsDataInstance.curveTolerance = r.tolerance;
        ImportTest::HandInSettings();
        // A new writer for each row, so nothing written for one row can affect the next.
        GCodeImportWriter writer;
        writer.UnitsInch = r.inch;
        StringLinesSink lines;
        writer.SetOutput(&lines);
        writer.Write();
        ASSERT_GE(lines.lines.size(), 4u);
        EXPECT_EQ(lines.lines[3], r.line) << r.tolerance << (r.inch ? " in" : " mm");
    }
    // The tolerance was changed in the shared settings object, so the defaults are put back.
    ImportTest::DefaultSettings();
}

// The safe height of 25.4 mm becomes Z1.0 and the feed of 1000 becomes 1000 / 25.4 = 39.3701,
// while the spindle speed stays 1000 because it is not a length.
TEST_F(WriterFixture, InchesConvertLinearValuesOnly)
{
    w.UnitsInch = true;
    w.SafeHeight = 25.4;
    w.SpindleSpeed = 1000;
    w.Write();
    EXPECT_EQ(Take(), (Lines{ "G17", "G90", "G20", "G64 P0.001968", "G00 Z1.0", "M03 S1000.0" }));
    ImportLayer layer("L");
    w.LayerComments(layer, 0);
    const Lines c = Take();
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[1], ";  Feed Speed: 39.3701");
}

// In this plane X is written as Z, Y as X and Z as Y, and the arc's first centre offset as K
// instead of I. The zero offset is left out, but the arc repeats X5.0 although that axis does not
// move.
TEST_F(WriterFixture, PlaneOneRemapsLetters)
{
    w.Plane = 1;
    w.MoveTraverse(At(10, 5));
    w.MoveArc(true, 2, 0, At(20, 5), 1.0);
    w.MoveUp();
    const Lines l = Take();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "G00 Z10.0 X5.0");
    EXPECT_EQ(l[1], "G03 Z20.0 X5.0 K2.0 F1000.0");
    EXPECT_EQ(l[2], "G00 Y20.0");
}

TEST_F(WriterFixture, RepeatedMoveWritesNothingUntilLayerChange)
{
    w.MoveTraverse(At(1, 2));
    w.MoveTraverse(At(1, 2));
    EXPECT_EQ(Take(), (Lines{ "G00 X1.0 Y2.0" }));
    ImportLayer layer("L");
    w.SafeHeightEnabled = false;
    w.LayerChange(layer, 0);
    // Drops the layer's own lines, so that the next check sees the move alone.
    Take();
    w.MoveTraverse(At(1, 2));
    EXPECT_EQ(Take(), (Lines{ "G00 X1.0 Y2.0" }));
}

// The descent is rapid down to Z0 and then plunges at F100; the lift feeds back out to Z0 and only
// then goes rapid to the safe height. A second lift writes nothing, as the tool is already up.
TEST_F(WriterFixture, LiftAndDescentInModeZero)
{
    w.MoveDown(At(0, 0));
    EXPECT_EQ(Take(), (Lines{ "G00 Z0.0", "G01 Z-3.0 F100.0" }));
    w.MoveUp();
    EXPECT_EQ(Take(), (Lines{ "G01 Z0.0 F1000.0", "G00 Z20.0" }));
    w.MoveUp();
    EXPECT_TRUE(Take().empty());
}

TEST_F(WriterFixture, SameToolSharesOneHeaderToolZeroRepeats)
{
    w.UseToolChange = true;
    w.SafeHeightEnabled = false;
    w.UseSpindle = false;
    ImportLayer a("A"), b("B");
    a.SetTool(3, 0);
    b.SetTool(3, 0);
    w.LayerChange(a, 0);
    const Lines first = Take();
    EXPECT_NE(std::find(first.begin(), first.end(), "T3 M06"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "G43 H3"), first.end());
    w.LayerChange(b, 0);
    EXPECT_TRUE(Take().empty());

    // No tool is set on these layers, which counts as tool 0. Unlike tool 3 it gets its change
    // line for each layer, but the length offset is cancelled only once.
    ImportLayer z1("Z1"), z2("Z2");
    w.LayerChange(z1, 0);
    w.LayerChange(z2, 0);
    const Lines zero = Take();
    EXPECT_EQ(std::count(zero.begin(), zero.end(), "T0 M06"), 2);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), "G49"), 1);
}

// The bottom events come after the plunge and before the lift, the pause before the first downward
// move. M03 appears once, although the start call and the top event both ask for the spindle.
TEST_F(WriterFixture, EventsAtTurningPoints)
{
    w.BottomOff.Spindle = true;
    w.BottomOff.Delay = 1.5;
    w.TopOn.Spindle = true;
    w.TopOn.Pause = true;
    w.SpindleSpeed = 12000;
    w.StartSpindleCoolant();
    w.MoveDown(At(0, 0));
    w.MoveUp();
    EXPECT_EQ(Take(), (Lines{ "M03 S12000.0", "M00", "G00 Z0.0", "G01 Z-3.0 F100.0", "M05", "G04 P1.5",
                              "G01 Z0.0 F1000.0", "G00 Z20.0" }));
}

TEST_F(WriterFixture, KnifeTurnThreshold)
{
    w.TangKnifeEnabled = true;
    struct Case { double degrees; bool written; };
    for (const Case c : { Case{ 0.01, true }, Case{ 0.009, false } })
    {
        GCodeImportWriter k;
        StringLinesSink o;
        k.SetOutput(&o);
        k.TangKnifeEnabled = true;
        const double a = c.degrees * M_PI / 180.0;
        ImportVertex from, to;
        from.pos = At(0, 0);
        // A point 100 mm away at the angle a, so the direction of travel is exactly the turn under
        // test.
        to.pos = At(100 * std::cos(a), 100 * std::sin(a));
        k.KnifeAlign(from, to, true);
        EXPECT_EQ(!o.lines.empty(), c.written) << c.degrees;
        if (c.written) { EXPECT_EQ(o.lines[0], "G00 C0.01"); }
    }
}

TEST_F(WriterFixture, LongLineDropsWhatDoesNotFit)
{
    w.AddText("%s", std::string(500, 'x').c_str());
    w.AddText("%s", std::string(20, 'y').c_str());
    w.EndLine();
    const Lines l = Take();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], std::string(500, 'x'));
}

// The corners run counter-clockwise from the lower left; the expected G01 lines of the tests
// depend on this order.
ImportPath* Square(ImportLayer& layer, double x0, double y0, double size)
{
    ImportPath* p = layer.AddPath();
    p->AddPoint(x0, y0, 0);
    p->AddPoint(x0 + size, y0, 0);
    p->AddPoint(x0 + size, y0 + size, 0);
    p->AddPoint(x0, y0 + size, 0);
    p->Close();
    return p;
}

TEST(WriterLayers, SquareWithDefaults)
{
    GCodeImportWriter w;
    Square(*w.GetLayer("0"), 0, 0, 10);
    StringLinesSink out;
    ImportTest::WriteProgram(w, out);
    const Lines expected{ "G00 X0.0 Y0.0", "G00 Z0.0", "G01 Z-3.0 F100.0", "G01 X10.0 F1000.0", "G01 Y10.0",
                          "G01 X0.0", "G01 Y0.0", "G01 Z0.0", "G00 Z20.0", "M05", "%" };
    // Only the end of the program is compared. Each cut names just the axis that changes, and
    // F1000.0 stands only on the first cut after the plunge.
    EXPECT_EQ(Lines(out.lines.end() - 11, out.lines.end()), expected);
}

TEST(WriterLayers, NoPathsIsAnEmptyProgram)
{
    GCodeImportWriter w;
    w.GetLayer("empty");
    StringLinesSink out;
    ImportTest::WriteProgram(w, out);
    EXPECT_EQ(out.lines, (Lines{ "%", "(no elements)", "%" }));
}

// The square ends where it starts, so a remembered position would suppress the second loop's G00
// X0.0 Y0.0; the count of 2 shows that it is written again.
TEST(WriterLayers, LoopsRepeatCommentsAndForceXY)
{
    GCodeImportWriter w;
    StringLinesSink out;
    w.SetOutput(&out);
    Square(*w.GetLayer("L"), 0, 0, 10);
    w.Prepare();
    w.Write();
    w.WriteLayer("L", 1);
    w.WriteLayer("L", 2);
    w.End();
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), ";  Loop: 1"), 1);
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), ";  Loop: 2"), 1);
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), "G00 X0.0 Y0.0"), 2);
}

// The square spans X 50 to 60 and Y 20 to 30. Moved by -50 and -20, its first corner is the origin
// and its right side lies at X10.
TEST(WriterLayers, ExtentsBottomLeftMovesDrawingToOrigin)
{
    GCodeImportWriter w;
    w.Extents = 4;
    Square(*w.GetLayer("0"), 50, 20, 10);
    StringLinesSink out;
    ImportTest::WriteProgram(w, out);
    const std::string all = out.Joined();
    EXPECT_NE(all.find("G00 X0.0 Y0.0"), std::string::npos);
    EXPECT_NE(all.find("G01 X10.0 F1000.0"), std::string::npos);
    EXPECT_EQ(all.find("X50.0"), std::string::npos);
}

TEST(WriterLayers, DrillLayerCycles)
{
    GCodeImportWriter w;
    StringLinesSink out;
    w.SetOutput(&out);
    ImportPath* p = w.GetLayer("D")->AddPath();
    p->AddPoint(1, 1, 0);
    p->AddPoint(2, 2, 0);
    p->AddPoint(3, 3, 0);
    w.Write();
    // The program head has its own G00 Z20.0, which would make the count of lifts 4 instead of 3.
    out.lines.clear();
    w.WriteDrillLayer("D");
    // An unknown layer name must add no lines; the counts below stay at one cycle for each of the
    // three points.
    w.WriteDrillLayer("missing");
    // Each lift writes the feed speed, so each descent writes its plunge speed again.
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), "G01 Z-3.0 F100.0"), 3);
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), "G00 Z20.0"), 3);
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), "G00 X3.0 Y3.0"), out.lines.end());
}
}

TEST(WriterNumbers, ShortFormEqualsTheSharedFormatter)
{
    // The writer formats its numbers itself; the text must stay what the
    // shared formatter ("%.6f", trailing zeros cut) gives, ties included.
    std::vector<double> values = { 0.0, -0.0, 1.0, -2.5, 10.0, 0.1, 0.0000004, 0.0000005, 0.0000015, 0.0000025,
                                   -0.0000005, 0.9999995, 1e14, -1e14, 999999999999999.0, 1e15, 1e300, -1e-300,
                                   123456.7890125, 5e-7, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::nan("") };
    // Exact ties at the seventh decimal: multiples of 1/128.
    for (int k = -300; k <= 300; ++k) values.push_back(k / 128.0);
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(-2000, 2000);
    std::uniform_int_distribution<int> digits(0, 9);
    // Ties and their neighbours at every scale up to where the fast form ends.
    for (double scale = 1.0 / 1024; scale < 4e9; scale *= 2)
        for (int k = 1; k < 40; k += 2)
        {
            const double v = k * scale / 128.0;
            values.push_back(v);
            values.push_back(-v);
            // The doubles just below and above a tie must round apart: next to 1/128 = 0.0078125
            // they give 0.007812 and 0.007813.
            values.push_back(std::nextafter(v, 0.0));
            values.push_back(std::nextafter(v, 1e300));
        }
    std::uniform_real_distribution<double> exponent(-12, 15);
    for (int k = 0; k < 20000; ++k)
    {
        // Magnitudes from 1e-12 to 1e15, spread evenly over the powers of ten, with about half of
        // them negative.
        values.push_back(std::pow(10.0, exponent(rng)) * (digits(rng) < 5 ? -1 : 1));
        values.push_back(any(rng));
        // Numbers that sit next to a rounding boundary.
        values.push_back(std::round(any(rng) * 1e6) / 1e6 + (digits(rng) - 5) * 1e-7 / 2);
    }
    for (double v : values)
    {
        char a[TextUtil::NumberBufferSize], b[TextUtil::NumberBufferSize];
        const int na = GCodeImportWriter::FormatShort(a, sizeof(a), v);
        const int nb = TextUtil::FormatNumber(b, sizeof(b), v);
        ASSERT_EQ(na, nb) << v;
        // The lengths must agree for every value; the text is compared only where something was
        // written.
        if (na > 0)
        {
            ASSERT_STREQ(a, b) << v;
        }
    }
}
