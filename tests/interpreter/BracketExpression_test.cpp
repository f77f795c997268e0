/*
 * Runs expressions through the interpreter's line reader and checks the values or exact error
 * texts that come back. Eval puts an expression after an X, has ReadLine parse the line, and takes
 * the value from the X word of the parsed block or the message from the interpreter. The table
 * tests share one interpreter across their cases, so a failed line must leave it able to read the
 * next one. The machineMode setting decides whether a domain error yields NaN or fails the line.
 */
#include "InterpTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using InterpTest::MakeInterp;

namespace
{
// The value a bracket expression or function gives as the X word of a line,
// or the error message.
struct Outcome { bool ok; double value; std::string error; };

Outcome Eval(Interpreter::InterpCls& interp, const std::string& expr)
{
    // Without this, the message of an earlier failed line could be taken for this one's.
    interp.ClearError();
    const std::string line = "X" + expr;
    // A non-zero result means the line was refused; the 0.0 is only a filler.
    if (interp.ReadLine(line.c_str()) != 0) return { false, 0.0, InterpTest::Message(interp) };
    return { true, interp.block.words[LineBlock::X].value, {} };
}

struct ValueCase { const char* expr; double value; };
struct ErrorCase { const char* expr; const char* error; };
}

TEST(BracketExpression, Values)
{
    // Powers group from the left: 2 ** 3 ** 2 is 8 ** 2 = 64. A leading minus belongs to the
    // number, so -2 ** 2 is 4, while 0 - 2 ** 2 is -4. The result of -7 mod 3 is 2, not -1. eq and
    // ne use a tolerance, so 1 and 1.0000001 count as equal. The operators and, or, xor are
    // logical, but the functions of those names work on bits: or[5, 3] is 7. shl[1, 36] shifts by
    // 36 - 32 = 4.
    const ValueCase cases[] = {
        { "[1 + 2 * 3]", 7 }, { "[[1 + 2] * 3]", 9 }, { "[2 ** 3 ** 2]", 64 }, { "[10 - 2 - 3]", 5 },
        { "[1 + 1 eq 2]", 1 }, { "[1 lt 2 and 3 gt 4]", 0 }, { "[-7 mod 3]", 2 }, { "[7 mod -3]", 1 },
        { "[0.1 + 0.2 eq 0.3]", 1 }, { "[-2 ** 2]", 4 }, { "[0 - 2 ** 2]", -4 }, { "[-[1] ** 2]", 1 },
        { "[2 * [1 + 2]]", 6 }, { "[6 / 4]", 1.5 }, { "[1 ne 1.0000001]", 0 }, { "[3 ge 3]", 1 },
        { "[3 le 2]", 0 }, { "[1 xor 0]", 1 }, { "[0 or 0]", 0 }, { "[5 and 3]", 1 }, { "[5 AND 3]", 1 },
        { "[7 Mod 4]", 3 }, { "[1+2*3-4/2]", 5 }, { "[2 * 3 + 4 * 5 eq 26 or 0]", 1 },
        { "sin[90]", 1 }, { "cos[0]", 1 }, { "atan2[1, 1]", 45 }, { "acos[0]", 90 }, { "asin[1]", 90 },
        { "atan[1]", 45 }, { "tan[45]", 1 }, { "log10[100]", 2 }, { "log2[8]", 3 }, { "log[1]", 0 },
        { "exp[0]", 1 }, { "exp2[10]", 1024 }, { "exp10[3]", 1000 }, { "sqrt[16]", 4 }, { "sqr[3]", 9 },
        { "abs[-5]", 5 }, { "abs [ -3 ]", 3 }, { "round[[1 + 2] / 4]", 1 }, { "round[-2.5]", -3 },
        { "floor[-1.5]", -2 }, { "fix[1.7]", 1 }, { "ceil[1.2]", 2 }, { "fup[-1.2]", -1 }, { "trunc[-1.7]", -1 },
        { "pow[2, 3]", 8 }, { "pow[[1 + 1], 3]", 8 }, { "min[2, -1]", -1 }, { "max[2, -1]", 2 },
        { "and[5, 3]", 1 }, { "or[5, 3]", 7 }, { "xor[5, 3]", 6 }, { "not[0]", 1 }, { "not[0.4]", 1 },
        { "not[2]", 0 }, { "shl[1, 4]", 16 }, { "shr[256, 4]", 16 }, { "shl[1, 36]", 16 }, { "and[-1, 255]", 255 },
        { "hex[ff]", 255 }, { "hex[ FF ]", 255 }, { "bin[101]", 5 }, { "pi[]", 3.141592653589793 },
        { "deg[pi[]]", 180 }, { "rad[180]", 3.141592653589793 }, { "exists[#1]", 1 },
        { "exists[#<undefined>]", 0 }, { "exists[#<_nothing>]", 0 }, { "SIN[90]", 1 },
        { "year[0]", 1970 }, { "month[0]", 1 }, { "minute[90]", 1 }, { "second[61]", 1 },
        { "tomachine[5, 0]", 5 }, { "towork[7, 8]", 7 },
    };
    // year[0] is 1970 only where local time is not behind UTC; further west it would be 1969.
    // tzset makes the C library read the new TZ, which stays set for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    auto interp = MakeInterp();
    // tomachine and towork convert a whole position: start from the origin
    // (a fresh interpreter knows no position before its program begins).
    interp->state.MachinePosition.Clear();
    interp->state.WorkPosition.Clear();
    for (const ValueCase& c : cases)
    {
        const Outcome o = Eval(*interp, c.expr);
        ASSERT_TRUE(o.ok) << c.expr << ": " << o.error;
        EXPECT_NEAR(o.value, c.value, 1e-9) << c.expr;
    }
}

TEST(BracketExpression, Errors)
{
    // The texts are compared whole, including the blank that ends "Invalid number ". pow takes a
    // calculation as an argument only in brackets of its own: 1 + 1 fails here, while [1 + 1]
    // works in Values.
    const ErrorCase cases[] = {
        { "[1 + 2", "Missing right expression bracket" },
        { "[]", "Invalid number " },
        { "[5 / 0]", "Invalid argument for '/'" },
        { "[-8 ** 0.5]", "Invalid argument for '**'" },
        { "[1 foo 2]", "Unknown operator 'foo'" },
        { "[1 $ 2]", "Unknown operator ''" },
        { "foo[1]", "Unknown function 'foo'" },
        { "sin 30", "Missing left expression bracket" },
        { "sin[30", "Missing right expression bracket" },
        { "pow[1 + 1, 3]", "Unexpected character '+'" },
        { "pow[2 3]", "Unexpected character '3'" },
        { "hex[]", "Invalid number " },
        { "bin[2]", "Invalid number " },
        { "exists[1]", "Unexpected character '1'" },
        { "tomachine[1, 9]", "Invalid argument for 'TOMACHINE'" },
        { "towork[1, -1]", "Invalid argument for 'TOWORK'" },
    };
    auto interp = MakeInterp();
    for (const ErrorCase& c : cases)
    {
        const Outcome o = Eval(*interp, c.expr);
        EXPECT_FALSE(o.ok) << c.expr;
        EXPECT_EQ(o.error, c.error) << c.expr;
    }
}

TEST(BracketExpression, DomainErrorsFailOnlyInMachineMode)
{
    const ErrorCase cases[] = {
        { "sqrt[-1]", "Invalid argument for 'SQRT'" },
        { "pow[-8, 0.5]", "Invalid argument for 'POW'" },
        { "log[0]", "Invalid argument for 'LOG'" },
        { "log10[-1]", "Invalid argument for 'LOG10'" },
        { "log2[0]", "Invalid argument for 'LOG2'" },
        { "atan2[0, 0]", "Invalid argument for 'ATAN2'" },
    };
    auto interp = MakeInterp();
    for (const ErrorCase& c : cases)
    {
        // Set again on each round, because the previous one left machineMode on.
        interp->setup.machineMode = false;
        const Outcome loose = Eval(*interp, c.expr);
        EXPECT_TRUE(loose.ok) << c.expr;
        // A refused line would carry 0.0, so NaN shows that the expression was evaluated.
        EXPECT_TRUE(std::isnan(loose.value)) << c.expr;
        interp->setup.machineMode = true;
        const Outcome strict = Eval(*interp, c.expr);
        EXPECT_FALSE(strict.ok) << c.expr;
        EXPECT_EQ(strict.error, c.error) << c.expr;
    }
}

TEST(BracketExpression, DeepNestingStaysWithinTheStacks)
{
    auto interp = MakeInterp();
    // Every precedence level pending at once, then closed in one go.
    Outcome o = Eval(*interp, "[1 or 2 eq 1 + 2 * 3 ** 1 ** 1]");
    // 3 ** 1 ** 1 is 3, times 2 is 6, plus 1 is 7; 2 eq 7 is 0, and 1 or 0 is 1.
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.value, 1);
    std::string nested;
    // A hundred brackets open before the first one closes. Two levels would read [[1+1]+1] = 3, so
    // a hundred give 101.
    for (int i = 0; i < 100; ++i) nested += "[";
    nested += "1";
    for (int i = 0; i < 100; ++i) nested += "+1]";
    o = Eval(*interp, nested);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.value, 101);
}
