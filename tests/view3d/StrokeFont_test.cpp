/*
 * Checks the strokes of single characters and the label part built from them. A glyph is a list of
 * separate segments with two vertices each, so a count of n segments means 2n vertices. The label
 * tests rely on the same glyphs to predict the size of a finished part.
 */
#include "view3d/StrokeFont.h"
#include <gtest/gtest.h>

namespace
{
const juce::Colour white(0xffffffff);

std::vector<LineVertex> Glyph(char c, float size, float cx = 0.0f)
{
    std::vector<LineVertex> v;
    const float centre[3] = {cx, 0.0f, 0.0f};
    AddGlyph(size, (signed char) c, centre, white, v);
    return v;
}

TEST(StrokeFont, XIsTwoDiagonalsScaledBySize)
{
    const auto v = Glyph('X', 6.0f);
    ASSERT_EQ(4u, v.size());
    // Half the width is a third of the size and half the height is half of it: 2 and 3 at size 6,
    // 4 and 6 at size 12.
    EXPECT_FLOAT_EQ(-2.0f, v[0].x);
    EXPECT_FLOAT_EQ(-3.0f, v[0].y);
    EXPECT_FLOAT_EQ(2.0f, v[1].x);
    EXPECT_FLOAT_EQ(3.0f, v[1].y);
    EXPECT_FLOAT_EQ(2.0f, v[2].x);
    EXPECT_FLOAT_EQ(-3.0f, v[2].y);
    const auto big = Glyph('X', 12.0f);
    EXPECT_FLOAT_EQ(-4.0f, big[0].x);
    EXPECT_FLOAT_EQ(6.0f, big[1].y);
}

TEST(StrokeFont, SegmentCountsOfTheGlyphTable)
{
    // Case matters, as 'X' has 2 segments and 'x' has 4, and a space is drawn with 4 as well.
    const std::pair<char, int> counts[] = {{'*', 2}, {'+', 2}, {'0', 8}, {'1', 3}, {'3', 11}, {'5', 9},
                                           {'8', 15}, {'A', 6}, {'B', 10}, {'G', 9}, {'W', 6}, {'Y', 5},
                                           {'x', 4}, {' ', 4}, {'D', 4}};
    for (const auto& [c, n] : counts)
        EXPECT_EQ((size_t) (2 * n), Glyph(c, 6.0f).size()) << c;
}

TEST(StrokeFont, PlusStrokeSitsAFixedHundredthAboveTheCentre)
{
    const auto v = Glyph('+', 12.0f);
    EXPECT_FLOAT_EQ(0.01f, v[0].y);
    EXPECT_FLOAT_EQ(0.01f, v[1].y);
}

TEST(StrokeFont, LabelCentresCharactersAndRebuildsFromEmpty)
{
    GL_PartList label;
    const float anchor[3] = {10.0f, 0.0f, 0.0f};
    BuildTextLabel(label, nullptr, "", anchor, white, 0, 3.0f);
    EXPECT_EQ(0, label.GetCount());
    BuildTextLabel(label, nullptr, "5", anchor, white, 0, 3.0f);
    ASSERT_EQ(1, label.GetCount());
    // The 9 segments of '5' give 18 vertices, with one index for each.
    EXPECT_EQ(18, label.GetPart(0)->vertexCount);
    EXPECT_EQ(18, label.GetPart(0)->indexCount);

    // "10" at size 3: the glyph centres lie at anchor - 1.5 and anchor + 1.5.
    std::vector<LineVertex> v;
    const float c1[3] = {8.5f, 0, 0}, c0[3] = {11.5f, 0, 0};
    // AddGlyph appends, so both characters gather in one list: 3 and 8 segments, 22 vertices.
    AddGlyph(3.0f, '1', c1, white, v);
    AddGlyph(3.0f, '0', c0, white, v);
    BuildTextLabel(label, nullptr, "10", anchor, white, 0, 3.0f);
    ASSERT_EQ(1, label.GetCount());
    EXPECT_EQ((int) v.size(), label.GetPart(0)->vertexCount);
}
}
