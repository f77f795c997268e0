// Reading of O-word lines: label, keyword kind, value, call arguments, the
// names of control blocks, and what is left unread while lines are skipped.
#include "InterpTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using InterpTest::MakeInterp;
using InterpTest::Message;

namespace
{
// Marks a value that was not read. NaN never compares equal, not even to itself, so Check has to
// test for it with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One line of text and what ReadLine must leave in the block. Rows that expect an error use only
// line and error; their other fields are fillers.
struct OCase
{
    const char* line;
    int kind;               // expected O-word kind (ignored when error is set)
    const char* name;
    double value;           // NaN: no value read
    // Expected call arguments, counted from #1. A NaN entry means the parameter is present with
    // NaN as its value, not that it is absent.
    std::vector<double> args;
    const char* error;      // exact message, or null
};

// Reads one line with the interpreter as the test has set it up: parameters, call level and skip
// target carry over from one row to the next.
void Check(Interpreter::InterpCls& interp, const OCase& c)
{
    SCOPED_TRACE(c.line);
    // Rows share an interpreter and some expect the same message, such as "Expected expression"
    // twice in a row; without this a leftover message could satisfy the next row.
    interp.ClearError();
    const int rc = interp.ReadLine(c.line);
    if (c.error != nullptr)
    {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(Message(interp), c.error);
        // The name is null in error rows, so the block must not be compared with it.
        return;
    }
    // A failed ASSERT leaves only this function, so the caller's remaining rows still run.
    ASSERT_EQ(rc, 0) << Message(interp);
    const LineBlock& b = interp.block;
    EXPECT_EQ(b.oWordKind, c.kind);
    EXPECT_STREQ(b.oWordName.CStr(), c.name);
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(b.oWordValue)) << b.oWordValue;
    else EXPECT_DOUBLE_EQ(b.oWordValue, c.value);
    std::vector<double> args;
    NumberedParamList copy = b.pendingNumbered;
    // Counts up to the first missing number, by presence and not by value, so that a NaN argument
    // is kept. Going to 31, one past the most a call takes, lets a surplus argument show up in the
    // size.
    for (int i = 1; i <= 31 && copy.Contains(i); ++i) args.push_back(copy.Get(i));
    // The sizes must agree before the loop below indexes c.args.
    ASSERT_EQ(args.size(), c.args.size());
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (std::isnan(c.args[i])) EXPECT_TRUE(std::isnan(args[i]));
        else EXPECT_EQ(args[i], c.args[i]);
    }
}

// Argument i has the value i: n = 2 gives "O<a> call [1] [2]".
std::string CallWithArguments(int n)
{
    std::string line = "O<a> call";
    for (int i = 1; i <= n; ++i) line += " [" + std::to_string(i) + "]";
    return line;
}
}

TEST(OWord, LinesOfTheMainProgram)
{
    auto interp = MakeInterp();
    // These values show up in the rows: #1 turns "my sub#1" into "my sub2" and makes [#1 lt 5]
    // true, #5 is the value of endsub, and the local val, printed with two decimals, gives
    // "p1.50".
    interp->state.params[1] = 2;
    interp->state.params[5] = 7;
    interp->state.levels[0].locals.Set("val", 0, 0, 1.5);
    // Control blocks (kinds 8 to 18) carry a '#' before their number, so "O100 if" is "#100" while
    // "O100 sub" is "100". Leading zeros are dropped from a numeric label. A NaN argument ends the
    // list, which makes a further bracket an error.
    const OCase cases[] = {
        { "O100 sub", 1, "100", kNaN, {}, nullptr },
        { "o<100> SUB", 1, "100", kNaN, {}, nullptr },
        { "O0100", 4, "100", kNaN, {}, nullptr },
        { "O1234 (program number)", 4, "1234", kNaN, {}, nullptr },
        { "O1234;note", 4, "1234", kNaN, {}, nullptr },
        { "O100 endsub [#5]", 3, "100", 7, {}, nullptr },
        { "O100 endsub", 3, "100", kNaN, {}, nullptr },
        { "O100 return [2*3]", 2, "100", 6, {}, nullptr },
        { "O100 if [1]", 8, "#100", 1, {}, nullptr },
        { "O100 elseif [0]", 9, "#100", 0, {}, nullptr },
        { "O100 else", 10, "#100", kNaN, {}, nullptr },
        { "O100 endif", 11, "#100", kNaN, {}, nullptr },
        { "O100 do", 12, "#100", kNaN, {}, nullptr },
        { "O100 while [#1 lt 5]", 13, "#100", 1, {}, nullptr },
        { "O100 endwhile", 14, "#100", kNaN, {}, nullptr },
        { "O100 repeat [3]", 15, "#100", 3, {}, nullptr },
        { "O100 endrepeat", 16, "#100", kNaN, {}, nullptr },
        { "O100 break", 17, "#100", kNaN, {}, nullptr },
        { "O100 continue", 18, "#100", kNaN, {}, nullptr },
        { "O<my sub#1>", 4, "my sub2", kNaN, {}, nullptr },
        { "O<p#<val,2>> sub", 1, "p1.50", kNaN, {}, nullptr },
        { "O<q#<_absent>> sub", 1, "q", kNaN, {}, nullptr },
        { "O<open sub", 4, "open sub", kNaN, {}, nullptr },
        { "O<a> call [1] [2] [3]", 6, "a", kNaN, { 1, 2, 3 }, nullptr },
        { "O<a> call [1] (between) [2]", 6, "a", kNaN, { 1, 2 }, nullptr },
        { "O<a> call [1] ; note [2]", 6, "a", kNaN, { 1 }, nullptr },
        { "O<a> call [1] [asin[2]]", 6, "a", kNaN, { 1, kNaN }, nullptr },
        { "O100 foo", 0, nullptr, kNaN, {}, "Unknown O-word 'foo'" },
        { "O100 if", 0, nullptr, kNaN, {}, "Expected expression" },
        { "O100 while 1", 0, nullptr, kNaN, {}, "Expected expression" },
        { "O<a> call [1] 2", 0, nullptr, kNaN, {}, "Unknown character ''" },
        { "O<a> call [1] [asin[2]] [3]", 0, nullptr, kNaN, {}, "Only comment allowed after O-word" },
        { "O100 if [1] G1 X1", 0, nullptr, kNaN, {}, "Only comment allowed after O-word" },
        { "O100 sub G1", 0, nullptr, kNaN, {}, "Only comment allowed after O-word" },
        { "G1 O100 sub", 0, nullptr, kNaN, {}, "O should be first word in line" },
        { "O<a$b> sub", 0, nullptr, kNaN, {}, "Invalid string" },
        { "O1.5 sub", 0, nullptr, kNaN, {}, "Invalid number " },
    };
    for (const OCase& c : cases) Check(*interp, c);
}

TEST(OWord, ACallTakesThirtyArgumentsAtMost)
{
    auto interp = MakeInterp();
    const std::string thirty = CallWithArguments(30);
    ASSERT_EQ(interp->ReadLine(thirty.c_str()), 0) << Message(*interp);
    NumberedParamList args = interp->block.pendingNumbered;
    EXPECT_EQ(args.Get(30), 30);
    EXPECT_FALSE(args.Contains(31));
    // The thirty-first bracket is reported as leftover text after the O-word, not as a wrong
    // number of arguments.
    const std::string more = CallWithArguments(31);
    EXPECT_EQ(interp->ReadLine(more.c_str()), 1);
    EXPECT_EQ(Message(*interp), "Only comment allowed after O-word");
}

TEST(OWord, BlocksAreNamedAfterTheSubroutineThatRunsThem)
{
    auto interp = MakeInterp();
    InterpState& st = interp->state;
    // No call is run; the level and its name are set by hand. The name goes before the block's
    // own, so block 100 inside abc is "abc#100" and can't be mistaken for block 100 of the main
    // program.
    st.currentLevel = 1;
    st.levels[1].name.Assign("abc", 3);
    Check(*interp, { "O100 if [1]", 8, "abc#100", 1, {}, nullptr });
    // Subroutine names and returns are never scoped.
    Check(*interp, { "O100 endsub [4]", 3, "100", 4, {}, nullptr });
    Check(*interp, { "O<x> call [9]", 6, "x", kNaN, { 9 }, nullptr });
}

TEST(OWord, NothingIsEvaluatedInADefinitionThatIsPassedOver)
{
    auto interp = MakeInterp();
    InterpState& st = interp->state;
    // Level -1 together with a skip target stands for passing over a definition. The prefix of
    // block names then comes from the target, not from a call level.
    st.currentLevel = -1;
    st.oword.skipTarget.Assign("sub1", 4);
    // The block is named after the definition; its value is not read, so a
    // reference to a missing parameter is no error there.
    Check(*interp, { "O5 while [#<missing>]", 13, "sub1#5", kNaN, {}, nullptr });
    // Even the endsub that matches the target leaves its value unread.
    Check(*interp, { "O<sub1> endsub [3]", 3, "sub1", kNaN, {}, nullptr });
    // The call keeps its kind 6 here but hands over no arguments.
    Check(*interp, { "O<x> call [1]", 6, "x", kNaN, {}, nullptr });
}

TEST(OWord, WhileLinesAreSkippedOnlyTheTargetIsRead)
{
    auto interp = MakeInterp();
    InterpState& st = interp->state;
    // The level stays as MakeInterp left it, so only the target tells the reader to skip. The
    // target is compared with the full block name: "O7 elseif" is "#7" and has its value read,
    // whereas "O7 endsub" is "7" and does not.
    st.oword.skipTarget.Assign("#7", 2);
    Check(*interp, { "O100 if [#<missing>]", 8, "#100", kNaN, {}, nullptr });
    Check(*interp, { "O7 elseif [2]", 9, "#7", 2, {}, nullptr });
    Check(*interp, { "O7 endsub [5]", 3, "7", kNaN, {}, nullptr });
    // A call met while skipping is no call: its arguments are not read.
    Check(*interp, { "O<a> call [1] [2]", 0, "a", kNaN, {}, nullptr });
    // Without the '#', the target names a subroutine, so now the value of a return is read.
    st.oword.skipTarget.Assign("9", 1);
    Check(*interp, { "O9 return [5]", 2, "9", 5, {}, nullptr });
}
