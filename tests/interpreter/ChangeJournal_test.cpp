// Taking back what a run's lines changed in the parameters and tables after a
// given record: what stays is what the lines up to that record left, whatever
// the interpreter ran after it (the machine's road, where the interpreter
// reads ahead and a stop ends the run at an earlier record).
#include "ExecTestSupport.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
struct Journalled
{
    std::unique_ptr<ExecTest::Run> run;
    std::vector<uint64_t> moveMarks;   ///< the journal mark of each feed move, in order
};

bool CollectMarks(void* user, MotionCmd::Data* record)
{
    auto* j = static_cast<Journalled*>(user);
    if (record->type == MotionCmd::MoveLine) j->moveMarks.push_back(j->run->interp->GetRecordMark());
    return true;
}

std::unique_ptr<Journalled> RunJournalled(const std::vector<const char*>& lines)
{
    auto j = std::make_unique<Journalled>();
    j->run = ExecTest::Prepare(lines);
    Interpreter::InterpCls& in = *j->run->interp;
    in.SetMotionCallback(j.get(), CollectMarks);
    in.state.journal.Begin();
    j->run->rc = Interpreter::RunProgram(in);
    return j;
}

// A feed line waits for the next one before it leaves (lines that continue it
// merge into it), so each move here leaves only at the G10 after it, with the
// lines between them already run.
const std::vector<const char*> program = {
    "G21 G90 G54",
    "#<_kept> = 1",
    "G1 X10 F100",
    "#1 = 5 #<_made> = 3 #<_kept> = 2",
    "G10 L2 P2 X3",
    "G10 L1 P1 Z4",
    "G1 X10 Y10",
    "#1 = 6 #<_kept> = 4",
    "G10 L2 P2 X5",
    "M2",
};

struct Left
{
    double param1;
    double made;    // NaN: the name does not exist
    double kept;
    double system2X;
    double tool1Z;
};

void ExpectLeft(Interpreter::InterpCls& in, const Left& want)
{
    EXPECT_EQ(in.state.params[1], want.param1);
    const juce::ScopedLock sl(in.state.globals.GetLock());
    const NamedParam* made = in.state.globals.Find("_made");
    if (std::isnan(want.made)) EXPECT_EQ(made, nullptr);
    else
    {
        EXPECT_NE(made, nullptr);
        if (made != nullptr) EXPECT_EQ(made->value, want.made);
    }
    EXPECT_EQ(in.state.globals.GetValue("_KEPT"), want.kept);
    EXPECT_EQ(in.setup.coordSystems.GetEntry(2)->offset.axis[0], want.system2X);
    EXPECT_EQ(in.setup.tools.GetEntry(1)->offset.axis[2], want.tool1Z);
}

TEST(ChangeJournal, TakingBackAfterARecordLeavesWhatTheLinesUpToItLeft)
{
    struct Case
    {
        size_t executedMove;
        Left left;
    };
    const double none = std::nan("");
    const Case cases[] = {
        // The first move's line ran before any of the changes after it.
        { 0, { 0.0, none, 1.0, 0.0, 0.0 } },
        { 1, { 5.0, 3.0, 2.0, 3.0, 4.0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.executedMove);
        auto j = RunJournalled(program);
        Interpreter::InterpCls& in = *j->run->interp;
        ASSERT_EQ(j->run->rc, -1) << j->run->Error();
        ASSERT_EQ(j->moveMarks.size(), 2u);
        ExpectLeft(in, { 6.0, 3.0, 4.0, 5.0, 4.0 });
        in.TakeBackChanges(j->moveMarks[c.executedMove]);
        ExpectLeft(in, c.left);
    }
}

// What the controller wrote into a numbered parameter, or the operator into
// a named one, while the lines ran is no change of theirs: it stays.
TEST(ChangeJournal, AValueWrittenFromOutsideTheLinesStays)
{
    auto j = RunJournalled(program);
    Interpreter::InterpCls& in = *j->run->interp;
    ASSERT_EQ(j->moveMarks.size(), 2u);
    in.state.SetParamOutside(1, 9.0);
    in.state.globals.Set("_kept", 0, 0, 8.0);
    in.TakeBackChanges(j->moveMarks[0]);
    EXPECT_EQ(in.state.params[1], 9.0);
    EXPECT_EQ(in.state.globals.GetValue("_kept"), 8.0);
    EXPECT_TRUE(std::isnan(in.state.globals.GetValue("_made")));
    EXPECT_EQ(in.setup.coordSystems.GetEntry(2)->offset.axis[0], 0.0);
}

// Between two records only an item's first change is needed: a loop that
// writes one parameter many times keeps one entry, not one per write.
TEST(ChangeJournal, WritesBetweenTwoRecordsKeepOneEntryPerItem)
{
    auto j = RunJournalled({ "G1 X1 F100", "#2 = 0", "O100 while [#2 lt 5000]", "#2 = [#2 + 1]", "O100 endwhile",
                             "G1 X2" });
    Interpreter::InterpCls& in = *j->run->interp;
    ASSERT_EQ(j->run->rc, -1) << j->run->Error();
    EXPECT_EQ(in.state.params[2], 5000.0);
    EXPECT_EQ(in.state.journal.Size(), 1u);
    in.TakeBackChanges(0);
    EXPECT_EQ(in.state.params[2], 0.0);
}
}

namespace
{
// The transformation the operator set before the run (one step to undo), and
// two G10 L3 lines, each after a move: the first shifts by 5 in X, the
// second turns by 90 degrees.
std::unique_ptr<Journalled> RunTransformed()
{
    const std::vector<const char*> lines = { "G21 G90 G54", "G1 X10 F100", "G10 L3 P1 D1 E0 F5 I0 J1 K0", "G1 X10 Y10",
                                             "G10 L3 P1 D0 E1 F0 I-1 J0 K0", "G1 X20", "M2" };
    auto j = std::make_unique<Journalled>();
    j->run = ExecTest::Prepare(lines);
    Interpreter::InterpCls& in = *j->run->interp;
    EXPECT_TRUE(in.transform.Shift(1.0, 0.0, 0.0));
    in.SetMotionCallback(j.get(), CollectMarks);
    in.state.journal.Begin();
    j->run->rc = Interpreter::RunProgram(in);
    return j;
}

struct Transformed
{
    double a0, b0, c0, a1, b1, c1;
    int undoCount;
};

void ExpectTransform(const ProgramTransform& t, const Transformed& want)
{
    EXPECT_EQ(t.GetA0(), want.a0);
    EXPECT_EQ(t.GetB0(), want.b0);
    EXPECT_EQ(t.GetC0(), want.c0);
    EXPECT_EQ(t.GetA1(), want.a1);
    EXPECT_EQ(t.GetB1(), want.b1);
    EXPECT_EQ(t.GetC1(), want.c1);
    EXPECT_EQ(t.GetUndoCount(), want.undoCount);
}
}

// A G10 L3 replaces the transformation and empties its undo stack; taken
// back, both are as the lines up to the executed record left them.
TEST(ChangeJournal, TheTransformationAndItsUndoStackComeBack)
{
    struct Case
    {
        size_t executedMove;
        Transformed left;
    };
    const Case cases[] = {
        { 0, { 1, 0, 1, 0, 1, 0, 1 } },
        { 1, { 1, 0, 5, 0, 1, 0, 0 } },
        { 2, { 0, 1, 0, -1, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.executedMove);
        auto j = RunTransformed();
        Interpreter::InterpCls& in = *j->run->interp;
        ASSERT_EQ(j->run->rc, -1) << j->run->Error();
        ASSERT_EQ(j->moveMarks.size(), 3u);
        in.TakeBackChanges(j->moveMarks[c.executedMove]);
        ExpectTransform(in.transform, c.left);
        if (c.executedMove == 0)
        {
            // The operator's shift can still be undone.
            in.transform.Undo();
            ExpectTransform(in.transform, { 1, 0, 0, 0, 1, 0, 0 });
        }
    }
}

// While the machine executes a record, the transformation in force is the
// one the record was made in, whatever the lines read since have set.
TEST(ChangeJournal, TheTransformationAtARecordIsTheOneItWasMadeIn)
{
    auto j = RunTransformed();
    Interpreter::InterpCls& in = *j->run->interp;
    ASSERT_EQ(j->moveMarks.size(), 3u);
    const double c0[] = { 1.0, 5.0 };
    for (size_t move = 0; move < 2; ++move)
    {
        ProgramTransformSaved at;
        ASSERT_TRUE(in.state.journal.TransformAt(j->moveMarks[move], at)) << move;
        EXPECT_EQ(at.now.forward.At(0, 3), c0[move]) << move;
    }
    ProgramTransformSaved last;
    EXPECT_FALSE(in.state.journal.TransformAt(j->moveMarks[2], last));
}

// What the operator sets in the transformation dialog while the lines run
// stays, with what the lines had set before it.
TEST(ChangeJournal, ATransformationSetFromOutsideTheLinesStays)
{
    auto j = RunTransformed();
    Interpreter::InterpCls& in = *j->run->interp;
    ASSERT_EQ(j->moveMarks.size(), 3u);
    ASSERT_TRUE(in.transform.Shift(0.0, 2.0, 0.0));
    in.TakeBackChanges(j->moveMarks[0]);
    ExpectTransform(in.transform, { 0, 1, 0, -1, 0, 2, 1 });
}
