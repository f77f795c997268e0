/*
 * Pins down the behaviour of a single motion record: its empty state, type names, stop points,
 * typed getters and the list of extra records it owns. The record's type decides how its payload
 * is read, so many tests set a type, fill the payload and compare the answers with a table. The
 * later tests follow ownership of the extras through append, removal, clear, copy and move, where
 * a mistake would show as a shared, lost or twice freed node. The optional-pause setting is shared
 * by the whole process, so the test that changes it puts the old value back.
 */
#include "record/MotionCmd.h"
#include "record/RecordSettings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <climits>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using Rec = MotionCmd::Data;

namespace
{
    // Compares raw bytes, so a double passes as +0.0 but not as -0.0, whose sign bit is set.
    bool AllZero(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }

    /// A record whose payload bytes are all `fill`, so a getter that reads the
    /// payload of the wrong type shows up as a non-zero answer.
    Rec FilledRecord(MotionCmd::Type type, uint8_t fill)
    {
        Rec r;
        r.type = type;
        std::memset(r.payloadBytes, fill, sizeof(r.payloadBytes));
        return r;
    }

    /// Sets the optional-pause setting for one test and restores it after.
    struct OptionalPauseSetting
    {
        // Read before the constructor body runs, because members are initialised first. The
        // destructor hands it back however the scope is left; with nested objects the inner one
        // must go first, as scopes ensure, or the wrong value would remain.
        RecordSettings saved = RecordSettings::Current();
        explicit OptionalPauseSetting(int value)
        {
            // Starts from the settings in force, so the one field changed below is the only
            // difference handed in.
            RecordSettings taken = saved;
            taken.pauseOptionalEnabled = value;
            RecordSettings::HandIn(taken);
        }
        ~OptionalPauseSetting() { RecordSettings::HandIn(saved); }
    };

    /// Appends extra records whose `line` values are the given numbers.
    void AddExtras(Rec& r, std::initializer_list<int> lines)
    {
        for (int l : lines)
            r.DataExAdd()->line = l;
    }

    // Goes through DataExCount and DataEx instead of following the nodes, so each comparison also
    // checks that count and index agree. A count larger than the list would make DataEx return
    // null and crash here.
    std::vector<int> ExtraLines(const Rec& r)
    {
        std::vector<int> lines;
        for (int i = 0; i < r.DataExCount(); ++i)
            lines.push_back(r.DataEx(i)->line);
        return lines;
    }
}

// ---- construction and Initialize -------------------------------------------

TEST(MotionCmdData, NewRecordIsEmptyWithUnsetLineAndSlot)
{
    Rec r;
    EXPECT_EQ(r.type, MotionCmd::Unknown);
    EXPECT_EQ(r.line, -1);
    EXPECT_EQ(r.slot, -1);
    EXPECT_EQ(r.expectSignal, 0);
    EXPECT_TRUE(AllZero(r.payloadBytes, sizeof(r.payloadBytes)));
    EXPECT_TRUE(AllZero(r.spare, sizeof(r.spare)));
    EXPECT_EQ(r.head, nullptr);
    EXPECT_EQ(r.DataExCount(), 0);
}

// After DataExClear and Initialize a used record must look like a new one. The 0x5a fill makes
// sure the payload really has to be zeroed, and line and slot must return to -1, not 0.
TEST(MotionCmdData, InitializeResetsAReusedRecord)
{
    Rec r = FilledRecord(MotionCmd::MoveArc, 0x5a);
    r.line = 12;
    r.slot = 3;
    r.expectSignal = 1;
    AddExtras(r, { 1, 2 });

    r.DataExClear();   // the documented order: clear the list, then Initialize
    r.Initialize();

    EXPECT_EQ(r.type, MotionCmd::Unknown);
    EXPECT_EQ(r.line, -1);
    EXPECT_EQ(r.slot, -1);
    EXPECT_EQ(r.expectSignal, 0);
    EXPECT_TRUE(AllZero(r.payloadBytes, sizeof(r.payloadBytes)));
    EXPECT_EQ(r.head, nullptr);
    EXPECT_EQ(r.DataExCount(), 0);
}

// ---- type names ------------------------------------------------------------

TEST(MotionCmdData, Typ2StrNamesEveryTypeAndUnknownOutside)
{
    // The position in this array is the numeric value of the type, 0 to 27. A type inserted in the
    // middle of the enum shifts the names after it and fails here.
    const char* names[] = {
        "Unknown", "Begin", "End", "MoveTraverse", "MoveLine", "MoveArc", "Jog", "Probe",
        "Delay", "SetPosition", "Pause", "Spindle", "SpindleCmd", "CoolantMist",
        "CoolantFlood", "Output", "OutputPWM", "ExtOut", "TXOut", "I2C", "Input", "ExtIn",
        "Aux", "THC", "WaitInput", "MotionMode", "Synchronize", "Comment"
    };
    for (int t = 0; t <= 27; ++t)
        EXPECT_EQ(MotionCmd::Typ2Str(static_cast<MotionCmd::Type>(t)), juce::String(names[t])) << t;

    // The first value past the table, larger ones and negative ones must be caught at both ends
    // before any lookup by index.
    for (int t : { 28, 29, -1, 1000, INT_MAX, INT_MIN })
        EXPECT_EQ(MotionCmd::Typ2Str(static_cast<MotionCmd::Type>(t)), juce::String("Unknown")) << t;
}

// ---- stop points -------------------------------------------------------------

TEST(MotionCmdData, IsSpeedZeroFollowsTheTypeTable)
{
    struct Case
    {
        // A plain number, so that the table can also hold values with no type of their own, such
        // as 28 and -1.
        int type;
        std::function<void(Rec&)> fill;   // payload set-up, may be empty
        bool expected;
        const char* what;
    };
    // An empty std::function throws when called, which is why the loop tests `fill` before using
    // it.
    const auto none = std::function<void(Rec&)>();
    // Where a type appears more than once, the rows differ in the payload field that decides the
    // answer. For a pause, 0x100 has a zero low byte and therefore counts as a plain program
    // pause, which stops without regard to the setting.
    const Case cases[] = {
        { 0,  none, false, "line marker" },
        { 1,  none, true,  "Begin" },
        { 2,  none, true,  "End" },
        { 3,  none, false, "rapid without stop flag" },
        { 3,  [](Rec& r) { r.move.stopAtEnd = 1; }, true, "rapid with stop flag" },
        { 4,  none, false, "line without stop flag" },
        { 4,  [](Rec& r) { r.move.stopAtEnd = 1; }, true, "probe feed line" },
        { 5,  none, false, "arc without stop flag" },
        { 5,  [](Rec& r) { r.move.stopAtEnd = 1; }, true, "arc with stop flag" },
        { 6,  none, true,  "Jog" },
        { 7,  none, true,  "Probe" },
        { 8,  none, true,  "Delay" },
        { 9,  none, true,  "SetPosition" },
        { 10, none, true,  "program pause" },
        { 10, [](Rec& r) { r.pause.optional = 0x100; }, true, "only the low byte marks an optional pause" },
        { 11, none, false, "Spindle" },
        { 12, none, false, "SpindleCmd" },
        { 13, none, false, "CoolantMist" },
        { 14, none, false, "CoolantFlood" },
        { 15, none, false, "Output" },
        { 16, none, false, "OutputPWM" },
        { 17, none, false, "ExtOut without read-back" },
        { 17, [](Rec& r) { r.transfer.readMode = 1; }, true, "ExtOut reading back" },
        { 18, [](Rec& r) { r.transfer.readMode = 1; }, false, "TXOut never waits" },
        { 19, none, false, "I2C without read-back" },
        { 19, [](Rec& r) { r.transfer.readMode = 3; }, true, "I2C reading back" },
        { 20, none, true,  "Input" },
        { 21, none, true,  "ExtIn" },
        { 22, none, true,  "Aux" },
        { 23, none, true,  "THC" },
        { 24, none, true,  "WaitInput" },
        { 25, none, true,  "MotionMode" },
        { 26, none, true,  "Synchronize" },
        { 27, [](Rec& r) { r.comment.subtype = 1; }, false, "message comment" },
        { 27, [](Rec& r) { r.comment.subtype = 2; }, true,  "message box comment" },
        { 27, [](Rec& r) { r.comment.subtype = 10; }, false, "exec comment" },
        { 28, none, false, "beyond the table" },
        { -1, none, false, "negative type" },
    };
    // A new record for each row keeps the payload zero except for what `fill` sets, so no row
    // depends on the one before it.
    for (const Case& c : cases)
    {
        Rec r;
        r.type = static_cast<MotionCmd::Type>(c.type);
        if (c.fill)
            c.fill(r);
        EXPECT_EQ(r.IsSpeedZero(), c.expected) << c.type << " " << c.what;
    }
}

// The setting is consulted when IsSpeedZero is called and is not stored in the record: the same
// two records are asked under both values, and only the optional pause changes its answer.
TEST(MotionCmdData, OptionalPauseStopsOnlyWhileTheSettingIsOn)
{
    Rec optionalPause;
    optionalPause.type = MotionCmd::Pause;
    optionalPause.pause.optional = 1;
    Rec plainPause;
    plainPause.type = MotionCmd::Pause;

    {
        OptionalPauseSetting on(1);
        EXPECT_TRUE(optionalPause.IsSpeedZero());
        EXPECT_TRUE(plainPause.IsSpeedZero());
    }
    {
        // The first scope has already restored the saved settings, so this one starts from the
        // same state as the first.
        OptionalPauseSetting off(0);
        EXPECT_FALSE(optionalPause.IsSpeedZero());
        EXPECT_TRUE(plainPause.IsSpeedZero());
    }
}

// ---- getters ---------------------------------------------------------------

TEST(MotionCmdData, GettersOfMovesReachTheirFields)
{
    for (auto t : { MotionCmd::MoveTraverse, MotionCmd::MoveLine, MotionCmd::MoveArc })
    {
        // The three move types share one payload layout. Scalars are compared by value; the array
        // getters are compared by address, so a getter that returned a copy or another array with
        // equal numbers would fail.
        Rec r;
        r.type = t;
        r.move.speed = 25.0;
        r.move.plane = -2;
        r.move.radius = 3.0;
        r.move.angle = -1.5;
        r.move.angleStart = 0.25;
        r.move.angleEnd = -1.25;

        EXPECT_EQ(r.GetSpeed(), 25.0);
        EXPECT_EQ(r.GetPlane(), -2);
        EXPECT_EQ(r.GetRadius(), 3.0);
        EXPECT_EQ(r.GetAngle(), -1.5);
        EXPECT_EQ(r.GetAngleStart(), 0.25);
        EXPECT_EQ(r.GetAngleEnd(), -1.25);
        EXPECT_EQ(r.GetPosition(), r.move.position);
        EXPECT_EQ(r.GetVelocityEnd(), r.move.velocityEnd);
        EXPECT_EQ(r.GetVelocityMax(), r.move.velocityMax);
        EXPECT_EQ(r.GetAccelerationMax(), r.move.accelerationMax);
        EXPECT_EQ(r.GetAngleToNext(), r.move.angleToNext);
        EXPECT_EQ(r.GetDirStart(), r.move.dirStart);
        EXPECT_EQ(r.GetDirEnd(), r.move.dirEnd);
        EXPECT_EQ(r.GetRatio(), r.move.ratio);
        EXPECT_EQ(r.GetCenter(), r.move.center);
    }
}

TEST(MotionCmdData, GettersOfOtherTypesGiveNeutralAnswers)
{
    // The payload is full of non-zero bytes: a getter that reads it for the
    // wrong type answers non-zero.
    for (int t : { 0, 2, 6, 7, 8, 9, 10, 11, 16, 17, 25, 27, 28, -5 })
    {
        // Begin (1) is not among these types because GetPosition has a real answer for it, checked
        // in the next test. As doubles or integers, bytes of 0x41 give large non-zero values, so a
        // wrong read can't pass for a neutral 0.
        Rec r = FilledRecord(static_cast<MotionCmd::Type>(t), 0x41);
        EXPECT_EQ(r.GetSpeed(), 0.0) << t;
        EXPECT_EQ(r.GetLengthMax(), 0.0) << t;
        EXPECT_EQ(r.GetLengthMin(), 0.0) << t;
        EXPECT_EQ(r.GetPlane(), 0) << t;
        EXPECT_EQ(r.GetRadius(), 0.0) << t;
        EXPECT_EQ(r.GetAngle(), 0.0) << t;
        EXPECT_EQ(r.GetAngleStart(), 0.0) << t;
        EXPECT_EQ(r.GetAngleEnd(), 0.0) << t;
        // For other types these getters return the record's own `spare` array instead of null, so
        // a caller may index the result without a check. They share that one array.
        for (double* v : { r.GetPosition(), r.GetVelocityEnd(), r.GetVelocityMax(),
                           r.GetAccelerationMax(), r.GetAngleToNext(), r.GetDirStart(),
                           r.GetDirEnd(), r.GetRatio(), r.GetCenter() })
            EXPECT_EQ(v, r.spare) << t;
        // Checked after the getters have run: none of them may have written into the shared array,
        // or the next caller would read something other than zeros.
        EXPECT_TRUE(AllZero(r.spare, sizeof(r.spare))) << t;
    }
}

// Begin keeps its position in a payload member other than the one of the moves, so the getter must
// choose by type.
TEST(MotionCmdData, GetPositionOfBeginIsItsStartPosition)
{
    Rec begin;
    begin.type = MotionCmd::Begin;
    begin.begin.position[2] = 7.5;
    EXPECT_EQ(begin.GetPosition(), begin.begin.position);
    EXPECT_EQ(begin.GetPosition()[2], 7.5);

    // SetPosition does carry positions, yet GetPosition does not offer them: the 4.0 stays out of
    // sight and the answer is the zeroed `spare`.
    Rec setPos;
    setPos.type = MotionCmd::SetPosition;
    setPos.setPosition.positions[0] = 4.0;
    EXPECT_EQ(setPos.GetPosition(), setPos.spare);
    EXPECT_EQ(setPos.GetPosition()[0], 0.0);
}

// Each group's total is length + entry + exit, and max and min are taken over the three totals.
// Second row: 10 + 1 + 2 = 13, 4 and 6 give 13 and 4. Third row: 2 + 1.5 + 2.5 = 6, 4 and 5 give 6
// and 4, although 2 is the smallest bare length. A group without motion counts too, so the first
// row has a minimum of 0.
TEST(MotionCmdData, LengthMaxAndMinAddEntryAndExitParts)
{
    struct Case
    {
        double length[3], entry[3], exit[3];
        double max, min;
    };
    const Case cases[] = {
        { { 10, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, 10, 0 },        // pure XY move
        { { 10, 4, 6 }, { 1, 0, 0 }, { 2, 0, 0 }, 13, 4 },        // blends lengthen XYZ
        { { 2, 4, 5 }, { 1.5, 0, 0 }, { 2.5, 0, 0 }, 6, 4 },      // XYZ total 6 beats 4 and 5
        { { 3, 3, 3 }, { 0, 1, 0 }, { 0, 0, 2 }, 5, 3 },          // other groups blended
    };
    for (const Case& c : cases)
    {
        Rec r;
        r.type = MotionCmd::MoveLine;
        for (int g = 0; g < 3; ++g)
        {
            r.move.length[g] = c.length[g];
            r.move.entryLength[g] = c.entry[g];
            r.move.exitLength[g] = c.exit[g];
        }
        EXPECT_DOUBLE_EQ(r.GetLengthMax(), c.max);
        EXPECT_DOUBLE_EQ(r.GetLengthMin(), c.min);
    }
}

// ---- extra records ---------------------------------------------------------

TEST(MotionCmdData, ExtraRecordsAppendAtTheTailAndIndexFromZero)
{
    Rec r;
    EXPECT_EQ(r.DataEx(0), nullptr);

    Rec* first = r.DataExAdd();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, MotionCmd::Unknown);   // a fresh, empty record
    EXPECT_EQ(first->line, -1);
    first->line = 1;
    AddExtras(r, { 2, 3 });

    EXPECT_EQ(r.DataExCount(), 3);
    // Appending doesn't move the records already in the list, so the pointer DataExAdd gave out
    // still names element 0.
    EXPECT_EQ(r.DataEx(0), first);
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 1, 2, 3 }));
    // Valid indexes run from 0 to count - 1; the count itself and negative values give null rather
    // than the nearest element.
    EXPECT_EQ(r.DataEx(3), nullptr);
    EXPECT_EQ(r.DataEx(-1), nullptr);
}

// This overload takes the address of a link, either the head or a node's `next`, and a record from
// `new`. The list becomes its owner, so the test deletes nothing, and a record on the stack must
// not be passed.
TEST(MotionCmdData, DataExAddWithTailTakesOverTheRecord)
{
    Rec r;
    auto* a = new Rec();
    a->line = 10;
    Rec::data_node_struct* nodeA = r.DataExAdd(&r.head, a);
    ASSERT_NE(nodeA, nullptr);
    EXPECT_EQ(nodeA->record, a);
    EXPECT_EQ(nodeA->next, nullptr);

    // Starting from a node's link skips the walk over the nodes before it.
    auto* b = new Rec();
    b->line = 20;
    Rec::data_node_struct* nodeB = r.DataExAdd(&nodeA->next, b);
    EXPECT_EQ(nodeA->next, nodeB);

    // A stale tail (not the end any more) still appends at the end.
    auto* c = new Rec();
    c->line = 30;
    r.DataExAdd(&r.head, c);

    EXPECT_EQ(r.DataExCount(), 3);
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 10, 20, 30 }));

    // A refused call returns null and leaves the list as it was, which the count of 3 afterwards
    // confirms.
    EXPECT_EQ(r.DataExAdd(&r.head, nullptr), nullptr);   // nothing to own
    EXPECT_EQ(r.DataExAdd(nullptr, &r), nullptr);        // would free itself
    EXPECT_EQ(r.DataExCount(), 3);
}

// Removal has three edges: an empty list, a list of one, where `head` must become null, and an
// append afterwards, which must not follow a link to a freed node.
TEST(MotionCmdData, RemoveFirstAndLastKeepTheListConsistent)
{
    Rec r;
    r.DataExRemoveFirst();   // empty: nothing happens
    r.DataExRemoveLast();
    EXPECT_EQ(r.DataExCount(), 0);

    AddExtras(r, { 1, 2, 3, 4 });
    r.DataExRemoveFirst();
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 2, 3, 4 }));
    r.DataExRemoveLast();
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(r.DataExCount(), 2);

    // Appending after removals still reaches the real end of the list.
    AddExtras(r, { 5 });
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 2, 3, 5 }));

    r.DataExRemoveLast();
    r.DataExRemoveLast();
    r.DataExRemoveLast();   // the last element: the list is empty again
    EXPECT_EQ(r.DataExCount(), 0);
    EXPECT_EQ(r.head, nullptr);
    EXPECT_EQ(r.DataEx(0), nullptr);

    // Taking the only element from the front must empty the list just as taking it from the back
    // did above.
    AddExtras(r, { 6 });
    r.DataExRemoveFirst();
    EXPECT_EQ(r.DataExCount(), 0);
    EXPECT_EQ(r.head, nullptr);
}

// An extra is a full record with a list of its own, so clearing the outer list has to release the
// inner ones as well. A leak checker would show nodes 21 and 22 if it did not.
TEST(MotionCmdData, ClearFreesNestedExtraRecords)
{
    Rec r;
    AddExtras(r, { 1, 2 });
    AddExtras(*r.DataEx(1), { 21, 22 });   // extras of an extra record

    r.DataExClear();
    EXPECT_EQ(r.DataExCount(), 0);
    EXPECT_EQ(r.head, nullptr);
    EXPECT_EQ(r.DataEx(0), nullptr);

    AddExtras(r, { 3 });   // the list is usable after a clear
    EXPECT_EQ(ExtraLines(r), (std::vector<int> { 3 }));
}

// ---- copy and move ---------------------------------------------------------

TEST(MotionCmdData, CopyKeepsThePayloadAndDeepCopiesTheList)
{
    // The patterned payload makes the byte comparison below meaningful; with zeros, a copy that
    // skipped the payload would pass too.
    Rec src = FilledRecord(MotionCmd::MoveLine, 0x33);
    src.line = 40;
    src.slot = 7;
    src.expectSignal = 1;
    AddExtras(src, { 1, 2 });
    // A second level of extras shows that the copy goes all the way down and does not share the
    // inner list.
    AddExtras(*src.DataEx(0), { 11 });

    Rec copy(src);
    EXPECT_EQ(copy.type, MotionCmd::MoveLine);
    EXPECT_EQ(copy.line, 40);
    EXPECT_EQ(copy.slot, 7);
    EXPECT_EQ(copy.expectSignal, 1);
    EXPECT_EQ(std::memcmp(copy.payloadBytes, src.payloadBytes, sizeof(src.payloadBytes)), 0);

    ASSERT_EQ(copy.DataExCount(), 2);
    EXPECT_EQ(ExtraLines(copy), (std::vector<int> { 1, 2 }));
    // Equal line numbers alone would also hold for a shared list, so the addresses are compared at
    // both levels.
    EXPECT_NE(copy.head, src.head);
    EXPECT_NE(copy.DataEx(0), src.DataEx(0));
    ASSERT_EQ(copy.DataEx(0)->DataExCount(), 1);
    EXPECT_NE(copy.DataEx(0)->DataEx(0), src.DataEx(0)->DataEx(0));
    EXPECT_EQ(copy.DataEx(0)->DataEx(0)->line, 11);

    // Changing one list leaves the other alone.
    copy.DataEx(1)->line = 99;
    // Frees the copy's first extra together with its nested one; the source must still have both.
    copy.DataExRemoveFirst();
    EXPECT_EQ(ExtraLines(src), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(src.DataEx(0)->DataExCount(), 1);
    // Both records are destroyed at scope end; under AddressSanitizer a shared
    // list would show as a double free.
}

TEST(MotionCmdData, CopyAssignmentReplacesTheOldListAndSurvivesSelfAssignment)
{
    Rec src;
    src.type = MotionCmd::MoveArc;
    AddExtras(src, { 5, 6 });

    Rec dst;
    dst.type = MotionCmd::Spindle;
    AddExtras(dst, { 1, 2, 3 });   // must be freed, not leaked, by the assignment

    dst = src;
    EXPECT_EQ(dst.type, MotionCmd::MoveArc);
    EXPECT_EQ(ExtraLines(dst), (std::vector<int> { 5, 6 }));
    EXPECT_NE(dst.DataEx(0), src.DataEx(0));

    Rec& alias = dst;
    // Assigns the record to itself. Freeing the old list before copying from the source would here
    // destroy the very list to be copied.
    dst = alias;
    EXPECT_EQ(ExtraLines(dst), (std::vector<int> { 5, 6 }));
    EXPECT_EQ(dst.DataEx(0)->line, 5);
}

// A move passes the nodes themselves on: the first extra keeps its address. The source ends with a
// null head and a count of 0, so its destructor has nothing left to free.
TEST(MotionCmdData, MoveHandsTheListOver)
{
    Rec src;
    src.type = MotionCmd::MoveLine;
    src.move.speed = 12.0;
    AddExtras(src, { 1, 2 });
    Rec* firstExtra = src.DataEx(0);

    Rec moved(std::move(src));
    EXPECT_EQ(moved.move.speed, 12.0);
    EXPECT_EQ(moved.DataEx(0), firstExtra);
    EXPECT_EQ(moved.DataExCount(), 2);
    EXPECT_EQ(src.head, nullptr);
    EXPECT_EQ(src.DataExCount(), 0);

    Rec target;
    AddExtras(target, { 7 });   // freed by the assignment
    // Now the list changes owner a second time, and `moved` must end as empty as `src` did.
    target = std::move(moved);
    EXPECT_EQ(target.DataEx(0), firstExtra);
    EXPECT_EQ(ExtraLines(target), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(moved.DataExCount(), 0);
    EXPECT_EQ(moved.head, nullptr);

    Rec& alias = target;
    // Clearing the target first and then taking the source's list would lose everything here,
    // since both are the same record.
    target = std::move(alias);   // self-move keeps the list
    EXPECT_EQ(ExtraLines(target), (std::vector<int> { 1, 2 }));
}

// std::vector moves elements as it grows only if their move constructor can't throw and copies
// them otherwise; the lists must survive either way.
TEST(MotionCmdData, RecordsHeldInAGrowingContainerStayIndependent)
{
    // The interpreter holds line moves back and the ring buffer stores heap
    // copies: records with extras are copied and relocated freely.
    std::vector<Rec> held;
    for (int i = 0; i < 20; ++i)
    {
        Rec r;
        r.type = MotionCmd::MoveLine;
        r.line = i;
        AddExtras(r, { 100 + i, 200 + i });
        held.push_back(r);   // a copy; the vector also relocates as it grows
    }
    std::vector<Rec> again = held;
    held.erase(held.begin(), held.begin() + 10);

    ASSERT_EQ(again.size(), 20u);
    // Record i must still have its own pair, for example 103 and 203 for i = 3, which shows that
    // no list was swapped or shared on the way.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ExtraLines(again[(size_t) i]), (std::vector<int> { 100 + i, 200 + i }));
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i].line, (int) i + 10);
}
