// The trail ring: order of the strip, overwriting, clearing and the display
// origin, and a memory that does not grow over a long run. The drawing itself
// is covered by the scene tests.
#include "view3d/ToolpathHistory.h"
#include "CountingAllocator.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
AxisVec At(double x)
{
    AxisVec p {};
    for (double& a : p.axis) a = 0.0;
    p.axis[0] = x;
    return p;
}
}

TEST(ToolpathHistory, TheStripRunsFromTheNewestPointBackAndOverwritesTheOldest)
{
    SettingsData::Load();
    ToolpathHistory h(juce::Colours::red);
    for (int i = 0; i < 5; ++i) h.AddPoint(At(i));
    auto strip = h.GetStrip();
    ASSERT_EQ(strip.size(), 5u);
    EXPECT_EQ(strip.front()[0], 4.0f);
    EXPECT_EQ(strip.back()[0], 0.0f);

    ToolpathHistory full(juce::Colours::red);
    for (int i = 0; i < ToolpathHistory::defaultCapacity + 1; ++i) full.AddPoint(At(i));
    strip = full.GetStrip();
    ASSERT_EQ(strip.size(), (size_t) ToolpathHistory::defaultCapacity);
    EXPECT_EQ(strip.front()[0], (float) ToolpathHistory::defaultCapacity);
    EXPECT_EQ(strip.back()[0], 1.0f);  // the first point was overwritten
}

TEST(ToolpathHistory, ClearKeepsTheWritePositionAndOriginsAreAdded)
{
    SettingsData::Load();
    SettingsDataInstance.displayAxisOrigin[0] = 10.0;
    ToolpathHistory h(juce::Colours::red);
    h.AddPoint(At(1));
    h.AddPoint(At(2));
    h.Clear();
    EXPECT_TRUE(h.GetStrip().empty());
    EXPECT_EQ(h.GetWriteIndex(), 2);
    h.AddPoint(At(3));
    const auto strip = h.GetStrip();
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0][0], 13.0f);
    h.Reset(1);  // a ring smaller than the write position starts over inside itself
    EXPECT_EQ(h.GetWriteIndex(), 0);
    SettingsDataInstance.displayAxisOrigin[0] = 0.0;
}

// The trail follows the machine for as long as the program runs: once the ring
// stands, hours of points cost no memory at all, whether it is full or not.
TEST(ToolpathHistory, AddingPointsAllocatesNothing)
{
    SettingsData::Load();
    ToolpathHistory h(juce::Colours::red);
    const long before = CountingAllocator::Count();
    for (int i = 0; i < 3 * ToolpathHistory::defaultCapacity; ++i) h.AddPoint(At(i));
    EXPECT_EQ(CountingAllocator::Count(), before) << "the trail allocates per point";
    const auto strip = h.GetStrip();
    ASSERT_EQ(strip.size(), (size_t) ToolpathHistory::defaultCapacity);
    EXPECT_EQ(strip.front()[0], (float) (3 * ToolpathHistory::defaultCapacity - 1));
}
