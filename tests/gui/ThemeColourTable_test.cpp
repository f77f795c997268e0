// The theme table: the fixed sets, the custom set built from one colour, and
// the contrasting text colour.
#include "core/ThemeColourTable.h"
#include "gui/Splash.h"
#include <gtest/gtest.h>

namespace
{
// Checks the colours by role and set, above all custom set 3, which starts as a copy of set 1 and
// is rebuilt from one base colour. The brightness of that base decides whether the accents come
// from set 0 or set 2. The table is shared by the whole program, so the fixture resets the custom
// set before and after each of its tests. The splash's hardware line is checked at the end.
struct CustomSet : ::testing::Test
{
    // Other tests load settings, which rebuild the custom set.
    void SetUp() override { ThemeColourTable::ResetCustomSet(); }
    void TearDown() override { ThemeColourTable::ResetCustomSet(); }
};
}

TEST_F(CustomSet, StartsAsTheMediumSet)
{
    for (int role = 0; role < ThemeColourTable::roles; ++role)
        EXPECT_EQ(ThemeColourTable::Get(role, 3), ThemeColourTable::Get(role, 1)) << role;
}

TEST_F(CustomSet, TheDefaultBaseColourTakesTheDarkAccents)
{
    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(0xFF136C74));
    // The weights are 0.30, 0.59 and 0.11: 19 * 0.30 + 108 * 0.59 + 116 * 0.11 = 82.18, which
    // counts as dark.
    EXPECT_NEAR(ThemeColourTable::Brightness(juce::Colour(0xFF136C74)), 82.18, 1e-9);
    EXPECT_EQ(ThemeColourTable::Get(16, 3).getARGB(), 0xFF136C74u);
    EXPECT_EQ(ThemeColourTable::Get(15, 3).getARGB(), 0xFF0A383Du);
    EXPECT_EQ(ThemeColourTable::Get(10, 3).getARGB(), 0xFF0C484Du);
    for (int role : { 0, 1, 2, 4 }) EXPECT_EQ(ThemeColourTable::Get(role, 3), ThemeColourTable::Get(role, 0)) << role;
    EXPECT_EQ(ThemeColourTable::Get(3, 3).getARGB(), 0xFFFFA500u);
}

TEST_F(CustomSet, ALightBaseTakesTheLightAccentsAndRoleThreeNeverChanges)
{
    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(0xFFE0E0E0));
    for (int role : { 0, 1, 2, 4 }) EXPECT_EQ(ThemeColourTable::Get(role, 3), ThemeColourTable::Get(role, 2)) << role;
    EXPECT_EQ(ThemeColourTable::Get(3, 3).getARGB(), 0xFFFFA500u);
    EXPECT_EQ(ThemeColourTable::Get(11, 3).getARGB(), 0xFFE3E3E3u);
}

TEST(ThemeColours, BrightnessOfExactly128IsDark)
{
    const juce::Colour grey128(0xFF808080);
    EXPECT_DOUBLE_EQ(ThemeColourTable::Brightness(grey128), 128.0);
    EXPECT_EQ(ThemeColourTable::ContrastingTextColour(grey128).getARGB(), 0xFFFFFFFFu);
    // One step above 128 turns the text from white to black.
    EXPECT_EQ(ThemeColourTable::ContrastingTextColour(juce::Colour(0xFF818181)).getARGB(), 0xFF000000u);
    EXPECT_EQ(ThemeColourTable::Get(16, 2).getARGB(), 0xFFE6E6E6u);
}

TEST(SplashText, FirmwareOfARealControllerOnly)
{
    // The number reads as year, month and day, so 20180110 becomes 2018.01.10; id 1 or a zero date
    // gives dashes.
    EXPECT_EQ(Splash::HardwareText(258, 20180110), "HW: 2018.01.10");
    EXPECT_EQ(Splash::HardwareText(1, 20180110), "HW: ---");
    EXPECT_EQ(Splash::HardwareText(0, 0), "HW: ---");
    EXPECT_EQ(Splash::HardwareText(258, 0), "HW: ---");
}
