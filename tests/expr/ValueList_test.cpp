/*
 * Checks the store of variables and constants behind the expressions: how entries are added,
 * reset, listed and supplied by a lookup callback. An entry keeps its double either in the list or
 * at an address given by the caller, and a parsed tree works on that double directly, so changes
 * show without a new parse. The callback, by contrast, is consulted during Parse. The tests also
 * fix what a refused call leaves behind, which is an unchanged list.
 */
#include "ExprFixture.h"
#include <cmath>
#include <map>
#include <string>

using namespace ExprEval;

namespace
{
    // Runs the action and condenses its exception to "type:value", so one comparison checks both;
    // "13:PI" is an assignment to the constant PI. Exceptions outside the Exception family pass
    // through.
    template <class E>
    std::string ValueOf(E&& action)
    {
        try
        {
            action();
        }
        catch (const Exception& x)
        {
            return std::to_string(x.GetType()) + ":" + x.GetValue();
        }
        return "no exception";
    }

    TEST(ValueList, StandardConstantsAreExactAndReadOnly)
    {
        ExprFixture f;
        EXPECT_EQ(f.Eval("PI"), 3.141592653589793);
        EXPECT_EQ(f.Eval("E"), 2.718281828459045);
        EXPECT_TRUE(f.values.IsConstant("PI"));
        EXPECT_FALSE(f.values.IsConstant("nothing"));
        EXPECT_EQ(ValueOf([&] { f.Eval("PI = 3"); }), "13:PI");
        EXPECT_EQ(f.Eval("PI"), 3.141592653589793);
        EXPECT_EQ(ValueOf([&] { f.values.AddStandardConstants(); }), "3:E");
        EXPECT_EQ(f.values.Count(), 2u);
    }

    TEST(ValueList, DuplicateNamesAreRefusedAndTheListIsUnchanged)
    {
        ValueList list;
        list.Add("x", 1);
        EXPECT_EQ(ValueOf([&] { list.Add("x", 2); }), "3:x");
        double outside = 0;
        // AddAddress writes its start value to the outside double, so the name has to be checked
        // first: outside must still be 0 afterwards, not 5.
        EXPECT_EQ(ValueOf([&] { list.AddAddress("x", &outside, 5); }), "3:x");
        EXPECT_EQ(ValueOf([&] { list.AddAddress("y", nullptr, 5); }), "4:ValueList::AddAddress");
        EXPECT_EQ(list.Count(), 1u);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(*list.GetAddress("x"), 1);

        ValueList onlyPi;
        onlyPi.Add("PI", 3);
        // E would still be free here, but the count of 1 shows that it is not added once PI is
        // refused: both constants go in or neither does.
        EXPECT_EQ(ValueOf([&] { onlyPi.AddStandardConstants(); }), "3:PI");
        EXPECT_EQ(onlyPi.Count(), 1u);
    }

    TEST(ValueList, OutsideDoubleIsReadAndWrittenOnEveryEvaluation)
    {
        ExprFixture f;
        double feed = -1;
        f.values.AddAddress("feed", &feed, 100);
        EXPECT_EQ(feed, 100);   // the value is written at once

        f.expression.Parse("feed * 2");
        EXPECT_EQ(f.expression.Evaluate(), 200);
        // Changed behind the list's back; the tree parsed above reads the address again and gives
        // 14.
        feed = 7;
        EXPECT_EQ(f.expression.Evaluate(), 14);

        f.Eval("feed = 7.5");
        EXPECT_EQ(feed, 7.5);
        // Reset also writes through the address, putting back the 100 given to AddAddress in place
        // of the assigned 7.5.
        f.values.Reset();
        EXPECT_EQ(feed, 100);
    }

    TEST(ValueList, ResetRestoresEveryCreationValue)
    {
        ExprFixture f;
        f.values.Add("x", 1);
        f.Eval("x = 9; y = 4");
        EXPECT_EQ(f.Var("x"), 9);
        f.values.Reset();
        EXPECT_EQ(f.Var("x"), 1);
        EXPECT_EQ(f.Var("y"), 0);   // created by the parse with 0
        EXPECT_EQ(f.Var("PI"), 3.141592653589793);
    }

    TEST(ValueList, EntriesMadeBeforeAFailedParseStay)
    {
        ExprFixture f;
        const std::size_t before = f.values.Count();
        // The parse creates n when it meets the assignment and fails only later, at the dangling
        // plus. Nothing is evaluated, so n exists but holds 0, not 1.
        EXPECT_THROW(f.Eval("n = 1; 1 +"), SyntaxException);
        EXPECT_EQ(f.values.Count(), before + 1);
        EXPECT_EQ(f.Var("n"), 0);
    }

    TEST(ValueList, ItemCopiesNameAndCurrentValue)
    {
        ValueList list;
        double outside = 0;
        list.Add("a", 1.5);
        list.AddAddress("b", &outside, 2.5);
        // Changed after the entry was made, so Item has to fetch 3.5 through the address instead
        // of returning the creation value 2.5.
        outside = 3.5;
        std::string name;
        double value = 0;
        ASSERT_TRUE(list.Item(1, &name, &value));
        EXPECT_EQ(name, "b");
        EXPECT_EQ(value, 3.5);
        name = "kept";
        // Index 2 is one past the end. The call returns false and leaves the caller's variables as
        // they were.
        EXPECT_FALSE(list.Item(2, &name, &value));
        EXPECT_EQ(name, "kept");
        list.Clear();
        EXPECT_EQ(list.Count(), 0u);
    }

    // Stands for an owner that resolves names the list does not hold, such as the
    // interpreter with its parameters.
    struct Owner
    {
        std::map<std::string, double> known;
        int asked = 0;

        // Static, so that it fits a plain callback; the owner comes back through context.
        // Returning false means the name is unknown, and value is then left unset.
        static bool Lookup(void* context, const std::string& name, double* value)
        {
            auto* self = static_cast<Owner*>(context);
            ++self->asked;
            const auto it = self->known.find(name);
            if (it == self->known.end())
                return false;
            *value = it->second;
            return true;
        }
    };

    TEST(ValueList, LookupSuppliesAndRefreshesOnEveryParse)
    {
        ExprFixture f;
        Owner owner;
        owner.known["depth"] = 2;
        f.values.SetLookupCallback(&owner, &Owner::Lookup);
        EXPECT_EQ(f.values.GetLookupContext(), &owner);

        EXPECT_EQ(f.Eval("depth * 3"), 6);
        EXPECT_TRUE(f.values.IsLookupEntry("depth"));
        owner.known["depth"] = 5;
        EXPECT_EQ(f.Eval("depth * 3"), 15);
        // Two parses, each naming depth once, make two questions; the evaluations add none.
        EXPECT_EQ(owner.asked, 2);

        // Once the owner forgets it, the entry it supplied is refused.
        owner.known.erase("depth");
        EXPECT_EQ(ValueOf([&] { f.Eval("depth"); }), "2:depth");
    }

    TEST(ValueList, NameTheLookupDeclinesIsRefusedAndNotAdded)
    {
        ExprFixture f;
        Owner owner;
        f.values.SetLookupCallback(&owner, &Owner::Lookup);
        const std::size_t before = f.values.Count();
        EXPECT_EQ(ValueOf([&] { f.Eval("1 + unknown"); }), "2:unknown");
        EXPECT_EQ(f.values.Count(), before);
    }

    TEST(ValueList, AssignmentsAndReferencesDoNotAskTheLookup)
    {
        ExprFixture f;
        Owner owner;
        f.values.SetLookupCallback(&owner, &Owner::Lookup);
        // The assignment gives t its value before the last statement reads it, and s is only
        // passed by reference, so no name here needs the owner.
        EXPECT_EQ(f.Eval("t = 4; rand(&s); t"), 4);
        EXPECT_EQ(owner.asked, 0);
        EXPECT_FALSE(f.values.IsLookupEntry("t"));
    }

    // The interpreter's lookup answers every name, NaN when it has no value; such a
    // text evaluates without error.
    TEST(ValueList, LookupAnsweringNaNKeepsUndeclaredNamesReadable)
    {
        ExprFixture f;
        // No owner is needed, as the lambda ignores its context. NaN carries through the addition,
        // and isnan is required because NaN does not compare equal even to itself.
        f.values.SetLookupCallback(nullptr, [](void*, const std::string&, double* value) {
            *value = std::nan("");
            return true;
        });
        EXPECT_TRUE(std::isnan(f.Eval("zz + 1")));
    }
}
