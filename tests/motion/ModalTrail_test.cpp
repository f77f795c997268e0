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

}
