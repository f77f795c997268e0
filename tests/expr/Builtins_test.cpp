/*
 * Evaluates short expression texts that call the built-in functions and compares the results as
 * exact doubles. The tables feed parameterised tests in which each case gets a fresh fixture, so
 * no variable passes from one case to the next. One group of tables expects values, another
 * expects an exception with its type and the function's name. The plain tests at the end evaluate
 * several texts on one fixture, because they check what functions write through & references, and
 * they call the random generator directly for seeds at the limits of its integer range.
 */
#include "ExprFixture.h"
#include "expr/RandomGenerator.h"
#include <cmath>
#include <cstdint>
#include <limits>

using namespace ExprEval;

namespace
{
    // The built-ins with names for the values that texts cannot write.
    class BuiltinFixture : public ExprFixture
    {
    public:
        BuiltinFixture()
        {
            // Division by zero throws in this evaluator, so no text yields an infinity or a NaN;
            // the cases take them as named values.
            values.Add("inf", std::numeric_limits<double>::infinity());
            values.Add("nan", std::numeric_limits<double>::quiet_NaN());
            // Paired with huge in atan2: the quotient is near 1e-610, far below the smallest
            // double, which makes the result underflow.
            values.Add("tiny", 1e-310);
            values.Add("huge", 1e300);
        }
    };

    struct ValueCase
    {
        const char* text;
        double expected;
    };

    class BuiltinValues : public ::testing::TestWithParam<ValueCase>
    {
    };

    TEST_P(BuiltinValues, ComputeTheExactDouble)
    {
        BuiltinFixture f;
        const double v = f.Eval(GetParam().text);
        // NaN is unequal to itself, so an expected NaN needs its own test. Everything else is
        // compared without a tolerance, and a change in the last bit fails.
        if (std::isnan(GetParam().expected))
            EXPECT_TRUE(std::isnan(v)) << GetParam().text << " gave " << v;
        else
            EXPECT_EQ(v, GetParam().expected) << GetParam().text;
    }

    const double NaN = std::numeric_limits<double>::quiet_NaN();

    // The result of mod takes the sign of the dividend: -7 = -2 * 3 - 1. In min and max a NaN
    // loses each comparison, so it survives only as the first argument: min(nan, 1) stays NaN,
    // while min(1, nan, 0) passes over it and gives 0.
    INSTANTIATE_TEST_SUITE_P(Arithmetic, BuiltinValues,
        ::testing::Values(
            ValueCase{"abs(-2.5)", 2.5}, ValueCase{"mod(-7, 3)", -1}, ValueCase{"mod(7.5, 2)", 1.5},
            ValueCase{"ipart(-2.5)", -2}, ValueCase{"fpart(-2.5)", -0.5}, ValueCase{"min(3, 1, 2)", 1},
            ValueCase{"max(3, 9, 4, 1)", 9}, ValueCase{"min(1, nan, 0)", 0}, ValueCase{"min(nan, 1)", NaN},
            ValueCase{"max(1, nan)", 1}, ValueCase{"sqrt(2)", 1.4142135623730951}, ValueCase{"sqr(-3)", 9},
            ValueCase{"ceil(-1.5)", -1}, ValueCase{"floor(-1.5)", -2}, ValueCase{"deg(PI)", 180},
            ValueCase{"rad(180)", 3.141592653589793}, ValueCase{"rad(30)", 0.5235987755982988},
            ValueCase{"deg(1)", 57.29577951308232}));

    // log has base 10, ln has base e, and logn takes its base second. An exponent of minus
    // infinity gives a plain 0, while the finite exp(-1000) counts as an error further down. The
    // last digits matter: asin(0.5) ends in 89 and rad(30) in 88, although both stand for pi / 6.
    INSTANTIATE_TEST_SUITE_P(Transcendental, BuiltinValues,
        ::testing::Values(
            ValueCase{"sin(0)", 0}, ValueCase{"sin(0.5)", 0.479425538604203}, ValueCase{"cos(0.5)", 0.8775825618903728},
            ValueCase{"tan(0.5)", 0.5463024898437905}, ValueCase{"sin(nan)", NaN},
            ValueCase{"sinh(1)", 1.1752011936438014}, ValueCase{"cosh(1)", 1.5430806348152437},
            ValueCase{"tanh(0.5)", 0.46211715726000974}, ValueCase{"asin(0.5)", 0.5235987755982989},
            ValueCase{"acos(0.5)", 1.0471975511965979}, ValueCase{"atan(1)", 0.7853981633974483},
            ValueCase{"atan2(1, 0)", 1.5707963267948966}, ValueCase{"atan2(1, 2)", 0.4636476090008061},
            ValueCase{"log(2)", 0.3010299956639812}, ValueCase{"log(1000)", 3}, ValueCase{"ln(2)", 0.6931471805599453},
            ValueCase{"exp(1)", 2.718281828459045}, ValueCase{"exp(0.5)", 1.6487212707001282},
            ValueCase{"logn(8, 2)", 3}, ValueCase{"logn(100, 10)", 2}, ValueCase{"exp(-inf)", 0}));

    // Whatever differs from zero is true, NaN included. select picks by sign: negative, zero,
    // positive, and without a fourth argument positive shares the zero case. clip stops at the
    // bounds, but clamp wraps round and leaves out the upper one: 370 gives 10, -10 gives 350 and
    // 720 gives 0. rescale(1, 0, 4, 10, 0) is 10 + 1/4 * (0 - 10) = 7.5, and an empty source range
    // gives the target's start. poly takes the highest power first: poly(2, 1, 1, 1) = 4 + 2 + 1 =
    // 7.
    INSTANTIATE_TEST_SUITE_P(LogicAndRange, BuiltinValues,
        ::testing::Values(
            ValueCase{"if(1, 2, 3)", 2}, ValueCase{"if(0, 2, 3)", 3}, ValueCase{"if(nan, 2, 3)", 2},
            ValueCase{"select(-2, 1, 2, 3)", 1}, ValueCase{"select(0, 1, 2, 3)", 2}, ValueCase{"select(7, 1, 2, 3)", 3},
            ValueCase{"select(7, 1, 2)", 2}, ValueCase{"select(nan, 1, 2, 3)", 3}, ValueCase{"equal(2, 2)", 1},
            ValueCase{"equal(nan, nan)", 0}, ValueCase{"above(3, 2)", 1}, ValueCase{"above(2, 3)", 0},
            ValueCase{"below(2, 3)", 1}, ValueCase{"below(3, 3)", 0}, ValueCase{"and(2, 3)", 1},
            ValueCase{"and(nan, 1)", 1}, ValueCase{"and(1, 0)", 0}, ValueCase{"or(0, 0)", 0}, ValueCase{"or(0, nan)", 1},
            ValueCase{"not(0)", 1}, ValueCase{"not(3)", 0}, ValueCase{"not(nan)", 0},
            ValueCase{"clip(15, 0, 10)", 10}, ValueCase{"clip(-3, 0, 10)", 0}, ValueCase{"clip(5, 0, 10)", 5},
            ValueCase{"clip(nan, 0, 10)", NaN}, ValueCase{"clamp(370, 0, 360)", 10}, ValueCase{"clamp(-10, 0, 360)", 350},
            ValueCase{"clamp(5, 3, 3)", 3}, ValueCase{"clamp(720, 0, 360)", 0},
            // Bounds given high first name the same range.
            ValueCase{"clamp(5, 10, 0)", 5}, ValueCase{"clamp(-10, 360, 0)", 350}, ValueCase{"clamp(725, 360, 0)", 5},
            ValueCase{"rescale(5, 0, 10, 0, 100)", 50}, ValueCase{"rescale(5, 2, 2, 7, 9)", 7},
            ValueCase{"rescale(1, 0, 4, 10, 0)", 7.5}, ValueCase{"poly(2, 1, 0, -4)", 0}, ValueCase{"poly(3, 5)", 5},
            ValueCase{"poly(2, 1, 1, 1)", 7}, ValueCase{"poly(0, 2, 3)", 3}));

    class BuiltinErrors : public ::testing::TestWithParam<ExpectedError>
    {
    };

    // Run in the optimised build too: there GCC drops the errno re-read after sin,
    // cos and tan, so those must be caught by the library's own domain test.
    TEST_P(BuiltinErrors, ThrowMathExceptionWithTheFunctionName)
    {
        BuiltinFixture f;
        f.ExpectError(GetParam());
    }

    // Builds the expected error of a function that fails on its values, with -1 in both position
    // fields. The max(1) entry below shows real positions: 3 and 5 are the indexes of its
    // brackets.
    ExpectedError Math(const char* text, const char* name)
    {
        return ExpectedError{text, Type_Math, -1, -1, name};
    }

    // Overflow and underflow both count as errors, so exp(1000) and exp(-1000) throw alike.
    // logn(1/0, 1) names logn and not the division, so the base is checked before the first
    // argument is evaluated. In 2 * sin(inf) the inner function is named. poly(10^200, 1, 0, 0)
    // squares its argument to 10^400, past the largest double. Any division by zero is an error of
    // its own type, 0/0 and a negative zero included.
    INSTANTIATE_TEST_SUITE_P(DomainPoleRange, BuiltinErrors,
        ::testing::Values(
            Math("sqrt(-1)", "sqrt"), Math("ln(0)", "ln"), Math("ln(-1)", "ln"), Math("log(-1)", "log"),
            Math("log(0)", "log"), Math("asin(2)", "asin"), Math("acos(-1.5)", "acos"), Math("exp(1000)", "exp"),
            Math("exp(-1000)", "exp"), Math("sinh(1000)", "sinh"), Math("cosh(-1000)", "cosh"),
            Math("mod(5, 0)", "mod"), Math("mod(inf, 2)", "mod"), Math("logn(8, 1)", "logn"),
            Math("logn(1/0, 1)", "logn"), Math("logn(8, 0)", "logn"), Math("logn(-8, 2)", "logn"),
            Math("sin(inf)", "sin"), Math("cos(-inf)", "cos"), Math("tan(inf)", "tan"),
            Math("2 * sin(inf)", "sin"), Math("pol2rect(1, inf, &x, &y)", "pol2rect"),
            Math("atan2(tiny, huge)", "atan2"), Math("poly(10^200, 1, 0, 0)", "poly"),
            Math("(-8)^(1/3)", "^"), Math("0^-1", "^"), Math("10^400", "^"), Math("10^-400", "^"),
            ExpectedError{"1/0", Type_DivideByZero, -1, -1, ""}, ExpectedError{"0/0", Type_DivideByZero, -1, -1, ""},
            ExpectedError{"1/-0", Type_DivideByZero, -1, -1, ""}, ExpectedError{"max(1)", Type_InvalidArgumentCount, 3, 5, "max"}));

    TEST(Builtins, PolarConversionsWriteTheirReferences)
    {
        BuiltinFixture f;
        // The distance is returned and also written to the first reference; the angle goes to the
        // second.
        EXPECT_EQ(f.Eval("rect2pol(-1, 0, &d, &a)"), 1);
        EXPECT_EQ(f.Var("d"), 1);
        EXPECT_EQ(f.Var("a"), 3.141592653589793);
        f.Eval("rect2pol(0, -1, &d, &a)");
        // Angles run upwards from 0 instead of turning negative: straight down is 3/2 pi, not
        // -pi/2.
        EXPECT_EQ(f.Var("a"), 4.71238898038469);
        EXPECT_EQ(f.Eval("rect2pol(3, 4, &d, &a)"), 5);
        EXPECT_EQ(f.Var("a"), 0.9272952180016122);

        EXPECT_EQ(f.Eval("pol2rect(2, 0, &x, &y)"), 2);
        EXPECT_EQ(f.Var("y"), 0);
        // PI / 3 is rounded, so twice its cosine lands one step above 1; the exact comparison
        // records that.
        EXPECT_EQ(f.Eval("pol2rect(2, PI / 3, &x, &y)"), 1.0000000000000002);
        EXPECT_EQ(f.Var("y"), 1.7320508075688772);
    }

    TEST(Builtins, FailedFunctionLeavesItsReferencesAlone)
    {
        BuiltinFixture f;
        // Both variables get known values first, so that a write made before the failure would
        // show.
        f.Eval("x = 5; y = 6");
        EXPECT_THROW(f.Eval("pol2rect(1, inf, &x, &y)"), MathException);
        EXPECT_EQ(f.Var("x"), 5);
        EXPECT_EQ(f.Var("y"), 6);
    }

    TEST(Builtins, RandSequenceFromSeedZero)
    {
        BuiltinFixture f;
        // s has not been assigned and counts as 0. One step computes seed * 214013 + 2531011, and
        // the value is bits 16 to 30 of the new seed divided by 32767: 2531011 / 65536 is 38
        // without its fraction, and 38 / 32767 = 0.00115970.
        EXPECT_EQ(f.Eval("rand(&s)"), 0.0011597033600878933);
        EXPECT_EQ(f.Var("s"), 2531011);
        EXPECT_EQ(f.Eval("rand(&s)"), 0.23557237464522232);
        EXPECT_EQ(f.Var("s"), 541671788154);
        // The same first step from seed 0, stretched to the range: 10 + 10 * 0.00115970.
        EXPECT_EQ(f.Eval("s = 0; random(10, 20, &s)"), 10.011597033600879);
    }

    // Seeds far outside the integer range, NaN and infinities: the arithmetic wraps
    // at 64 bits without signed overflow (checked by the sanitizer build).
    TEST(Builtins, RandomGeneratorWrapsWithoutOverflow)
    {
        // The first row can be followed by hand: -214013 + 2531011 = 2316998. The last three seeds
        // do not fit 64 bits and share one result, the one that starts from the smallest 64-bit
        // integer.
        const struct
        {
            double seed, nextSeed, value;
        } cases[] = {
            {-1.0, 2316998.0, 0.0010681478316599017},
            {9e18, 2.1754361717054637e+17, 0.8172246467482528},
            {-9.2e18, -6.371292611005735e+18, 0.9447920163579211},
            {1e30, -9.223372036852244e+18, 0.0011597033600878933},
            {std::numeric_limits<double>::infinity(), -9.223372036852244e+18, 0.0011597033600878933},
            {std::numeric_limits<double>::quiet_NaN(), -9.223372036852244e+18, 0.0011597033600878933},
        };
        for (const auto& c : cases)
        {
            // Step replaces the seed in place, so it works on a copy of the constant table entry.
            double seed = c.seed;
            EXPECT_EQ(RandomGenerator::Step(seed), c.value) << c.seed;
            EXPECT_EQ(seed, c.nextSeed) << c.seed;
        }
        // -2^63 is the lowest value that still fits and has to come through unchanged. Fractions
        // are cut towards zero, so -2.9 gives -2 and not -3.
        EXPECT_EQ(RandomGenerator::TruncateSeed(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(RandomGenerator::TruncateSeed(-2.9), -2);
    }

    TEST(Builtins, RandomizeSeedWrapsAndKeepsTheDividendsSign)
    {
        EXPECT_EQ(RandomGenerator::SeedFrom(0, 1, 1700000000), 922810400);
        // Two values of 2^62 leave the signed 64-bit range whether added or multiplied, so this
        // case depends on wrapping.
        EXPECT_EQ(RandomGenerator::SeedFrom(std::int64_t(1) << 62, std::int64_t(1) << 62, 1700000000), 1399781887);
        // A negative dividend leaves a negative remainder in C++, so seeds may be below zero.
        EXPECT_EQ(RandomGenerator::SeedFrom(-5000, 1, std::int64_t(1) << 40), -1100020816);

        BuiltinFixture f;
        // No fixed seed can be expected from the text call, so only its form is checked: a whole
        // number whose size stays below the divisor 2176971487.
        EXPECT_EQ(f.Eval("randomize(&s)"), 0);
        const double seed = f.Var("s");
        EXPECT_EQ(seed, std::trunc(seed));
        EXPECT_LT(std::fabs(seed), 2176971487.0);
    }
}
