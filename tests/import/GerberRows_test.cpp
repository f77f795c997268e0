// Close pads side by side in long rows: a run of the polygon library whose
// edges lie side by side in the thousands sweeps along the row instead, and
// gives the polygons the run across it gives; through the importer, pads
// the tool passes between stay isolated and the others are named as joined.
#include "GerberTestSupport.h"
#include "import/gerber/GerberPolygons.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
using GerberTest::Circle;

/// `columns` x `rows` circles of `diameter` at `pitch`, all in one set.
ClipperLib::Paths Field(int columns, int rows, double pitch, double diameter)
{
    ClipperLib::Paths all;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const ClipperLib::Paths one = Circle(c * pitch, r * pitch, diameter);
            all.insert(all.end(), one.begin(), one.end());
        }
    return all;
}

/// Each polygon as its points from its lowest-leftmost one, counter-clockwise,
/// the polygons sorted: the same polygons give the same list.
std::vector<ClipperLib::Path> Normalised(ClipperLib::Paths paths)
{
    for (ClipperLib::Path& p : paths)
    {
        if (!ClipperLib::Orientation(p)) std::reverse(p.begin(), p.end());
        std::rotate(p.begin(), std::min_element(p.begin(), p.end(), GerberPolygons::Before), p.end());
    }
    std::sort(paths.begin(), paths.end(), [](const ClipperLib::Path& a, const ClipperLib::Path& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), GerberPolygons::Before);
    });
    return paths;
}
}

TEST(GerberRows, OnlyRunsWithThousandsOfEdgesSideBySideAreTurned)
{
    ImportTest::DefaultSettings();
    const ClipperLib::Paths row = Field(2000, 1, 0.3, 0.32);
    ClipperLib::Paths column = row;
    GerberPolygons::SwapAxes(column);
    EXPECT_TRUE(GerberPolygons::SweepAlongX({ &row }));
    EXPECT_FALSE(GerberPolygons::SweepAlongX({ &column }));
    const ClipperLib::Paths field = Field(60, 60, 0.3, 0.32);
    EXPECT_FALSE(GerberPolygons::SweepAlongX({ &field })) << "a square field sweeps as it is";
    const ClipperLib::Paths shortRow = Field(100, 1, 0.3, 0.32);
    EXPECT_FALSE(GerberPolygons::SweepAlongX({ &shortRow }));
}

// The union of a long row of overlapping pads, made along the row, is the
// union the library's own run across the row makes, point for point within
// the library's unit (a nanometre: where edges cross, the crossing is
// rounded from the other side).
TEST(GerberRows, AUnionMadeAlongTheRowIsTheUnionMadeAcrossIt)
{
    ImportTest::DefaultSettings();
    for (const int rows : { 1, 3 })
    {
        SCOPED_TRACE(rows);
        const ClipperLib::Paths pads = Field(1500, rows, 0.3, 0.32);
        ClipperLib::Paths across;
        ClipperLib::Clipper c;
        c.AddPaths(pads, ClipperLib::ptSubject, true);
        ASSERT_TRUE(c.Execute(ClipperLib::ctUnion, across, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
        ClipperLib::Paths along;
        ASSERT_TRUE(GerberPolygons::SweepAlongX({ &pads }));
        ASSERT_TRUE(GerberPolygons::Combine(along, pads, ClipperLib::ctUnion, ClipperLib::pftNonZero));
        const std::vector<ClipperLib::Path> a = Normalised(across), b = Normalised(along);
        ASSERT_EQ(a.size(), b.size());
        size_t holes = 0;
        for (size_t k = 0; k < a.size(); ++k)
        {
            holes += ClipperLib::Area(a[k]) < 0;
            ASSERT_EQ(a[k].size(), b[k].size()) << k;
            for (size_t i = 0; i < a[k].size(); ++i)
                ASSERT_LE(std::max(std::llabs(a[k][i].X - b[k][i].X), std::llabs(a[k][i].Y - b[k][i].Y)), 1) << k << " " << i;
        }
        EXPECT_EQ(a.size(), rows == 1 ? 1u : 1u + 2u * 1499u) << "one outline with the gaps between the rows as holes";
    }
}

// A row of 2,000 pads of 0.1 mm: at 0.35 mm pitch the 0.2 mm tool passes
// between every two, and each pad has its own contour; at 0.3 mm it cannot,
// one contour goes round them all and every place they join is counted.
TEST(GerberRows, ARowOfCloseFlashesIsIsolatedWhereTheToolPasses)
{
    for (const long pitch : { 350000L, 300000L })
    {
        SCOPED_TRACE(pitch);
        std::string text = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
        for (int k = 0; k < 2000; ++k) text += "X" + std::to_string(k * pitch) + "Y0D03*\n";
        const GerberTest::Lines lines = GerberTest::Convert(text + "M02*\n");
        const size_t contours = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("G01 Z-", 0) == 0;   // each contour is cut down into once
        }));
        const GerberTest::Lines joined = GerberTest::Starting(lines, ";Copper closer together");
        if (pitch == 350000L)
        {
            EXPECT_EQ(contours, 2000u);
            EXPECT_TRUE(joined.empty());
        }
        else
        {
            EXPECT_EQ(contours, 1u);
            ASSERT_EQ(joined.size(), 1u);
            EXPECT_NE(joined[0].find("stays joined at 1999 places"), std::string::npos) << joined[0];
        }
    }
}
