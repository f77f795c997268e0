/*
 * Checks which control words MotionCtrl's setters may move between, when a change is notified, and
 * how the emergency-stop input and the abort word behave. The table test takes a new object per
 * row, brings it to the start word with Reach, fires one setter through Call, then compares the
 * returned bool and the word left behind. The other tests call one object several times, so the
 * order of their calls matters.
 */
#include <gtest/gtest.h>
#include <vector>
#include "record/MotionCtrl.h"

namespace {

class CountingCtrl : public MotionCtrl
{
public:
    int changes = 0;
protected:
    void OnCtrlChanged() override { ++changes; }
};

// Failure messages print these as plain numbers, counted from 0: "setter 3" is PauseNone.
enum Setter { PauseBegin, Pause, PauseEnd, PauseNone, SoftBegin, Soft, SoftNone, HardBegin, Hard, HardNone };

bool Call(MotionCtrl& c, Setter s)
{
    switch (s)
    {
        case PauseBegin: return c.SetCtrlPauseBegin();
        case Pause:      return c.SetCtrlPause();
        case PauseEnd:   return c.SetCtrlPauseEnd();
        case PauseNone:  return c.SetCtrlPauseNone();
        case SoftBegin:  return c.SetCtrlStopSoftBegin();
        case Soft:       return c.SetCtrlStopSoft();
        case SoftNone:   return c.SetCtrlStopSoftNone();
        case HardBegin:  return c.SetCtrlStopHardBegin();
        case Hard:       return c.SetCtrlStopHard();
        case HardNone:   return c.SetCtrlStopHardNone();
    }
    return false;
}

// Brings a fresh word to `w` through the setters themselves.
void Reach(MotionCtrl& c, int w)
{
    switch (w)
    {
        case 1: c.SetCtrlPauseBegin(); break;
        case 2: c.SetCtrlPause(); break;
        // Goes through 2 because the pause end is refused from 1, as the table below checks.
        case 3: c.SetCtrlPause(); c.SetCtrlPauseEnd(); break;
        case 6: c.SetCtrlStopSoftBegin(); break;
        case 7: c.SetCtrlStopSoft(); break;
        case 8: c.SetCtrlStopHardBegin(); break;
        case 9: c.SetCtrlStopHard(); break;
        // 0 is the word of a fresh object; an unlisted word also stays at 0 and fails the ASSERT
        // in the table test.
        default: break;
    }
}

// A true result does not mean the word moved: HardBegin from 8 returns true and leaves 8.
struct Case { int from; Setter setter; bool result; int to; };

TEST(MotionCtrl, SettersMoveTheWordOnlyWithinTheirRules)
{
    const std::vector<Case> cases = {
        { 0, PauseBegin, true, 1 }, { 1, PauseBegin, false, 1 }, { 6, PauseBegin, false, 6 },
        { 0, Pause, true, 2 },      { 1, Pause, true, 2 },       { 6, Pause, false, 6 },
        { 2, PauseEnd, true, 3 },   { 1, PauseEnd, false, 1 },
        { 3, PauseNone, true, 0 },  { 0, PauseNone, true, 0 },   { 6, PauseNone, false, 6 },
        { 2, SoftBegin, true, 6 },  { 7, SoftBegin, false, 7 },  { 8, SoftBegin, false, 8 },
        { 3, Soft, true, 7 },       { 8, Soft, false, 8 },
        { 6, SoftNone, true, 0 },   { 2, SoftNone, false, 2 },   { 9, SoftNone, false, 9 },
        { 7, HardBegin, true, 8 },  { 8, HardBegin, true, 8 },   { 9, HardBegin, false, 9 },
        { 8, Hard, true, 9 },       { 9, Hard, false, 9 },
        { 9, HardNone, true, 0 },   { 0, HardNone, true, 0 },    { 2, HardNone, false, 2 },
    };
    for (const auto& k : cases)
    {
        MotionCtrl c;
        Reach(c, k.from);
        ASSERT_EQ(c.GetCtrl(), k.from);
        EXPECT_EQ(Call(c, k.setter), k.result) << "from " << k.from << " setter " << k.setter;
        EXPECT_EQ(c.GetCtrl(), k.to) << "from " << k.from << " setter " << k.setter;
    }
}

TEST(MotionCtrl, OnlyARealChangeNotifies)
{
    CountingCtrl c;
    EXPECT_TRUE(c.SetCtrlStopHardNone());
    EXPECT_EQ(c.changes, 0);
    c.SetCtrlStopHardBegin();
    // Accepted again, but the word is already 8, so the count stays at 1.
    c.SetCtrlStopHardBegin();
    EXPECT_EQ(c.changes, 1);
}

TEST(MotionCtrl, AStatusPollWithoutEStopDoesNotCancelASoftwareHardStopRequest)
{
    MotionCtrl c;
    ASSERT_TRUE(c.SetCtrlStopHardBegin());
    // The word is 8 here and again before the last clear below, yet only that one releases it: the
    // outcome depends on who raised the request, not on the word alone.
    c.SetCtrlEStopInput(false);
    EXPECT_EQ(c.GetCtrl(), 8);
    c.SetCtrlStopHard();
    c.SetCtrlEStopInput(false);
    EXPECT_EQ(c.GetCtrl(), 0) << "a completed hard stop is released when the input is clear";

    c.SetCtrlEStopInput(true);
    EXPECT_EQ(c.GetCtrl(), 8);
    c.SetCtrlEStopInput(false);
    EXPECT_EQ(c.GetCtrl(), 0) << "the input releases the request it raised";
}

TEST(MotionCtrl, TakeAbortDropsTheTopFourBitsAndClears)
{
    MotionCtrl c;
    c.SetCtrlAbort(0xF0000000u | 122u);
    // Reading leaves the word whole, 0xF000007A; taking it then returns the low 28 bits, 0x7A =
    // 122, and leaves 0.
    EXPECT_EQ(c.GetCtrlAbort(), 0xF0000000u | 122u);
    EXPECT_EQ(c.TakeCtrlAbort(), 122u);
    EXPECT_EQ(c.GetCtrlAbort(), 0u);
}

} // namespace
