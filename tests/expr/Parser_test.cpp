/*
 * Covers the way from text to tokens to tree, mostly through tables of short expressions with
 * their exact result or exact error. Each table row runs on a new ExprFixture, whose Eval parses
 * and then evaluates; the error rows also compare type, value and position. Positions are
 * zero-based byte offsets with an inclusive end, or -1 for both when there is no place to point
 * at. Separate tests deal with evaluation order, names that have no value yet, absent lists, the
 * depth limit and the raw token list.
 */
#include "ExprFixture.h"
#include "expr/Parser.h"
#include <cmath>
#include <string>

using namespace ExprEval;

namespace
{
    // One row of a value table. The result is compared with EXPECT_EQ, without tolerance, so
    // expected must be the very double the evaluation produces.
    struct ValueCase
    {
        const char* text;
        double expected;
    };

    class ParserValues : public ::testing::TestWithParam<ValueCase>
    {
    };

    // Every case starts from a fresh list, so assignments do not leak between them.
    TEST_P(ParserValues, EvaluatesToExactDouble)
    {
        ExprFixture f;
        EXPECT_EQ(f.Eval(GetParam().text), GetParam().expected) << GetParam().text;
    }

    // Power binds tighter than a sign on its left, so -2^2 is -(2^2) = -4, yet a sign may follow
    // the operator, as in 2^-2 = 0.25. Power groups from the left: 2^3^2 is 8^2 = 64, not 2^9.
    // Assignment groups from the right and yields the value assigned. A sequence yields its last
    // value, even inside an argument: max(a = 2; a + 1, 0) compares 3 with 0.
    INSTANTIATE_TEST_SUITE_P(PrecedenceAndAssociativity, ParserValues,
        ::testing::Values(
            ValueCase{"1 + 2 * 3", 7}, ValueCase{"(1 + 2) * 3", 9}, ValueCase{"2 * -3", -6},
            ValueCase{"2 - -3", 5}, ValueCase{"--3", 3}, ValueCase{"+3", 3}, ValueCase{"-2^2", -4},
            ValueCase{"2^-2", 0.25}, ValueCase{"2^3^2", 64}, ValueCase{"8/2/2", 2}, ValueCase{"8-2-1", 5},
            ValueCase{"12 - 3 + 4", 13}, ValueCase{"1 - 2 * 3 - 4", -9}, ValueCase{"2 * -3 ^ 2", -18},
            ValueCase{"-3 * 4", -12}, ValueCase{"2 ^ -3 * 4", 0.5}, ValueCase{"-2 ^ 2 ^ 2", -16},
            ValueCase{"-(1 - 3) * 2", 4}, ValueCase{"(((1)))", 1}, ValueCase{"a = b = 3", 3},
            ValueCase{"2 * (a = 3)", 6}, ValueCase{"x = 1; y = 2; x + y", 3}, ValueCase{"x = 1;", 1},
            ValueCase{"max(a = 2; a + 1, 0)", 3}, ValueCase{"2^0.5", 1.4142135623730951}, ValueCase{"0^0", 1},
            ValueCase{"0/5", 0}, ValueCase{"a.b_2.c = 4; a.b_2.c / 2", 2}));

    // A number may lack digits on either side of the point, and a lone point reads as 0. A comment
    // ends at a line feed or a carriage return, so in both spellings of "1 + # x" the 2 that
    // follows still counts and gives 3.
    INSTANTIATE_TEST_SUITE_P(NumbersCommentsAndBlanks, ParserValues,
        ::testing::Values(
            ValueCase{".5", 0.5}, ValueCase{"5.", 5}, ValueCase{".", 0}, ValueCase{"\t3 ", 3},
            ValueCase{"1 + 2 # comment", 3}, ValueCase{"1 + # x\n2", 3}, ValueCase{"1 + # x\r2", 3},
            ValueCase{"0.1 + 0.2", 0.30000000000000004}, ValueCase{"123456789012345678", 123456789012345678.0},
            // Converted to the nearest double: digit-by-digit accumulation in
            // extended precision was one unit off for these.
            ValueCase{"0.033217", 0.033217}, ValueCase{"0.9038466", 0.9038466},
            ValueCase{"0.229204484", 0.229204484}, ValueCase{"3.141592653589793238462643", 3.141592653589793}));

    TEST(Parser, NegativeZeroKeepsItsSign)
    {
        ExprFixture f;
        const double v = f.Eval("-0");
        EXPECT_EQ(v, 0.0);
        // The comparison above holds for both zeros, so only the sign bit shows that the minus was
        // applied as a negation; 0 - 0 would give +0.
        EXPECT_TRUE(std::signbit(v));
    }

    TEST(Parser, HugeAndTinyNumbersSaturate)
    {
        ExprFixture f;
        // 400 nines lie far above the largest double, about 1.8e308, and become infinity. The
        // number below is 1e-401, smaller than the smallest subnormal, and becomes 0. Neither one
        // is reported as an error.
        EXPECT_EQ(f.Eval(std::string(400, '9')), HUGE_VAL);
        EXPECT_EQ(f.Eval("0." + std::string(400, '0') + "1"), 0.0);
    }

    TEST(Parser, EvaluationOrderIsVisibleThroughAssignments)
    {
        struct Case
        {
            const char* text;
            double result;
            double a;
        };
        // The value left in a tells which side ran last. Addition goes left to right and leaves 4.
        // Division takes the divisor first, so 4 is stored, then 2, giving 2 / 4 = 0.5 with a at
        // 2. Power likewise takes the exponent first: 3, then 2, giving 2^3 = 8. Swapping either
        // order would change what existing expressions store.
        for (const Case& c : {Case{"(a = 2) + (a = 4)", 6, 4}, Case{"(a = 2) / (a = 4)", 0.5, 2},
                              Case{"(a = 2) ^ (a = 3)", 8, 2}})
        {
            ExprFixture f;
            f.values.Add("a", 0);
            EXPECT_EQ(f.Eval(c.text), c.result) << c.text;
            EXPECT_EQ(f.Var("a"), c.a) << c.text;
        }
    }

    TEST(Parser, NamesAreCaseSensitive)
    {
        ExprFixture f;
        // If the two spellings were one name, the assignment would be refused, since PI is a
        // constant.
        EXPECT_EQ(f.Eval("pi = 3; PI - pi"), 3.141592653589793 - 3);
    }

    class ParserErrors : public ::testing::TestWithParam<ExpectedError>
    {
    };

    // The thrown exception has to match the row in type, start, end and value; a text that raises
    // nothing fails as well.
    TEST_P(ParserErrors, ThrowsWithTypePositionAndValue)
    {
        ExprFixture f;
        f.ExpectError(GetParam());
    }

    // Tokenizing covers the whole text before names are looked up: "a < b" reports the < at offset
    // 2, not the a that has no value. Blank and comment-only texts produce no token to point at,
    // hence -1. A vertical tab is not a blank, and a character of two bytes is reported at its
    // first byte only.
    INSTANTIATE_TEST_SUITE_P(Tokens, ParserErrors,
        ::testing::Values(
            ExpectedError{"", Type_EmptyExpression, -1, -1, ""},
            ExpectedError{"  \t ", Type_EmptyExpression, -1, -1, ""},
            ExpectedError{"# only a comment", Type_EmptyExpression, -1, -1, ""},
            ExpectedError{"3 $ 4", Type_UnknownToken, 2, 2, ""},
            ExpectedError{"a < b", Type_UnknownToken, 2, 2, ""},
            ExpectedError{"1 +\v2", Type_UnknownToken, 3, 3, ""},
            ExpectedError{"1 + \xc3\xa9", Type_UnknownToken, 4, 4, ""}));

    // A syntax error spans the tokens that do not fit together. There is no exponent notation, so
    // 1e5 is the number 1 followed by the name e5, range 0 to 2; likewise 1.5.2 is 1.5 followed by
    // .2, range 0 to 4. An unclosed parenthesis is reported at the last token, offset 7 in "(1 +
    // (2)", while a surplus closing one is reported at itself. One trailing semicolon is allowed,
    // but an empty statement is not.
    INSTANTIATE_TEST_SUITE_P(Structure, ParserErrors,
        ::testing::Values(
            ExpectedError{"()", Type_Syntax, 0, 1, ""},
            ExpectedError{"(1)(2)", Type_Syntax, 0, 2, ""},
            ExpectedError{"2 3", Type_Syntax, 0, 2, ""},
            ExpectedError{"1e5", Type_Syntax, 0, 2, ""},
            ExpectedError{"1.5.2", Type_Syntax, 0, 4, ""},
            ExpectedError{"1 +", Type_Syntax, 0, 2, ""},
            ExpectedError{"= 3", Type_Syntax, 0, 2, ""},
            ExpectedError{"+", Type_Syntax, 0, 0, ""},
            ExpectedError{",", Type_Syntax, 0, 0, ""},
            ExpectedError{"&", Type_Syntax, 0, 0, ""},
            ExpectedError{"1 + ,", Type_Syntax, 4, 4, ""},
            ExpectedError{"a == b", Type_Syntax, 3, 5, ""},
            ExpectedError{"a b = 3", Type_Syntax, 0, 6, ""},
            ExpectedError{"(1", Type_UnmatchedParenthesis, 1, 1, ""},
            ExpectedError{"1)", Type_UnmatchedParenthesis, 1, 1, ""},
            ExpectedError{"(1 + (2)", Type_UnmatchedParenthesis, 7, 7, ""},
            ExpectedError{";", Type_Syntax, 0, 0, ""},
            ExpectedError{";x", Type_Syntax, 0, 0, ""},
            ExpectedError{"x = 1;;x", Type_Syntax, 6, 6, ""},
            ExpectedError{"PI = 3", Type_ConstantAssign, 0, 3, "PI"},
            // Only names can be assigned or called.
            ExpectedError{"5 = 3", Type_Syntax, 0, 4, ""},
            ExpectedError{"2(3)", Type_Syntax, 0, 3, ""},
            ExpectedError{"(f)(3)", Type_Syntax, 0, 2, ""}));

    // An unknown function is marked by its name, a wrong argument count by the span from opening
    // to closing parenthesis: 3 to 8 in "sin(1, 2)". An empty argument points at the token found
    // in its place. A reference takes a bare name and nothing else, and a comma separates
    // arguments only directly inside the call's own parentheses, so the inner (2, 3) of max is
    // refused.
    INSTANTIATE_TEST_SUITE_P(Calls, ParserErrors,
        ::testing::Values(
            ExpectedError{"SIN(0)", Type_NotFound, 0, 2, "SIN"},
            ExpectedError{"1 + nope(2)", Type_NotFound, 4, 7, "nope"},
            ExpectedError{"sin()", Type_InvalidArgumentCount, 3, 4, "sin"},
            ExpectedError{"sin(1, 2)", Type_InvalidArgumentCount, 3, 8, "sin"},
            ExpectedError{"min(1)", Type_InvalidArgumentCount, 3, 5, "min"},
            ExpectedError{"rand()", Type_InvalidArgumentCount, 4, 5, "rand"},
            ExpectedError{"sin(1,)", Type_Syntax, 6, 6, ""},
            ExpectedError{"sin(,1)", Type_Syntax, 4, 4, ""},
            ExpectedError{"sin(&)", Type_Syntax, 4, 5, ""},
            ExpectedError{"rand(&(s))", Type_Syntax, 5, 9, ""},
            ExpectedError{"rand(&s t)", Type_Syntax, 5, 9, ""},
            ExpectedError{"rand(&PI)", Type_ConstantReference, 6, 7, "PI"},
            ExpectedError{"max(1, (2, 3))", Type_Syntax, 8, 11, ""},
            ExpectedError{"sin(1)(2)", Type_Syntax, 3, 5, ""}));

    // A name is read only when something gave it a value before: the list, the
    // lookup callback or an assignment met earlier. A misspelt name must not
    // silently read as 0.
    INSTANTIATE_TEST_SUITE_P(UnassignedNames, ParserErrors,
        ::testing::Values(
            ExpectedError{"q", Type_NotFound, 0, 0, "q"},
            ExpectedError{"2 * feedrat + 1", Type_NotFound, 4, 10, "feedrat"},
            ExpectedError{"a = a + 1", Type_NotFound, 4, 4, "a"},
            ExpectedError{"x + (x = 1)", Type_NotFound, 0, 0, "x"},
            ExpectedError{"(x = 2) / x", Type_NotFound, 10, 10, "x"},
            ExpectedError{"sin(y)", Type_NotFound, 4, 4, "y"},
            ExpectedError{"q; p", Type_NotFound, 0, 0, "q"},
            // A malformed text reports its own error, not the unknown name read before it.
            ExpectedError{"x;;y", Type_Syntax, 2, 2, ""},
            ExpectedError{"q + 1 +", Type_Syntax, 0, 6, ""},
            ExpectedError{"q * 2 3", Type_Syntax, 4, 6, ""},
            ExpectedError{"sin(q,)", Type_Syntax, 6, 6, ""},
            ExpectedError{"q; max(1)", Type_InvalidArgumentCount, 6, 8, "max"}));

    TEST(Parser, NameAssignedEarlierMayBeRead)
    {
        ExprFixture f;
        // The left factor is evaluated first, so x already has its value when the right one reads
        // it.
        EXPECT_EQ(f.Eval("(x = 2) * x"), 4);
        EXPECT_EQ(f.Eval("x + 1"), 3);   // kept in the list from the previous parse
        // The divisor is evaluated first, so it may assign what the dividend reads.
        EXPECT_EQ(f.Eval("y / (y = 2)"), 1);
    }

    TEST(Parser, RefusedNameIsNotAddedToTheList)
    {
        ExprFixture f;
        const std::size_t before = f.values.Count();
        EXPECT_THROW(f.Eval("misspelt + 1"), NotFoundException);
        // The refusal must leave no entry behind; otherwise a second parse of the same misspelt
        // name would find it in the list and accept it.
        EXPECT_EQ(f.values.Count(), before);
        EXPECT_EQ(f.values.GetAddress("misspelt"), nullptr);
    }

    TEST(Parser, MissingListsAreReportedAtTheName)
    {
        // Built without the fixture, which would attach both lists.
        Expression bare;
        const ExpectedError cases[] = {
            {"1 + x", Type_NoValueList, 4, 4, ""},
            {"x = 1", Type_NoValueList, 0, 0, ""},
            {"sin(1)", Type_NoFunctionList, 0, 2, ""},
        };
        for (const ExpectedError& e : cases)
        {
            try
            {
                // Parse alone has to throw, since names are bound while the tree is built;
                // Evaluate is not called.
                bare.Parse(e.text);
                ADD_FAILURE() << e.text;
            }
            catch (const Exception& x)
            {
                EXPECT_EQ(x.GetType(), e.type) << e.text;
                EXPECT_EQ(x.GetStart(), e.start) << e.text;
                EXPECT_EQ(x.GetEnd(), e.end) << e.text;
            }
        }
    }

    // Deep nesting would exhaust the stack while parsing, evaluating or deleting.
    TEST(Parser, NestingDeeperThanTheLimitIsRefused)
    {
        ExprFixture f;
        // Stays a little below the limit, so the test does not depend on how many levels the
        // parser needs besides the parentheses.
        const std::size_t ok = Parser::MaxDepth - 10;
        EXPECT_EQ(f.Eval(std::string(ok, '(') + "1" + std::string(ok, ')')), 1);

        std::string sum = "1";
        // Adds ok - 1 further ones, so the sum equals ok. Each operator puts the chain before it
        // one level deeper, which makes a long flat sum count towards the limit as well.
        for (std::size_t i = 1; i < ok; ++i)
            sum += "+1";
        EXPECT_EQ(f.Eval(sum), static_cast<double>(ok));

        const std::size_t deep = 50000;
        EXPECT_THROW(f.Eval(std::string(deep, '(') + "1" + std::string(deep, ')')), SyntaxException);
        // Each sign nests the rest of the text one level deeper, so signs need the limit just as
        // parentheses do.
        EXPECT_THROW(f.Eval(std::string(deep, '-') + "1"), SyntaxException);
        sum = "1";
        for (std::size_t i = 1; i < 5000; ++i)
            sum += "^1";
        EXPECT_THROW(f.Eval(sum), SyntaxException);
    }

    TEST(Parser, TokensCarryKindPositionAndValue)
    {
        Expression e;
        Parser p(&e);
        // The two dots test where a name ends: in ab.c_1 a letter follows and the name goes on,
        // while in x.5 a digit follows and the text splits into x and the number .5.
        p.Tokenize("ab.c_1 = .25*(x.5)");
        const struct
        {
            int kind;
            std::uint64_t start, end;
            const char* text;
            double value;
        } expected[] = {
            {Token::Identifier, 0, 5, "ab.c_1", 0}, {Token::Assign, 7, 7, "", 0}, {Token::Number, 9, 11, "", 0.25},
            {Token::Multiply, 12, 12, "", 0},       {Token::OpenParen, 13, 13, "", 0},
            {Token::Identifier, 14, 14, "x", 0},    {Token::Number, 15, 16, "", 0.5},
            {Token::CloseParen, 17, 17, "", 0},
        };
        // Stops the test on a wrong count, so the loop below does not ask for tokens that do not
        // exist.
        ASSERT_EQ(p.GetTokenCount(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i)
        {
            EXPECT_EQ(p.GetToken(i).kind, expected[i].kind) << i;
            EXPECT_EQ(p.GetToken(i).start, expected[i].start) << i;
            EXPECT_EQ(p.GetToken(i).end, expected[i].end) << i;
            EXPECT_EQ(p.GetToken(i).text, expected[i].text) << i;
            // The 0 given for the other kinds only fills the row; their value is not compared.
            if (expected[i].kind == Token::Number)
            {
                EXPECT_EQ(p.GetToken(i).value, expected[i].value) << i;
            }
        }
    }

    TEST(Parser, NullExpressionIsRefused)
    {
        try
        {
            Parser p(nullptr);
            FAIL();
        }
        catch (const NullPointerException& x)
        {
            EXPECT_EQ(x.GetValue(), "Parser::Parser");
        }
    }
}
