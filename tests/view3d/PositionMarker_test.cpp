// Marker bodies and labels, built without a GL context (inert parts keep
// their vertex counts, which is what the layout decides).
#include "core/SettingsData.h"
#include "view3d/PositionMarker.h"
#include <gtest/gtest.h>

namespace
{
class PositionMarkerTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsData::Load(); }
    void TearDown() override { SettingsData::Load(); }
    const float orient[3] = {0, 0, 0};
};

struct LabelCase
{
    bool asTool;
    int tool;
    const char* text;
    float diameter;
    const char* shown;
    float size;
};

class MarkerLabel : public PositionMarkerTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(MarkerLabel, SizeFollowsTheBodyAndTheNumberOfCharacters)
{
    const LabelCase& c = GetParam();
    PositionMarker m(nullptr, juce::Colour(0xffffff00), "", orient, true);
    if (c.asTool)
        m.SetTool(nullptr, c.tool, c.diameter);
    else
        m.SetLabel(nullptr, c.text, c.diameter);
    EXPECT_EQ(juce::String(c.shown), m.GetLabelText());
    EXPECT_FLOAT_EQ(c.size, m.GetLabelSize());
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerLabel,
                         ::testing::Values(LabelCase{true, 7, "", 6.0f, "7", 3.0f},
                                           LabelCase{true, 123, "", 6.0f, "123", 1.5f},
                                           LabelCase{true, 12, "", 6.0f, "12", 3.0f},
                                           LabelCase{false, 0, "12", 6.0f, "12", 1.5f},
                                           // A big tool: the label never exceeds three handle sizes.
                                           LabelCase{true, 5, "", 40.0f, "5", 3.0f}));

TEST_F(PositionMarkerTest, NoToolBodyIsAFunnelThatGrowsWithTheHandleSize)
{
    SettingsDataInstance.displayHandleSize = 2.0;
    PositionMarker m(nullptr, juce::Colour(0xffffff00), "", orient, true);
    EXPECT_FLOAT_EQ(6.0f, m.GetLabelSize()); // 3 x handle size
    // Side, bottom cap and top cap of 18 segments each.
    ASSERT_EQ(3, m.GetBody().GetParts().GetCount());
    EXPECT_EQ(36, m.GetBody().GetParts().GetPart(0)->vertexCount);
    EXPECT_EQ(0, m.GetLabel().GetCount()); // empty label: no part
}

TEST_F(PositionMarkerTest, SameToolTwiceRebuildsNothingAndANewDiameterRebuilds)
{
    PositionMarker m(nullptr, juce::Colour(0xffffff00), "", orient, true);
    m.SetTool(nullptr, 7, 6.0f);
    const GL_Part* body = m.GetBody().GetParts().GetPart(0);
    const GL_Part* label = m.GetLabel().GetPart(0);
    m.SetTool(nullptr, 7, 6.0f);
    EXPECT_EQ(body, m.GetBody().GetParts().GetPart(0));
    EXPECT_EQ(label, m.GetLabel().GetPart(0));
    m.SetTool(nullptr, 7, 8.0f);
    EXPECT_FLOAT_EQ(3.0f, m.GetLabelSize()); // radius 4, capped at 3 x handle size
    m.SetLabel(nullptr, "", 0.0f);
    EXPECT_EQ(0, m.GetLabel().GetCount());
}
}
