// The lamps, the lamp rows and the level bar: layout from the right edge in
// groups of four, label sizes, and what a level or a tiny size draws.
#include "gui/panels/Comp_LED.h"
#include "gui/panels/Comp_LEDArr.h"
#include "gui/panels/Comp_LEDBar.h"
#include <gtest/gtest.h>

namespace
{
struct Lamps : ::testing::Test
{
    // GTEST_SKIP in SetUp keeps the test body from running, so no test here touches a component
    // without a display.
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }

    // The image starts fully transparent, so a pixel with any alpha was painted by the component.
    // The component needs a size but no window.
    static juce::Image Paint(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, true);
        return image;
    }

    // Counts over the full height in columns fromX up to, but not including, toX.
    static int OpaqueInColumns(const juce::Image& image, int fromX, int toX)
    {
        int n = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y) n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }
};
}

TEST_F(Lamps, RowsRunLeftwardsFromTheRightEdgeInGroupsOfFour)
{
    Comp_LEDArr row(32);
    row.setBounds(0, 0, 400, 100);
    row.SetShown(8);
    // 158 in all: 20 for the first lamp, 16 for each of the next three, 21 across the gap to the
    // fifth, three more steps of 16, and a closing 21 after the full second group.
    EXPECT_EQ(row.GetUsedWidth(), 20 + 3 * 16 + 21 + 3 * 16 + 21);
    EXPECT_EQ(row.GetLED(0)->getBounds(), juce::Rectangle<int>(380, 5, 20, 20));
    // This gives 332, and the fifth lamp below stands at 311. The step of 16 is less than the
    // lamp's width of 20, so neighbours in a group overlap by 4.
    EXPECT_EQ(row.GetLED(3)->getX(), 400 - 20 - 3 * 16);
    EXPECT_EQ(row.GetLED(4)->getX(), 400 - 20 - 3 * 16 - 21) << "a gap after each group of four";
    EXPECT_TRUE(row.GetLED(7)->isVisible());
    EXPECT_FALSE(row.GetLED(8)->isVisible());
    // Labels count from 1 while indexes count from 0. Hidden lamps can still be fetched; an index
    // outside 0 to 31 gives null.
    EXPECT_EQ(row.GetLED(31)->GetText(), "32");
    EXPECT_EQ(row.GetLED(32), nullptr);
    EXPECT_EQ(row.GetLED(-1), nullptr);

    row.SetShown(32);
    row.SetPerRow(8);
    EXPECT_EQ(row.GetUsedWidth(), 158) << "only the first row counts";
    EXPECT_EQ(row.GetLED(8)->getBounds(), juce::Rectangle<int>(380, 25, 20, 20)) << "a new row starts at the right";
    // Lamp 31 is in the fourth row of eight: 5 + 3 * 20 = 65.
    EXPECT_EQ(row.GetLED(31)->getY(), 65);
    // More lamps than the row was built with are cut to its 32.
    row.SetShown(99);
    EXPECT_EQ(row.GetShown(), 32);
}

TEST_F(Lamps, LabelSizeFollowsItsLength)
{
    Comp_LED lamp;
    lamp.SetText("7");
    EXPECT_FLOAT_EQ(lamp.GetFontHeight(), 13.0f);
    lamp.SetText("12");
    EXPECT_FLOAT_EQ(lamp.GetFontHeight(), 10.0f);
}

TEST_F(Lamps, TinyComponentsDrawNothing)
{
    Comp_LED lamp;
    lamp.setSize(20, 1);
    lamp.SetColour(juce::Colours::red);
    EXPECT_EQ(OpaqueInColumns(Paint(lamp), 0, 20), 0);
    // The same lamp and colour at a normal size must paint something, which shows that the height
    // of 1 caused the empty image above.
    lamp.setSize(20, 20);
    EXPECT_GT(OpaqueInColumns(Paint(lamp), 0, 20), 0);
    Comp_LEDBar bar;
    bar.setSize(100, 1);
    EXPECT_EQ(OpaqueInColumns(Paint(bar), 0, 100), 0);
}

TEST_F(Lamps, BarLevelIsKeptWithinTheBar)
{
    Comp_LEDBar bar;
    bar.setSize(100, 20);
    // The level area is 0.66 of the component's width, so 66 here, and a level of 0.5 gives 33.
    const float fullWidth = 0.66f * 100;
    struct Case { float level, width; } cases[] = {
        { 0.0f, 0.0f }, { 0.5f, fullWidth / 2 }, { 1.0f, fullWidth }, { 7.0f, fullWidth }, { -1.0f, 0.0f },
        { std::nanf(""), 0.0f },
    };
    for (const Case& c : cases)
    {
        bar.SetColours(juce::Colours::grey, juce::Colours::green, c.level);
        EXPECT_FLOAT_EQ(bar.GetLevelBounds().getWidth(), c.width) << c.level;
    }
    bar.SetColours(juce::Colours::grey, juce::Colours::green, 1.0f);
    EXPECT_FLOAT_EQ(bar.GetLevelBounds().getHeight(), 0.66f * 20) << "a full level covers the bar's height";
    // Nothing is drawn right of the bar, whatever the level.
    EXPECT_EQ(OpaqueInColumns(Paint(bar), 72, 100), 0);
}
