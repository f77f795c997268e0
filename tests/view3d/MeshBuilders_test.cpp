/*
 * Checks the vertices, indices and part counts that the mesh builders produce for dotted lines, a
 * dotted box around extents, and bands revolved about an axis. The tick line cases sit in a table
 * that one parameterised test runs through, working out which dots are ticks from their colours.
 * The box and band tests build several times into the same list or mesh, so they also show that a
 * new build replaces the old content.
 */
#include "view3d/MeshBuilders.h"
#include <gtest/gtest.h>

namespace
{
const juce::Colour dot(0xff102030), tick(0xffa0b0c0);

struct TickCase
{
    float length, step;
    int phase;
    // Dots include the closing one on b: 10 by 2 gives 5 steps and 6 dots.
    int dots;
    // The closing dot keeps the plain colour even where the count of ten falls on it: 25 by 1 from
    // phase 5 ticks dots 5 and 15, not 25.
    std::vector<int> ticks;
};

class TickLine : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickLine, DotsAreStepApartAndEveryTenthIsATick)
{
    const TickCase& c = GetParam();
    const float a[3] = {0, 0, 0}, b[3] = {c.length, 0, 0};
    GL_Mesh<LineVertex> mesh;
    BuildTickLine(mesh, a, b, dot, tick, c.phase, c.step);
    ASSERT_EQ((size_t) c.dots, mesh.vertices.size());
    ASSERT_EQ(mesh.vertices.size(), mesh.indices.size());
    std::vector<int> ticks;
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
    {
        EXPECT_EQ((int32_t) i, mesh.indices[i]);
        // Comparing with the word of a vertex made in the tick colour keeps the test independent
        // of how the colour is packed.
        if (mesh.vertices[i].GetColourWord() == LineVertex(0, 0, 0, tick).GetColourWord())
            ticks.push_back((int) i);
    }
    EXPECT_EQ(c.ticks, ticks);
    // A line of length 0 has no dots, and back() needs at least one.
    if (!mesh.vertices.empty())
    {
        EXPECT_FLOAT_EQ(c.length, mesh.vertices.back().x); // the last dot lies on b
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TickLine,
                         ::testing::Values(TickCase{10, 2, 0, 6, {0}}, TickCase{0.9f, 2, 0, 1, {}},
                                           TickCase{25, 1, 0, 26, {0, 10, 20}}, TickCase{25, 1, 5, 26, {5, 15}},
                                           TickCase{0, 1, 0, 0, {}}, TickCase{10, 2, 12, 6, {}},
                                           // A zero or negative step must not run away.
                                           TickCase{10, 0, 0, 1, {}}, TickCase{10, -1, 0, 1, {}}));

TEST(TickLine, DotsOfTenByTwoLieOnTheEvenCoordinates)
{
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    GL_Mesh<LineVertex> mesh;
    BuildTickLine(mesh, a, b, dot, tick, 0, 2.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(2.0f * (float) i, mesh.vertices[(size_t) i].x);
}

TEST(ExtentsBox, EmptyWithoutExtentsOrInvertedAndTwelveEdgesOtherwise)
{
    GL_PartList list;
    // The last six arguments are low and high pairs for x, y and z. With no width in x and y there
    // is no box although z spans 10; a flat z, as in the third call, still gives one.
    BuildExtentsBox(list, nullptr, dot, 2.0f, 0, 0, 0, 0, -5, 5);
    EXPECT_EQ(0, list.GetCount());
    BuildExtentsBox(list, nullptr, dot, 2.0f, 5, 1, 0, 10, 0, 1);
    EXPECT_EQ(0, list.GetCount());
    BuildExtentsBox(list, nullptr, dot, 2.0f, 0, 10, 0, 4, 3, 3);
    ASSERT_EQ(12, list.GetCount());
    EXPECT_EQ(6, list.GetPart(0)->vertexCount);  // P0-P1: 10 units by 2
    EXPECT_EQ(0, list.GetPart(8)->vertexCount);  // flat box: vertical edges have no dots
    EXPECT_EQ(nullptr, list.GetPart(0)->extensions);
}

TEST(RevolvedBand, FlatDiskHasCentreVerticesAndCapNormals)
{
    GL_Mesh<MeshVertex> mesh;
    const float c[3] = {0, 0, 0};
    // The last three arguments are height, bottom radius and top radius. Each of the 4 segments
    // adds a top and a bottom vertex and two triangles, hence 8 vertices and 24 indices.
    BuildRevolvedBand(mesh, 4, c, 2, -1, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(8u, mesh.vertices.size());
    ASSERT_EQ(24u, mesh.indices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
    {
        const MeshVertex& v = mesh.vertices[i];
        EXPECT_EQ(-1.0f, v.normal[2]);
        EXPECT_EQ(0.0f, v.normal[0]);
        if (i % 2 == 1)
        {
            // bottom ring at radius 0: the centre
            EXPECT_EQ(0.0f, std::abs(v.position[0]) + std::abs(v.position[1]));
        }
        else
        {
            EXPECT_NEAR(1.0, std::hypot(v.position[0], v.position[1]), 1e-6);
        }
    }
    // The last segment closes onto the first.
    const std::vector<int32_t> last(mesh.indices.end() - 6, mesh.indices.end());
    // Segment 3 owns vertices 6 and 7, and its next pair wraps round to 0 and 1.
    EXPECT_EQ((std::vector<int32_t>{6, 0, 7, 0, 1, 7}), last);
}

TEST(RevolvedBand, ConeApexAtTheTopCarriesTheNegativeAxisNormal)
{
    GL_Mesh<MeshVertex> mesh;
    const float c[3] = {1, 2, 3};
    BuildRevolvedBand(mesh, 6, c, 2, 0, 5.0f, 2.0f, 0.0f);
    for (size_t i = 0; i < mesh.vertices.size(); i += 2)
    {
        EXPECT_FLOAT_EQ(1.0f, mesh.vertices[i].position[0]);
        // Top vertices lie at the centre's 3 plus the height of 5.
        EXPECT_FLOAT_EQ(8.0f, mesh.vertices[i].position[2]);
        EXPECT_EQ(-1.0f, mesh.vertices[i].normal[2]);
        EXPECT_EQ(0.0f, mesh.vertices[i + 1].normal[2]); // side: radial
    }
    // Zero segments must also empty a mesh that still holds the cone.
    BuildRevolvedBand(mesh, 0, c, 2, 0, 5.0f, 2.0f, 0.0f);
    EXPECT_TRUE(mesh.vertices.empty());
}
}
