/*
 * Pins down the life of a parsed tree, the periodic abort question and the data an exception
 * carries. Parse has to succeed before Evaluate has a tree to walk: a refused text or Clear leaves
 * none, whereas an error during evaluation keeps both the tree and the assignments already made.
 * The abort tests override ShouldAbort, and the countdown leading to it runs on from one Evaluate
 * to the next. The exception tests check that type, value and range survive when a derived
 * exception is handled as its base.
 */
#include "ExprFixture.h"
#include <cstdint>
#include <vector>

using namespace ExprEval;

namespace
{
    // Answers the abort question as told and counts how often it was asked.
    class AbortingExpression : public Expression
    {
    public:
        bool ShouldAbort() override
        {
            ++asked;
            return abort;
        }
        bool abort = true;
        int asked = 0;
    };

    // Turns the outcome into a number that can be compared. 0 means a normal return and collides
    // with none of the family's codes, which run from 1 to 16.
    int TypeOfEvaluate(Expression& e)
    {
        try
        {
            e.Evaluate();
        }
        catch (const Exception& x)
        {
            return x.GetType();
        }
        return 0;
    }

    TEST(Expression, EvaluateWithoutTreeThrowsEmpty)
    {
        Expression e;
        EXPECT_EQ(TypeOfEvaluate(e), Type_EmptyExpression);
    }

    TEST(Expression, FailedParseDropsThePreviousTree)
    {
        ExprFixture f;
        EXPECT_EQ(f.Eval("1 + 1"), 2);
        for (const char* text : {"", "   ", "# nothing", "1 +"})
        {
            // Each round needs a tree of its own to lose. Without this line the rounds after the
            // first would pass merely because the tree was already gone.
            f.expression.Parse("1 + 1");
            EXPECT_THROW(f.expression.Parse(text), Exception) << text;
            EXPECT_FALSE(f.expression.HasTree()) << text;
            EXPECT_EQ(TypeOfEvaluate(f.expression), Type_EmptyExpression) << text;
        }
    }

    TEST(Expression, ClearLeavesNoTree)
    {
        ExprFixture f;
        f.expression.Parse("2");
        f.expression.Clear();
        EXPECT_EQ(TypeOfEvaluate(f.expression), Type_EmptyExpression);
    }

    TEST(Expression, TreeIsEvaluatedRepeatedlyWithLiveVariables)
    {
        ExprFixture f;
        f.values.Add("a", 0);
        f.expression.Parse("a = a + 1");
        // One parse serves three evaluations, and each reads the a stored by the one before, so
        // the results run 1, 2, 3.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(f.expression.Evaluate(), i);
        EXPECT_EQ(f.Var("a"), 3);

        f.expression.Parse("sqrt(2) * E");
        const double first = f.expression.Evaluate();
        EXPECT_EQ(f.expression.Evaluate(), first);
    }

    TEST(Expression, AssignmentsBeforeAnErrorStay)
    {
        ExprFixture f;
        f.values.Add("a", 0);
        EXPECT_THROW(f.Eval("a = 5; 1 / 0"), DivideByZeroException);
        EXPECT_EQ(f.Var("a"), 5);
        EXPECT_TRUE(f.expression.HasTree());
    }

    // The countdown runs from 200000 to 0 before the question, so the 200001st node
    // evaluation is the first to be tested.
    TEST(Expression, AbortIsAskedOnEvery200001stNodeEvaluation)
    {
        AbortingExpression e;
        ValueList values;
        e.AttachValueList(&values);
        e.Parse("1");   // one node per evaluation
        // Uses up the countdown exactly: 200000 evaluations of one node each, with no question
        // asked yet.
        for (int i = 0; i < 200000; ++i)
            e.Evaluate();
        EXPECT_EQ(e.asked, 0);
        EXPECT_EQ(TypeOfEvaluate(e), Type_Abort);
        EXPECT_EQ(e.asked, 1);

        e.abort = false;
        // The countdown starts afresh after a question, even one that ended in an abort. These
        // 400002 nodes therefore ask twice more, taking asked from 1 to 3.
        for (int i = 0; i < 200001 * 2; ++i)
            e.Evaluate();
        EXPECT_EQ(e.asked, 3);
    }

    TEST(Expression, AbortIntervalLowersTheCountdown)
    {
        AbortingExpression e;
        ValueList values;
        e.AttachValueList(&values);
        e.Parse("1 + 2");   // three nodes per evaluation
        e.SetAbortInterval(3);
        EXPECT_EQ(e.Evaluate(), 3);   // nodes 1..3 use the countdown 3, 2, 1
        // The evaluation above used up the interval of 3, so the first node of this one asks and
        // is aborted.
        EXPECT_EQ(TypeOfEvaluate(e), Type_Abort);
    }

    TEST(Expression, ForcedAbortTestAsksAtOnce)
    {
        AbortingExpression e;
        // The forced test bypasses the countdown and needs no tree. Both calls ask, whatever the
        // answer, hence the count of 2.
        EXPECT_THROW(e.CheckAbort(true), AbortException);
        e.abort = false;
        EXPECT_NO_THROW(e.CheckAbort(true));
        EXPECT_EQ(e.asked, 2);
    }

    TEST(Exception, FamilyMembersCarryTheirTypeCodes)
    {
        // The vector holds plain Exception objects, so each derived one is cut down to its base
        // part when stored. The type code has to be data kept in the base; an override in the
        // derived class would be lost here.
        const std::vector<std::pair<Exception, int>> family = {
            {Exception(), 1},
            {NotFoundException("n"), 2},
            {AlreadyExistsException("n"), 3},
            {NullPointerException("n"), 4},
            {MathException("n"), 5},
            {DivideByZeroException(), 6},
            {NoValueListException(), 7},
            {NoFunctionListException(), 8},
            {AbortException(), 9},
            {EmptyExpressionException(), 10},
            {UnknownTokenException(), 11},
            {InvalidArgumentCountException("n"), 12},
            {ConstantAssignException("n"), 13},
            {ConstantReferenceException("n"), 14},
            {SyntaxException(), 15},
            {UnmatchedParenthesisException(), 16},
        };
        for (const auto& [e, type] : family)
        {
            EXPECT_EQ(e.GetType(), type);
            EXPECT_EQ(e.GetStart(), -1);
            EXPECT_EQ(e.GetEnd(), -1);
        }
    }

    TEST(Exception, ThrownMembersAreCaughtByTheBaseAndCopiedWhole)
    {
        try
        {
            ConstantAssignException e("PI");
            e.SetStart(3);
            e.SetEnd(7);
            throw e;
        }
        catch (const Exception& caught)
        {
            const Exception copy(caught);
            EXPECT_EQ(copy.GetType(), Type_ConstantAssign);
            EXPECT_EQ(copy.GetValue(), "PI");
            EXPECT_EQ(copy.GetStart(), 3);
            EXPECT_EQ(copy.GetEnd(), 7);
        }
        const DivideByZeroException fresh;
        EXPECT_EQ(fresh.GetValue(), "");
    }
}
