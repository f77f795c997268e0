/*
 * Checks that a text is evaluated to a double, that a failed evaluation answers false and keeps
 * the caller's value, and that a name assigned in one call is unknown in the next.
 */
#include "core/TextUtil.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(TextUtilExpression, EvaluatesInputFields)
{
    struct { const char* text; double value; } ok[] = {
        { "2*PI", 6.283185307179586 }, { "E", 2.718281828459045 }, { "1.5 + 2", 3.5 }, { "-(3 - 5) * 4", 8 },
        { "25.4/2", 12.7 }, { "sqrt(16)", 4 }, { "10", 10 },
    };
    for (const auto& c : ok)
    {
        // No expected value is -1, so success without a written result would show.
        double v = -1;
        EXPECT_TRUE(TextUtil::EvaluateExpression(c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(TextUtilExpression, AnyExpressionErrorLeavesTheOutputUntouched)
{
    for (const char* text : { "1/0", "unknownName + 1", "", "2 *", "(1", "sqrt(1, 2)", "PI = 3", "nosuchfunction(2)" })
    {
        double v = 123.0;
        EXPECT_FALSE(TextUtil::EvaluateExpression(text, v)) << text;
        EXPECT_EQ(v, 123.0) << text;
    }
    double v = 5;
    EXPECT_FALSE(TextUtil::EvaluateExpression(nullptr, v));
    EXPECT_EQ(v, 5.0);
}

TEST(TextUtilExpression, EachCallStartsFresh)
{
    // An assignment in one text leaves nothing behind for the next.
    double v = 0;
    TextUtil::EvaluateExpression("a = 4", v);
    // The first call may have written to v, so it is reset.
    v = 0;
    EXPECT_FALSE(TextUtil::EvaluateExpression("a", v));
    EXPECT_EQ(v, 0.0);
}
