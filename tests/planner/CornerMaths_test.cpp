// The corner rule on plain values: where a corner becomes sharp or too sharp
// to round, the angle the engine measures, and the speed a motor allows
// through a change of direction.
#include <gtest/gtest.h>
#include <cmath>
#include "core/MathUtil.h"
#include "motion/planner/maths/CornerMaths.h"

using namespace PlannerMaths;

TEST(CornerRule, MarginKeepsACornerAtTheSetAngleGentle)
{
    const double join = MathUtil::Pi / 2, brk = 2.5;
    struct Case { double angle; bool sharp; bool breaks; };
    const Case cases[] = {
        { 0.0, false, false },
        { join, false, false },                           // exactly the join angle
        { join + kCornerAngleMargin, false, false },      // still inside the margin
        { join + 2 * kCornerAngleMargin, true, false },
        { brk - 2 * kCornerAngleMargin, true, false },
        { brk - kCornerAngleMargin, true, true },         // the break angle's margin counts as breaking
        { brk, true, true },
        { MathUtil::Pi, true, true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsSharpCorner(c.angle, join), c.sharp) << c.angle;
        EXPECT_EQ(IsBreakCorner(c.angle, brk), c.breaks) << c.angle;
    }
}

TEST(CornerRule, AnyGroupSharpStopsTheCorner)
{
    const double join[3] = { 0.5, 0.5, 0.5 };
    for (int g = 0; g < 3; ++g)
    {
        double angles[3] = { 0.1, 0.1, 0.1 };
        EXPECT_FALSE(AnySharpCorner(angles, join));
        angles[g] = 1.0;
        EXPECT_TRUE(AnySharpCorner(angles, join)) << g;
    }
}

TEST(CornerAngle, MeasuresBetweenTheDirectionsAndIgnoresAnEmptyOne)
{
    const double x[3] = { 1, 0, 0 }, y[3] = { 0, 1, 0 }, back[3] = { -1, 0, 0 }, none[3] = { 0, 0, 0 };
    EXPECT_DOUBLE_EQ(CornerAngle(x, x), 0.0);
    EXPECT_DOUBLE_EQ(CornerAngle(x, y), MathUtil::Pi / 2);
    EXPECT_DOUBLE_EQ(CornerAngle(x, back), MathUtil::Pi);
    EXPECT_EQ(CornerAngle(x, none), 0.0);
    EXPECT_EQ(CornerAngle(none, y), 0.0);
}

TEST(MotorCornerSpeed, UsesTheRateOfTheWayTheMotorChanges)
{
    const double h = 0.01, acc = 100, dec = 50, vmax = 1000;
    struct Case { double from, to, expected; };
    const Case cases[] = {
        { 0.2, 0.6, acc * h / 0.4 },       // speeds up
        { -0.2, -0.6, acc * h / 0.4 },     // speeds up the other way
        { 0.6, 0.2, dec * h / 0.4 },       // slows down
        { 0.5, -0.5, dec * h / 1.0 },      // reverses
        { 0.5, 0.5, vmax / 0.5 },          // no change: only its top speed
        { 0.5, 0.0, dec * h / 0.5 },       // stops: no top speed along no direction
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MotorCornerSpeed(c.from, c.to, h, acc, dec, vmax), c.expected) << c.from << " -> " << c.to;
    // A zero limit is no limit.
    EXPECT_EQ(MotorCornerSpeed(0.2, 0.6, h, 0.0, dec, 0.0), HUGE_VAL);
    EXPECT_DOUBLE_EQ(MotorCornerSpeed(0.2, 0.6, h, 0.0, dec, vmax), vmax / 0.6);
}
