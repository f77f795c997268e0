/*
 * Checks the angle, fixed-point and random number helpers of MathUtil. Angles are tested in double
 * and float, with exact comparison on the axes and a tolerance elsewhere, and must lie from 0 up
 * to but not including 2 pi.
 */
#include "core/MathUtil.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

TEST(MathUtil, AngleOf)
{
    const double pi = 3.141592653589793, nan = std::numeric_limits<double>::quiet_NaN();
    // The origin has no direction and NaN no meaning, yet both must give 0.
    struct { double x, y, want; } exact[] = {
        { 0, -2, 4.71238898038469 }, { 0, 3, 1.5707963267948966 }, { -3, 0, pi }, { 5, 0, 0 },
        { 0, 0, 0 }, { nan, 1, 0 }, { 1, nan, 0 }, { -0.0, -0.0, 0 },
    };
    for (const auto& c : exact) EXPECT_EQ(MathUtil::AngleOf(c.x, c.y), c.want) << c.x << "," << c.y;
    struct { double x, y, want; } near[] = {
        { 1, 1, pi / 4 }, { -1, 1, 3 * pi / 4 }, { -1, -1, 5 * pi / 4 }, { 1, -1, 7 * pi / 4 },
        { 2, 1, std::atan2(1, 2) }, { -2, -1, std::atan2(-1, -2) + 2 * pi },
    };
    for (const auto& c : near) EXPECT_NEAR(MathUtil::AngleOf(c.x, c.y), c.want, 1e-15) << c.x << "," << c.y;
    const double xy[2] = { -1, 1 };
    EXPECT_NEAR(MathUtil::AngleOf(xy), 3 * pi / 4, 1e-15);
    // Just below the x axis the angle rounds to 2 pi; it stays inside [0, 2 pi).
    EXPECT_LT(MathUtil::AngleOf(1, -1e-300), 2 * pi);
    EXPECT_LT(MathUtil::AngleOfF(1.0f, -1e-30f), 6.2831855f);
    EXPECT_EQ(MathUtil::AngleOfF(0.0f, -2.0f), 4.712389f);
    EXPECT_EQ(MathUtil::AngleOfF(-3.0f, 0.0f), 3.1415927f);
    EXPECT_NEAR(MathUtil::AngleOfF(-1.0f, -1.0f), 5 * pi / 4, 1e-6);
}

TEST(MathUtil, Fixed6)
{
    // Conversion multiplies by a million and cuts toward zero, so -0.0000015 becomes -1.5 and then
    // -1. Values out of range stop at the int64_t limits, and NaN gives 0.
    struct { double mm; int64_t fixed; } cases[] = {
        { -0.0000015, -1 }, { 1.5, 1500000 }, { 0.0000009, 0 }, { -2.25, -2250000 }, { 1e6, 1000000000000 },
        { 1e300, INT64_MAX }, { -1e300, INT64_MIN }, { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases) EXPECT_EQ(MathUtil::ToFixed6(c.mm), c.fixed) << c.mm;
    EXPECT_EQ(MathUtil::FromFixed6(1500000), 1.5);
    EXPECT_EQ(MathUtil::FromFixed6(-1), -0.000001);
}

TEST(MathUtil, RandomIsSeededOnceAndStaysInRange)
{
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
    {
        const int r = MathUtil::Random();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, RAND_MAX);
        seen.insert(r);
    }
    // Seeding again on every call would tend to repeat values; a few chance repeats among the 200
    // are allowed.
    EXPECT_GT(seen.size(), 150u);
}
