/*
 * Checks the table that keeps subroutine and block records by name, on its own and inside the
 * interpreter state. Lookup ignores case, and a new or found record stands at the front, so
 * several tests read the list order to see what a call did. Records also carry a level, by which
 * whole groups are freed; definitions use -1, below the block levels used here.
 */
#include "interpreter/state/InterpSettings.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/SubTable.h"
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{
// Walks with First and Next because Find would reorder the list being read. Next advances pos
// itself and returns null at the end.
std::vector<std::string> Names(const SubTable& t)
{
    std::vector<std::string> out;
    const void* pos = t.First();
    while (const SubRecord* r = t.Next(pos)) out.push_back(r->Name());
    return out;
}
}

TEST(SubTable, FindIgnoresCaseAndMovesTheRecordToTheFront)
{
    SubTable t;
    t.Add("alpha", 1, 1, -1);
    t.Add("beta", 2, 1, -1);
    t.Add("gamma", 3, 1, -1);
    EXPECT_EQ(Names(t), (std::vector<std::string>{ "gamma", "beta", "alpha" }));
    SubRecord* r = t.Find("ALPHA");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->line, 1);
    EXPECT_EQ(Names(t), (std::vector<std::string>{ "alpha", "gamma", "beta" }));
    // Only the whole name matches, neither a prefix of it nor a longer name that starts with it.
    EXPECT_EQ(t.Find("alph"), nullptr);
    EXPECT_EQ(t.Find("alphabet"), nullptr);
}

TEST(SubTable, AddReusesARecordAndResetsItsExecutorState)
{
    SubTable t;
    SubRecord* r = t.Add("loop", 4, 4, 1);
    r->counter = 3;
    r->done = true;
    r->continueFlag = true;
    r->repeatCount = 7;
    r->second = 20;
    r->SavedBlock().words[LineBlock::X] = WordSlot{ true, 5.0 };
    // The pointer taken before stays valid because the record is reused, not replaced. State left
    // by the earlier use, such as counter 3 or the saved X word, must be gone, or a new block
    // would start with it. The name keeps its first spelling.
    SubRecord* again = t.Add("LOOP", 9, 5, 2);
    EXPECT_EQ(again, r);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(r->line, 9);
    EXPECT_EQ(r->kind, 5);
    EXPECT_EQ(r->level, 2);
    EXPECT_EQ(r->counter, 0);
    EXPECT_FALSE(r->done);
    EXPECT_FALSE(r->continueFlag);
    EXPECT_EQ(r->repeatCount, 0);
    EXPECT_EQ(r->second, 0);
    EXPECT_FALSE(r->SavedBlock().words[LineBlock::X].present);
    EXPECT_STREQ(r->Name(), "loop");

    // An overlong name is cut to 511 characters, not refused.
    const std::string longName(600, 'n');
    SubRecord* cut = t.Add(longName.c_str(), 0, 1, -1);
    EXPECT_EQ(std::string(cut->Name()).size(), 511u);
}

TEST(SubTable, RemoveFromLevelFreesTheDeeperRecordsOnly)
{
    SubTable t;
    t.Add("def", 0, 1, -1);
    t.Add("#1", 1, 6, 1);
    t.Add("#2", 2, 4, 2);
    t.Add("#3", 3, 5, 3);
    // Levels 2 and 3 go, which gives the returned 2; level 1 and the definition at -1 stay.
    EXPECT_EQ(t.RemoveFromLevel(2), 2);
    EXPECT_EQ(Names(t), (std::vector<std::string>{ "#1", "def" }));
    SubRecord* def = t.Find("def");
    t.Remove(def);
    SubRecord stranger;
    t.Remove(&stranger);        // not in the table: nothing happens
    EXPECT_EQ(Names(t), (std::vector<std::string>{ "#1" }));
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Find("#1"), nullptr);
}

// A name reused at another level (a block record that becomes a definition
// and back) is freed by its new level only.
TEST(SubTable, ARecordReusedAtAnotherLevelGoesWithItsNewLevel)
{
    SubTable t;
    t.Add("a", 0, 4, 2);
    t.Add("b", 0, 1, -1);
    t.Add("A", 0, 1, -1);      // now a definition
    t.Add("B", 0, 4, 3);       // now a block
    t.Add("c", 0, 4, 1);
    // By now a is at -1, b at 3 and c at 1, so b and c go. Under their first levels, a (2) would
    // have gone and b (-1) stayed.
    EXPECT_EQ(t.RemoveFromLevel(1), 2);
    EXPECT_EQ(Names(t), (std::vector<std::string>{ "a" }));
    EXPECT_EQ(t.Find("b"), nullptr);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.RemoveFromLevel(-1), 1);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.First(), nullptr);
}

// A program may define tens of thousands of subroutines: each definition is
// a name and a line, and finding one does not walk the others.
TEST(SubTable, ADefinitionKeepsLittleMemory)
{
    SubTable t;
    // Heap bytes in use, as glibc counts them. The temporary name strings are freed before the
    // second reading, so the difference is what the table holds.
    const size_t before = mallinfo2().uordblks;
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) t.Add(("sub" + std::to_string(i)).c_str(), i, 1, -1);
    const double perRecord = double(mallinfo2().uordblks - before) / count;
    // A fixed 512-byte name buffer in each record would already break this limit.
    EXPECT_LT(perRecord, 400.0);
    for (int i = 0; i < count; ++i)
    {
        const SubRecord* r = t.Find(("SUB" + std::to_string(i)).c_str());
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->line, i);
    }
}

TEST(SubTable, EveryStateResetEmptiesIt)
{
    InterpState state;
    const InterpSettings settings;
    state.oword.subs.Add("a", 0, 1, -1);
    state.ResetLevels(settings);
    EXPECT_EQ(state.oword.subs.Count(), 1);     // the pre-scan's records outlive ResetLevels
    state.Reset(false, settings);
    EXPECT_EQ(state.oword.subs.Count(), 0);
    // Gives the reset with true a record to remove, since the one before left the table empty.
    state.oword.subs.Add("b", 0, 1, -1);
    state.Reset(true, settings);
    EXPECT_EQ(state.oword.subs.Count(), 0);
}
