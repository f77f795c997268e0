/*
 * Pins how many lines and dots the grid, the limits box and the axis lines get from the motion
 * limits in the global settings. The fixture loads the settings and sets known limits before a
 * test; the test may replace them, and must do so before it calls a builder.
 */
#include "core/SettingsData.h"
#include "view3d/SceneGrid.h"
#include <gtest/gtest.h>

namespace
{
class SceneGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsData::Load();
        Limits(-20, 200, -20, 350, -10, 40);
    }
    // The settings are shared by the whole program, so limits left behind would reach later tests.
    void TearDown() override { SettingsData::Load(); }
    static void Limits(double x0, double x1, double y0, double y1, double z0, double z1)
    {
        auto& s = SettingsDataInstance;
        s.motionLimitNeg[0] = x0, s.motionLimitPos[0] = x1;
        s.motionLimitNeg[1] = y0, s.motionLimitPos[1] = y1;
        s.motionLimitNeg[2] = z0, s.motionLimitPos[2] = z1;
    }
};

TEST_F(SceneGridTest, MachineOfTheDefaultSizeGetsFortyTwoLines)
{
    GL_PartList grid;
    // Columns stop short of the limits while dots reach them: x runs 0 to 190 upwards, and only
    // -10 lies between 0 and -20.
    BuildGrid(grid, nullptr, 0);
    // 20 rising and 1 falling column, once for each half of the plane.
    EXPECT_EQ(42, grid.GetCount());
    // Positive half: 0 .. 350 every 10 = 36 dots; negative half: -10 .. -20 = 2 dots.
    EXPECT_EQ(36, grid.GetPart(0)->vertexCount);
    // The 21 columns of the positive half come first, so part 21 opens the negative half.
    EXPECT_EQ(2, grid.GetPart(21)->vertexCount);
}

TEST_F(SceneGridTest, GridOfAMachineAllBelowZeroHasOnlyTheNegativeHalf)
{
    Limits(-300, -35, -50, -20, 0, 0);
    GL_PartList grid;
    BuildGrid(grid, nullptr, 0);
    // Falling columns from -35 down to above -300 every 10: -35 .. -295.
    EXPECT_EQ(27, grid.GetCount());
    EXPECT_EQ(4, grid.GetPart(0)->vertexCount); // -20 .. -50 every 10
}

TEST_F(SceneGridTest, ZeroLimitsFallBackToASquareOfStepTwenty)
{
    Limits(0, 0, 0, 0, 0, 0);
    GL_PartList grid;
    BuildGrid(grid, nullptr, 0);
    // -501 .. 501 with step 20: rising 0..500 (26), falling -20..-500 (25), per half.
    EXPECT_EQ(2 * (26 + 25), grid.GetCount());
}

TEST_F(SceneGridTest, LimitsBoxHasSixteenEdgesDottedEveryTwoAndAHalf)
{
    GL_PartList box;
    BuildLimitsBox(box, nullptr, 0);
    ASSERT_EQ(16, box.GetCount());
    EXPECT_EQ(89, box.GetPart(0)->vertexCount);  // 220 / 2.5 + 1
    EXPECT_EQ(21, box.GetPart(12)->vertexCount); // -10 .. 40 vertical
}

TEST_F(SceneGridTest, AxisLinesFollowTheEnabledAxes)
{
    GL_PartList lines;
    BuildAxisLines(lines, nullptr, true, false, false);
    ASSERT_EQ(1, lines.GetCount());
    EXPECT_EQ(501, lines.GetPart(0)->vertexCount);
    // Three parts and not four: building again replaces the line already in the list.
    BuildAxisLines(lines, nullptr, true, true, true);
    EXPECT_EQ(3, lines.GetCount());
}
}
