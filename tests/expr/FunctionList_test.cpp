/*
 * Checks how functions get into a FunctionList and how their nodes behave once a parse has built
 * them. A factory is looked up by name and makes a node, the argument limits are checked against
 * the call, and the node fetches its arguments itself while it is evaluated. The param function
 * shows the whole path with a context pointer handed from factory to node. The remaining tests
 * cover refused names, the built-in set, reference arguments and arguments that are left
 * unevaluated.
 */
#include "ExprFixture.h"
#include <cmath>
#include <memory>
#include <string>

using namespace ExprEval;

namespace
{
    // A function with a context, made the way the interpreter adds its own
    // functions: param(n) reads entry round(n) of the owner's table.
    struct Table
    {
        double entries[5] = {10, 11, 12, 13, 14};
    };

    class ParamNode : public FunctionNode
    {
    public:
        ParamNode(Expression* e, Table* t) : FunctionNode(e), table(t) {}
        double DoEvaluate() override
        {
            // Rounds to the nearest index: 3.6 becomes 4 and reads 14, while -0.4 becomes -0,
            // which still passes the range check and reads 10.
            const double n = std::round(EvaluateArgument(0));
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too and never reaches the cast to int.
            if (!(n >= 0 && n <= 4))
                ThrowMathError();
            return table->entries[static_cast<int>(n)];
        }

    private:
        // Borrowed, not owned: the table must still exist whenever the node is evaluated.
        Table* table;
    };

    class ParamFactory : public FunctionFactory
    {
    public:
        explicit ParamFactory(Table* t) : table(t) {}
        std::string GetName() const override { return "param"; }
        std::unique_ptr<FunctionNode> CreateNode(Expression* e) override
        {
            auto node = std::make_unique<ParamNode>(e, table);
            // Limits the call to a single value, so param(1, 2) ends in
            // InvalidArgumentCountException before DoEvaluate could run.
            node->SetArgLimits(1, 1, 0, 0);
            return node;
        }

    private:
        Table* table;
    };

    TEST(FunctionList, ContextFactoryExtendsTheBuiltins)
    {
        ExprFixture f;
        Table table;
        // Handed over as a raw pointer and not deleted here, unlike the refused factory in the
        // next test, which its caller still owns.
        f.functions.Add(new ParamFactory(&table));
        EXPECT_EQ(f.Eval("param(3.6)"), 14);
        EXPECT_EQ(f.Eval("param(-0.4) + sqrt(4)"), 12);
        try
        {
            f.Eval("param(9)");
            FAIL();
        }
        catch (const MathException& x)
        {
            EXPECT_EQ(x.GetValue(), "param");
        }
        try
        {
            f.Eval("param(1, 2)");
            FAIL();
        }
        catch (const InvalidArgumentCountException& x)
        {
            EXPECT_EQ(x.GetValue(), "param");
        }
    }

    TEST(FunctionList, DuplicateNameIsRefusedAndTheFactoryStaysTheCallers)
    {
        FunctionList list;
        list.AddBuiltins();
        EXPECT_EQ(list.Count(), 43u);

        class NamedSin : public FunctionFactory
        {
        public:
            std::string GetName() const override { return "sin"; }
            std::unique_ptr<FunctionNode> CreateNode(Expression*) override { return nullptr; }
        };
        // The unique_ptr frees the factory at the end of the test, so a list that kept or deleted
        // a refused one would cause a double delete.
        auto duplicate = std::make_unique<NamedSin>();
        try
        {
            list.Add(duplicate.get());
            FAIL();
        }
        catch (const AlreadyExistsException& x)
        {
            EXPECT_EQ(x.GetValue(), "sin");
        }
        EXPECT_EQ(list.Count(), 43u);
        EXPECT_THROW(list.Add(nullptr), NullPointerException);
    }

    TEST(FunctionList, EveryBuiltinNameCreatesItsNode)
    {
        const char* const names[] = {
            "abs", "mod", "ipart", "fpart", "min", "max", "sqrt", "sqr", "sin", "cos", "tan",
            "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "log", "ln", "exp", "logn",
            "ceil", "floor", "rand", "random", "randomize", "deg", "rad", "rect2pol", "pol2rect",
            "if", "select", "equal", "above", "below", "clip", "clamp", "rescale", "poly",
            "and", "or", "not"};
        FunctionList list;
        list.AddBuiltins();
        Expression e;
        for (const char* name : names)
        {
            const auto node = list.Create(name, &e);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(node->GetName(), name);
        }
        // An unknown name yields null instead of an exception, and the lookup is case-sensitive.
        EXPECT_EQ(list.Create("Sin", &e), nullptr);
        EXPECT_THROW(list.Create("sin", nullptr), NullPointerException);
    }

    TEST(FunctionList, ReferencesMixWithValuesAndAreCreatedWhenMissing)
    {
        ExprFixture f;
        // s has no value beforehand; naming it by reference is enough to create it, and the call
        // stores the new seed there.
        EXPECT_EQ(f.Eval("random(10, &s, 20)"), 10.011597033600879);
        EXPECT_EQ(f.Var("s"), 2531011);
        EXPECT_EQ(f.Eval("max(3, 9, 4, 1)"), 9);
    }

    TEST(FunctionList, ArgumentsAreEvaluatedOnlyWhenTheFunctionAsks)
    {
        ExprFixture f;
        // 1/0 throws when evaluated, so a plain result proves that the argument was skipped.
        EXPECT_EQ(f.Eval("if(0, 1/0, 5)"), 5);
        EXPECT_EQ(f.Eval("and(0, 1/0)"), 0);
        EXPECT_EQ(f.Eval("or(1, 1/0)"), 1);
        // The selector 1 picks the last choice, and neither of the two failing ones before it is
        // touched.
        EXPECT_EQ(f.Eval("select(1, 1/0, 1/0, 7)"), 7);
    }
}
