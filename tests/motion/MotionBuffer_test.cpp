/*
 * Drives the ring that carries motion records from a producer (Write) to a consumer (Read, then
 * Free), without a machine. A stored record can pass through three stages: held back until the
 * motion after it is known, readable, and read but still occupying its slot until Free releases
 * it. Two small builders make the records, and each test checks counts and indexes between calls,
 * so the order of calls inside a test matters. The last test looks up which program line of a
 * merged move a position belongs to.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "motion/engine/MotionBuffer.h"

namespace {

// dx and dy must not both be zero: the direction is divided by its length, and 0/0 would put NaN
// into both direction vectors. With `stop` set the record is a stop point and becomes readable
// without a following move.
MotionCmd::Data Move(double dx, double dy, bool stop = false, int line = 0)
{
    MotionCmd::Data r;
    r.type = MotionCmd::MoveLine;
    r.line = line;
    const double n = std::hypot(dx, dy);
    r.move.dirStart[0] = r.move.dirEnd[0] = dx / n;
    r.move.dirStart[1] = r.move.dirEnd[1] = dy / n;
    r.move.stopAtEnd = stop ? 1 : 0;
    return r;
}

// The payload keeps the zeros of a new record, so a Pause built here is not optional and is a stop
// point whatever the settings say.
MotionCmd::Data Plain(MotionCmd::Type type, int line = 0)
{
    MotionCmd::Data r;
    r.type = type;
    r.line = line;
    return r;
}

TEST(MotionBuffer, AMoveBecomesReadableOnlyWhenTheNextMoveOrAStopArrives)
{
    MotionBuffer b;
    b.Init(32);
    auto m1 = Move(1, 0), out = Plain(MotionCmd::Output), m2 = Move(0, 1);
    b.Write(&m1);
    EXPECT_EQ(b.GetUnread(), 0);
    b.Write(&out);
    EXPECT_EQ(b.GetUnread(), 0) << "an output waits with the move before it";
    // m2 settles how m1 ends, so m1 and the output queued behind it are let go together, while m2
    // starts waiting for its own successor.
    b.Write(&m2);
    ASSERT_EQ(b.GetUnread(), 2);
    MotionCmd::Data* first = b.Read();
    EXPECT_NEAR(first->move.angleToNext[0], M_PI / 2, 1e-12) << "measured against the next move, not the output";
    EXPECT_EQ(first->move.angleToNext[1], 0.0) << "a group without motion gives 0";
    EXPECT_EQ(b.Read()->type, MotionCmd::Output);
    EXPECT_EQ(b.Read(), nullptr);

    // The two unread records are now m2 and the End itself: a stop point settles the move before
    // it and needs no successor.
    auto end = Plain(MotionCmd::End);
    b.Write(&end);
    EXPECT_EQ(b.GetUnread(), 2);
    EXPECT_EQ(b.GetWaiting(), 0);
}

TEST(MotionBuffer, InitClampsTheSize)
{
    MotionBuffer b;
    // Sizes are held between 32 and 1 << 20 (1048576); 100 lies inside and is not rounded to a
    // power of two.
    for (auto [asked, got] : { std::pair{ 10, 32 }, { 5000000, 1 << 20 }, { 100, 100 } })
    {
        b.Init(asked);
        EXPECT_EQ(b.GetSize(), got) << asked;
    }
}

// The ring never stores onto an occupied slot: records that do not fit wait,
// and take their slots as soon as read records are released.
TEST(MotionBuffer, AFullRingMakesTheProducerWaitInsteadOfOverwriting)
{
    MotionBuffer b;
    b.Init(32);
    for (int i = 0; i < 40; ++i)
    {
        auto r = Plain(MotionCmd::Pause, i);   // a non-optional pause is a stop point
        b.Write(&r);
    }
    // One of the 32 slots stays empty, so 31 records are stored and 40 - 31 = 9 wait outside the
    // ring.
    EXPECT_EQ(b.GetFull(), 31);
    EXPECT_EQ(b.GetFree(), 0);
    EXPECT_EQ(b.GetPending(), 9);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b.Read()->line, i);
    b.Free(b.GetReadIdx());
    EXPECT_EQ(b.GetPending(), 0);
    std::vector<int> lines;
    while (MotionCmd::Data* r = b.Read()) lines.push_back(r->line);
    ASSERT_EQ(lines.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(lines[(size_t) i], 10 + i) << "order kept across the wait";
}

TEST(MotionBuffer, FreeReleasesOnlyReadRecordsAndFreeUnreadKeepsTheCurrentOne)
{
    MotionBuffer b;
    b.Init(32);
    for (int i = 0; i < 4; ++i)
    {
        auto r = Plain(MotionCmd::Pause, i);
        b.Write(&r);
    }
    MotionCmd::Data* current = b.Read();
    // Asks for slots 0 to 2, but the release stops at the read index, which is 1 after a single
    // Read.
    b.Free(3);
    EXPECT_EQ(b.GetFull(), 3) << "slot 0 released; the unread ones stay";
    EXPECT_EQ(b.Peek(0), nullptr);
    // An empty range must free nothing, not be taken for a full lap round the ring.
    b.Free(b.GetFreeIdx());
    EXPECT_EQ(b.GetFull(), 3);

    current = b.Read();
    // Slots 2 and 3 are dropped and the write index falls back to 2, right behind the record still
    // in use.
    b.FreeUnread();
    EXPECT_EQ(b.GetUnread(), 0);
    EXPECT_EQ(b.GetFull(), 1);
    EXPECT_EQ(b.Peek(1), current);
    EXPECT_EQ(b.GetWriteIdx(), 2);
}

TEST(MotionBuffer, TheLineOfASlotIsReadWithoutReleasingAnything)
{
    MotionBuffer b;
    b.Init(32);
    auto r = Plain(MotionCmd::Pause, 17);
    b.Write(&r);
    EXPECT_EQ(b.GetLineOfIndex(0), 17);
    EXPECT_EQ(b.GetLineOfIndex(-1), -1);
    EXPECT_EQ(b.GetLineOfIndex(32), -1);
    b.Read();
    EXPECT_EQ(b.GetLineOfIndex(0), 17);
    EXPECT_EQ(b.GetFull(), 1) << "asking never frees";
    // An index outside the ring is ignored, so the processed index stays at 0.
    b.SetProcessedIdx(-1);
    EXPECT_EQ(b.GetProcessedIdx(), 0);
}

TEST(MotionBuffer, AStoredRecordOwnsCopiesOfItsExtraRecords)
{
    MotionBuffer b;
    b.Init(32);
    auto r = Plain(MotionCmd::Pause, 1);
    r.DataExAdd()->line = 5;
    b.Write(&r);
    MotionCmd::Data* stored = b.Read();
    ASSERT_EQ(stored->DataExCount(), 1);
    EXPECT_NE(stored->DataEx(0), r.DataEx(0));
    b.FreeUnread();
    b.Free(b.GetWriteIdx());   // deletes the stored copy; `r` keeps its own list
    EXPECT_EQ(r.DataEx(0)->line, 5);
}

} // namespace

namespace {

// A merged line from X 10 to X 40 made of three program lines (ending at
// 20, 30, 40): the line and tag a slot gives follow where the machine
// stands; at a line's end the next line has not begun; a slot without parts,
// or a position not known, gives the first part (no more done than sure).
TEST(MotionBuffer, AMergedLineGivesThePartTheMachineIsOn)
{
    MotionBuffer b;
    b.Init(32);
    auto parts = std::make_shared<MotionBuffer::Parts>();
    parts->start[0] = 10.0;
    parts->unit[0] = 1.0;
    parts->parts = { { 10.0, 4, 101 }, { 20.0, 6, 102 }, { 30.0, 7, 103 } };
    auto merged = Move(1, 0, true, 7);
    auto single = Move(0, 1, true, 9);
    b.Write(&merged, 101, parts);
    b.Write(&single, 104);
    struct Case { int slot; double x; int line; int64_t tag; };
    const double nan = std::nan("");
    const Case cases[] = {
        { 0, 10.0, 4, 101 }, { 0, 15.0, 4, 101 }, { 0, 20.0, 4, 101 }, { 0, 20.001, 6, 102 },
        { 0, 29.9, 6, 102 }, { 0, 35.0, 7, 103 }, { 0, 40.0, 7, 103 }, { 0, 41.0, 7, 103 },
        { 0, 9.0, 4, 101 }, { 0, nan, 4, 101 }, { 1, 35.0, 9, 104 }, { 5, 35.0, -1, 0 },
    };
    for (const Case& c : cases)
    {
        const double position[9] = { c.x, 0.0, 0.0 };
        const MotionBuffer::Located at = b.LocateInSlot(c.slot, position);
        EXPECT_EQ(at.line, c.line) << c.slot << " at " << c.x;
        EXPECT_EQ(at.tag, c.tag) << c.slot << " at " << c.x;
    }
    EXPECT_EQ(b.LocateInSlot(0, nullptr).line, 4);
    EXPECT_EQ(b.GetLineOfIndex(0), 7) << "the record's own line";
    EXPECT_EQ(b.GetTagOfIndex(0), 101);
}

} // namespace
