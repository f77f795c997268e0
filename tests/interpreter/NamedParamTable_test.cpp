#include "InterpTestSupport.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/tables/NumberedParamList.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using InterpTest::MakeInterp;

TEST(NamedParamTable, NamesIgnoreCaseAndFoundEntriesMoveToTheFront)
{
    NamedParamTable t;
    t.Set("_x", 0, 0, 1);
    t.Set("other", 0, 0, 2);
    t.Set("_X", 0, 0, 3);
    EXPECT_EQ(t.Count(), 2);
    ASSERT_NE(t.Find("_X"), nullptr);
    EXPECT_STREQ(t.Find("_X")->name, "_x");
    EXPECT_EQ(t.GetValue("_x"), 3);
    EXPECT_STREQ(t.First()->name, "_x");
    EXPECT_TRUE(std::isnan(t.GetValue("absent")));
    EXPECT_EQ(t.Get("absent"), nullptr);
    EXPECT_TRUE(t.IsDirty());
    t.Clear();
    EXPECT_TRUE(t.IsDirty());
    EXPECT_EQ(t.Count(), 0);
}

// A table as large as the system parameters' keeps the list's order (newest
// first, a found entry to the front) and finds names in any ASCII letter case;
// copies and assignments keep both. The expected order is kept beside it.
TEST(NamedParamTable, ManyEntriesKeepTheirOrderAndAreFoundInAnyCase)
{
    NamedParamTable t;
    std::vector<std::string> expected;   // front first
    auto order = [](const NamedParamTable& table) {
        std::vector<std::string> names;
        NamedParam* position = table.First();
        while (const NamedParam* p = table.Next(position)) names.push_back(p->name);
        return names;
    };
    auto toFront = [&](const std::string& name) {
        expected.erase(std::find(expected.begin(), expected.end(), name));
        expected.insert(expected.begin(), name);
    };
    for (int i = 0; i < 400; ++i)
    {
        const std::string n = "_Param" + std::to_string(i);
        ASSERT_NE(t.Set(n.c_str(), 0, 0, i), nullptr);
        expected.insert(expected.begin(), n);
    }
    const std::string longest(NamedParam::nameSize - 1, 'q');
    t.Set(longest.c_str(), 0, 0, -1);
    expected.insert(expected.begin(), longest);

    struct Case { std::string asked; const char* stored; double value; };
    const Case cases[] = {
        { "_param0", "_Param0", 0 },              // the oldest, at the back
        { "_PARAM399", "_Param399", 399 },         // second from the front
        { "_pArAm200", "_Param200", 200 },
        { "_Param200", "_Param200", 200 },         // already at the front
        { "_param199", "_Param199", 199 },         // the entries behind those moved
        { "_Param398", "_Param398", 398 },
        { "_param1", "_Param1", 1 },
        { std::string(NamedParam::nameSize - 1, 'Q'), longest.c_str(), -1 },
        { "_param17", "_Param17", 17 },
    };
    for (const Case& c : cases)
    {
        const NamedParam* p = t.Find(c.asked.c_str());
        ASSERT_NE(p, nullptr) << c.asked;
        EXPECT_STREQ(p->name, c.stored);
        EXPECT_EQ(p->value, c.value) << c.asked;
        toFront(c.stored);
        ASSERT_EQ(order(t), expected) << c.asked;
    }
    // Other names, one with a byte that is no ASCII letter and one longer than a
    // name can be among them, are not found and leave the order alone.
    for (const std::string& absent : { std::string("_param4000"), std::string("_param"), std::string("_param 1"),
                                       std::string("\xC4_param1"), longest + "q", std::string() })
    {
        EXPECT_EQ(t.Find(absent.c_str()), nullptr) << absent;
        EXPECT_EQ(order(t), expected) << absent;
    }
    // An update through another case moves the entry forward and keeps its name.
    ASSERT_NE(t.Set("_PARAM5", 0, 0, 55), nullptr);
    toFront("_Param5");
    EXPECT_EQ(order(t), expected);
    EXPECT_EQ(t.Count(), 401);

    NamedParamTable copy(t);
    EXPECT_EQ(order(copy), expected);
    EXPECT_EQ(copy.Find("_param300")->value, 300);
    NamedParamTable assigned;
    assigned.Set("_param300", 0, 0, 7);
    assigned.Set("gone", 0, 0, 7);
    assigned = t;
    EXPECT_EQ(order(assigned), expected);
    EXPECT_EQ(assigned.Find("GONE"), nullptr);
    EXPECT_EQ(assigned.GetValue("_PARAM5"), 55);
    EXPECT_EQ(t.Find("_param300")->value, 300);   // the source table's own entries were untouched

    t.Clear();
    EXPECT_EQ(t.Find("_param5"), nullptr);
    t.Set("_PARAM5", 0, 0, 1);
    EXPECT_STREQ(t.Find("_param5")->name, "_PARAM5");
    EXPECT_EQ(t.Count(), 1);
}

TEST(NamedParamTable, PlainWritesToASystemParameterReachTheLookupOnce)
{
    auto interp = MakeInterp();
    NamedParamTable& g = interp->state.globals;
    const double& offsetX = interp->state.modal.workOffset.axis[0];
    g.Set("_workoff_x", 83, 1, 21);       // a declaration: nothing reaches the lookup
    EXPECT_EQ(offsetX, 0);
    int rc = -1;
    g.Set("_workoff_x", 0, 0, 20, &rc);   // a program's write
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(offsetX, 20);
    g.Set("_WORKOFF_X", 9, 2, 22);        // a second declaration keeps slot and kind
    EXPECT_EQ(g.Find("_workoff_x")->lookupSlot, 83);
    EXPECT_EQ(g.Find("_workoff_x")->unitKind, 1);
    EXPECT_EQ(g.Find("_workoff_x")->value, 22);
    EXPECT_EQ(offsetX, 20);
    EXPECT_EQ(g.GetValue("_workoff_x"), 20);  // system values are read from the lookup

    NamedParamTable copy;
    copy.SetOwner(interp.get());
    copy.Set("_workoff_x", 0, 0, 5);
    copy.CopyFrom(g);                     // a copy never writes through
    EXPECT_EQ(offsetX, 20);
}

TEST(NumberedParamList, ApplyToWritesOnlyNumbersInsideTheArray)
{
    NumberedParamList list;
    EXPECT_EQ(list.Set(0, 1), 1);
    EXPECT_EQ(list.Set(1, 2), 1);
    EXPECT_EQ(list.Set(30, 3), 1);
    EXPECT_EQ(list.Set(31, 4), 1);
    EXPECT_EQ(list.Set(1, 5), 0);
    double params[40] = {};
    list.ApplyTo(params, 31);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[1], 5);
    EXPECT_EQ(params[30], 3);
    EXPECT_EQ(params[31], 0);
    NumberedParamList copy(list);
    EXPECT_EQ(copy.Get(31), 4);
    EXPECT_TRUE(std::isnan(copy.Get(2)));
}

TEST(ExpressionHooks, ParamAndNamedReadTheInterpretersParameters)
{
    auto interp = MakeInterp();
    interp->state.params[0] = 10;
    interp->state.params[4] = 44;
    interp->state.params[5000] = 50;
    interp->state.levels[0].locals.Set("depth", 0, 0, 3);
    interp->state.levels[1].locals.Set("inner", 0, 0, 8);
    interp->state.globals.Set("_feed", 0, 0, 600);
    struct Case { const char* text; double value; };
    const Case cases[] = {
        { "param(3.6)", 44 }, { "param(-0.4)", 10 }, { "param(5000)", 50 }, { "named(depth) * 2", 6 },
        { "depth + _feed", 603 }, { "DEPTH", 3 }, { "PI", 3.141592653589793 },
    };
    for (const Case& c : cases)
    {
        double v = 0;
        ASSERT_TRUE(interp->EvaluateExpression(c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // Unknown names, the locals of other levels and parameters outside
    // #0..#5000 read as NaN rather than 0 or memory next door.
    for (const char* text : { "zz", "_missing", "inner", "param(5001)", "param(-1)" })
    {
        double v = 0;
        interp->state.currentLevel = 1;
        ASSERT_TRUE(interp->EvaluateExpression(text, v)) << text;
        EXPECT_TRUE(std::isnan(v)) << text;
    }
    double v = 0;
    EXPECT_FALSE(interp->EvaluateExpression("param(1, 2)", v));
    EXPECT_FALSE(interp->EvaluateExpression("1 +", v));
}

TEST(NamedParamTable, LineReferencesUseTheCurrentLevelForLocalNames)
{
    auto interp = MakeInterp();
    interp->state.levels[0].locals.Set("a", 0, 0, 1);
    interp->state.levels[2].locals.Set("a", 0, 0, 2);
    interp->state.globals.Set("_a", 0, 0, 3);
    ASSERT_EQ(interp->ReadLine("X#<a> Y#<_a>"), 0);
    EXPECT_EQ(interp->block.words[LineBlock::X].value, 1);
    interp->state.currentLevel = 2;
    ASSERT_EQ(interp->ReadLine("X#<a> Y#<_a>"), 0);
    EXPECT_EQ(interp->block.words[LineBlock::X].value, 2);
    EXPECT_EQ(interp->block.words[LineBlock::Y].value, 3);
    // While a definition's body is passed over no local name is found.
    interp->state.currentLevel = -1;
    EXPECT_EQ(interp->ReadLine("X#<a>"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Parameter does not exist 'a'");
}

// Copying two tables into each other from two threads at once must finish:
// each copy holds both tables' locks, taken in one order whatever the
// direction. A deadlock would hang the suite, so a watchdog ends the process.
TEST(NamedParamTable, TablesCopiedIntoEachOtherFromTwoThreadsNeverDeadlock)
{
    NamedParamTable a, b;
    for (int i = 0; i < 20; ++i)
    {
        const std::string n = "v" + std::to_string(i);
        a.Set(n.c_str(), 0, 0, i);
        b.Set(n.c_str(), 0, 0, -i);
    }
    std::atomic<bool> done { false };
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done)
        {
            std::fprintf(stderr, "NamedParamTable copies deadlocked\n");
            std::_Exit(1);
        }
    });
    std::thread t1([&] { for (int i = 0; i < 3000; ++i) a = b; });
    std::thread t2([&] { for (int i = 0; i < 3000; ++i) b = a; });
    t1.join();
    t2.join();
    done = true;
    watchdog.join();
    EXPECT_EQ(a.Count(), 20);
    EXPECT_EQ(b.Count(), 20);
}
