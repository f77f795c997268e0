// The model file readers on tables of good and broken files: OFF text and
// binary STL, truncated, with lying counts, out-of-range indices and numbers
// that are not numbers.
#include "view3d/GL_Shape.h"
#include "view3d/ModelFileReader.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <sstream>

namespace
{
std::string ReadOff(const std::string& text, MeshFacetList& facets)
{
    std::istringstream in(text);
    return ModelFileReader::ReadOFFStream(in, facets);
}

// A binary STL with `count` in its header and the given facets (12 floats each).
std::vector<uint8_t> Stl(uint32_t count, const std::vector<std::array<float, 12>>& facets)
{
    std::vector<uint8_t> b(80, ' ');
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(count >> (8 * i)));
    for (const auto& f : facets)
    {
        for (float v : f)
        {
            uint8_t raw[4];
            std::memcpy(raw, &v, 4);
            b.insert(b.end(), raw, raw + 4);
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

const std::array<float, 12> facet1 = { 0, 0, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1 };
}

TEST(ModelFileReader, OffTokensMayBeLaidOutFreelyAndNormalsAreUnitOrZero)
{
    const char* layouts[] = {
        "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n2 0 0\n3 0 1 2\n3 0 1 3\n",
        "OFF 4 2 0 0 0 0 1 0 0 0 1 0 2 0 0 3 0 1 2 3 0 1 3",
    };
    for (const char* text : layouts)
    {
        MeshFacetList f;
        ASSERT_EQ(ReadOff(text, f), "") << text;
        ASSERT_EQ(f.size(), 2u);
        EXPECT_DOUBLE_EQ(f[0]->corner2.x, 1.0);
        EXPECT_DOUBLE_EQ(f[0]->normal.z, 1.0);
        // Collinear corners: no direction to give.
        EXPECT_EQ(f[1]->normal.x, 0.0);
        EXPECT_EQ(f[1]->normal.y, 0.0);
        EXPECT_EQ(f[1]->normal.z, 0.0);
    }
    MeshFacetList none;
    EXPECT_EQ(ReadOff("OFF 0 0 0", none), "");
    EXPECT_TRUE(none.empty());
}

TEST(ModelFileReader, BrokenOffFilesAreRefused)
{
    const char* broken[] = {
        "COFF 3 1 0 0 0 0 1 0 0 0 1 0 3 0 1 2", "off 3 1 0 0 0 0 1 0 0 0 1 0 3 0 1 2",
        "OFF 3 1", "OFF 3 1 0 0 0 0 1 0 0",                         // counts, vertices cut short
        "OFF 4 1 0 0 0 0 1 0 0 0 1 0 1 1 1 4 0 1 2 3",              // a quad
        "OFF 3 2 0 0 0 0 1 0 0 0 1 0 3 0 1 2",                      // fewer faces than announced
        "OFF 3 1 0 0 0 0 1 0 0 0 1 0 3 0 1 3",                      // index past the table
        "OFF 3 1 0 0 0 0 1 0 0 0 1 0 3 0 -1 2",                     // negative index
        "OFF 3 1 0 nan 0 0 1 0 0 0 1 0 3 0 1 2",                    // not a number
        "OFF 3 1 0 inf 0 0 1 0 0 0 1 0 3 0 1 2",
        "OFF 99999999999 1 0 0 0 0",                                // a count the file does not back
        "",
    };
    for (const char* text : broken)
    {
        MeshFacetList f;
        EXPECT_EQ(ReadOff(text, f), "Input file is not a valid OFF file") << text;
    }
}

TEST(ModelFileReader, StlFacetsAreReadAsStoredAndEveryShortFieldIsNamed)
{
    MeshFacetList f;
    const auto good = Stl(1, { facet1 });
    ASSERT_EQ(ModelFileReader::ReadSTLBytes(good.data(), good.size(), f), "");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_DOUBLE_EQ(f[0]->normal.z, 2.0);  // stored as read, not normalised
    EXPECT_DOUBLE_EQ(f[0]->corner3.z, 1.0);

    const auto full = Stl(2, { facet1, facet1 });
    const struct { size_t length; const char* text; } cuts[] = {
        { 79, "Input file is not a valid STL file" },
        { 83, "Input file is not a valid STL file (missing number of facets)" },
        { 84, "Input file is not a valid STL file (missing normal x-coordinate)" },
        { 84 + 8, "Input file is not a valid STL file (missing normal z-coordinate)" },
        { 84 + 12 + 4, "Input file is not a valid STL file (missing vertex y-coordinate)" },
        { 84 + 12 + 8, "Input file is not a valid STL file (missing vertex z-coordinate)" },
        { 84 + 48, "Input file is not a valid STL file (missing attribute byte count)" },
        { 84 + 50, "Input file is not a valid STL file (missing normal x-coordinate)" },
        { 84 + 100, "" },
    };
    for (const auto& c : cuts)
    {
        MeshFacetList g;
        EXPECT_EQ(ModelFileReader::ReadSTLBytes(full.data(), c.length, g), c.text) << c.length;
    }
}

TEST(ModelFileReader, LyingCountsAndNonNumbersInStlAreRefusedWithoutReadingPastTheEnd)
{
    auto huge = Stl(0xFFFFFFFFu, { facet1 });
    MeshFacetList f;
    EXPECT_EQ(ModelFileReader::ReadSTLBytes(huge.data(), huge.size(), f),
              "Input file is not a valid STL file (missing normal x-coordinate)");
    EXPECT_EQ(f.size(), 2u);  // the one facet and the one being read: nothing reserved for the count
    auto nan = facet1;
    nan[4] = std::nanf("");
    const auto bad = Stl(1, { nan });
    MeshFacetList g;
    EXPECT_EQ(ModelFileReader::ReadSTLBytes(bad.data(), bad.size(), g),
              "Input file is not a valid STL file (facet 1 is not a number)");
    const auto empty = Stl(0, {});
    MeshFacetList h;
    EXPECT_EQ(ModelFileReader::ReadSTLBytes(empty.data(), empty.size(), h), "");
    EXPECT_TRUE(h.empty());
}

class ModelFiles : public TempFolderTest {};

TEST_F(ModelFiles, FilesAreChosenByExtensionAndMissingOnesSayNotValid)
{
    EXPECT_TRUE(ModelFileReader::IsOFFPath("a/b.off"));
    EXPECT_FALSE(ModelFileReader::IsOFFPath("a/b.OFF"));
    EXPECT_FALSE(ModelFileReader::IsOFFPath("a/b.stl"));
    const juce::File off = dir.getChildFile("m.off"), stl = dir.getChildFile("m.stl");
    ASSERT_TRUE(off.replaceWithText("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"));
    const auto bytes = Stl(1, { facet1 });
    ASSERT_TRUE(stl.replaceWithData(bytes.data(), bytes.size()));
    MeshFacetList a, b, c;
    EXPECT_EQ(ModelFileReader::ReadOFF(off.getFullPathName().toStdString(), a), "");
    EXPECT_EQ(ModelFileReader::ReadSTL(stl.getFullPathName().toStdString(), b), "");
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(ModelFileReader::ReadSTL(dir.getChildFile("none.stl").getFullPathName().toStdString(), c),
              "Input file is not a valid");
    // A header that lies about a large count costs no more than the file.
    auto lying = Stl(100000000u, { facet1 });
    ASSERT_TRUE(stl.replaceWithData(lying.data(), lying.size()));
    MeshFacetList d;
    EXPECT_EQ(ModelFileReader::ReadSTL(stl.getFullPathName().toStdString(), d),
              "Input file is not a valid STL file (missing normal x-coordinate)");
}

// A FIFO named as a model (the render thread reads the model list) is refused
// with what it is, at once: opening it for reading would wait for a writer.
TEST_F(ModelFiles, AFifoInAModelsPlaceIsRefusedWithoutWaiting)
{
    for (const char* name : { "fifo.stl", "fifo.off" })
    {
        const juce::File fifo = dir.getChildFile(name);
        ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
        const std::string path = fifo.getFullPathName().toStdString();
        MeshFacetList facets;
        EXPECT_EQ(ModelFileReader::IsOFFPath(path) ? ModelFileReader::ReadOFF(path, facets)
                                                   : ModelFileReader::ReadSTL(path, facets),
                  "a FIFO, not a regular file") << name;
        EXPECT_TRUE(facets.empty());
    }
}

// The placement of a model's corners: offset, scale, rotations X then Y then
// Z, translation; the normal stays as read.
TEST(ModelPlacement, CornersAreOffsetScaledRotatedAndTranslated)
{
    MeshFacetList facets;
    facets.push_back(std::make_unique<MeshFacet>());
    MeshFacet& f = *facets[0];
    f.corner1.Set(1, 0, 0);
    f.corner2.Set(0, 1, 0);
    f.corner3.Set(0, 0, 1);
    f.normal.Set(0, 0, 7);
    const auto place = [&](const float offset[3], float scale, const float rot[3], const float tr[3]) {
        std::vector<Point3> out;
        for (const Point3* c : { &f.corner1, &f.corner2, &f.corner3 })
            out.push_back(GL_Shape::PlaceCorner(*c, offset, scale, rot, tr));
        return out;
    };
    const float offset[3] = { 1, 0, 0 }, none[3] = { 0, 0, 0 }, up[3] = { 0, 0, 5 };
    auto p = place(offset, 2.0f, none, up);
    EXPECT_NEAR(p[0].x, 4, 1e-12); EXPECT_NEAR(p[0].z, 5, 1e-12);
    EXPECT_NEAR(p[1].x, 2, 1e-12); EXPECT_NEAR(p[1].y, 2, 1e-12);
    EXPECT_NEAR(p[2].x, 2, 1e-12); EXPECT_NEAR(p[2].z, 7, 1e-12);
    const float quarterZ[3] = { 0, 0, (float) (M_PI / 2) }, xThenY[3] = { (float) (M_PI / 2), (float) (M_PI / 2), 0 };
    p = place(none, 1.0f, quarterZ, none);
    EXPECT_NEAR(p[0].x, 0, 1e-6); EXPECT_NEAR(p[0].y, 1, 1e-6);
    p = place(none, 1.0f, xThenY, none);
    EXPECT_NEAR(p[1].x, 1, 1e-6); EXPECT_NEAR(p[1].y, 0, 1e-6); EXPECT_NEAR(p[1].z, 0, 1e-6);
}
