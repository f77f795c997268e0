// The trail of modal states behind the ring's records: records made under the
// same state share one entry, whatever bytes lie between the state's fields.
#include <gtest/gtest.h>
#include "ModalStateOver.h"
#include "interpreter/state/InterpSettings.h"
#include "motion/engine/ModalTrail.h"
#include <cstring>

namespace {

TEST(ModalTrail, EqualStatesShareATagAndAChangedOneTakesTheNext)
{
    ModalTrail trail;
    const ModalState first = ModalStateOver(0x00);
    ModalState again = ModalStateOver(0xFF);
    ASSERT_NE(std::memcmp(&first, &again, sizeof(ModalState)), 0) << "the padding must differ";

    const int64_t tag = trail.Note(first);
    EXPECT_EQ(trail.Note(again), tag);
    EXPECT_EQ(trail.Size(), 1u);

    again.plane = 2;
    EXPECT_EQ(trail.Note(again), tag + 1);
    ModalState found = ModalStateOver(0x00);
    ASSERT_TRUE(trail.Find(tag + 1, found));
    EXPECT_EQ(found.plane, 2);
    ASSERT_TRUE(trail.Find(tag, found));
    EXPECT_TRUE(found == first);
}

// Records made under one state but after a change of a table (a new journal
// mark) need a tag of their own, so that a stop between them can tell which
// changes the machine reached; they still share the copy of the state.
TEST(ModalTrail, ANewMarkTakesANewTagUnderTheSameState)
{
    ModalTrail trail;
    const ModalState state = ModalStateOver(0x00);
    const int64_t first = trail.Note(state, 5);
    EXPECT_EQ(trail.Note(state, 5), first);
    const int64_t second = trail.Note(state, 9);
    ASSERT_EQ(second, first + 1);
    uint64_t mark = 0;
    ASSERT_TRUE(trail.MarkOf(first, mark));
    EXPECT_EQ(mark, 5u);
    ASSERT_TRUE(trail.MarkOf(second, mark));
    EXPECT_EQ(mark, 9u);
    ModalState found = ModalStateOver(0xFF);
    ASSERT_TRUE(trail.Find(second, found));
    EXPECT_TRUE(found == state);

    // Forgetting the first tag keeps the state the second still needs.
    trail.Forget(second);
    EXPECT_FALSE(trail.MarkOf(first, mark));
    ASSERT_TRUE(trail.Find(second, found));
    EXPECT_TRUE(found == state);
}

// A spindle or coolant switched outside the ring is in force for every record
// already queued: each kept state takes the change, and the interpreter's
// state, changed the same way, goes on under the newest tag.
TEST(ModalTrail, AChangeMadeToEveryStateReachesEveryTag)
{
    ModalTrail trail;
    ModalState state = ModalStateOver(0x00);
    state.flood = 1;
    const int64_t first = trail.Note(state);
    state.plane = 2;
    const int64_t second = trail.Note(state);
    trail.ChangeAll([](ModalState& m) { m.flood = 0; });
    ModalState found = ModalStateOver(0xFF);
    for (int64_t tag : { first, second })
    {
        ASSERT_TRUE(trail.Find(tag, found));
        EXPECT_EQ(found.flood, 0) << tag;
    }
    EXPECT_EQ(found.plane, 2);
    state.flood = 0;
    EXPECT_EQ(trail.Note(state), second);
}

}
