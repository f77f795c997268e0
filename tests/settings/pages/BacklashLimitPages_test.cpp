// The backlash, limits and limit-switch pages.
#include "PageTestSupport.h"
#include "settings/pages/AxisRows.h"

using namespace page_test;

namespace
{
// The page's registered caption, passed to PageHost to open that page, so it must match the page
// list exactly.
const char* const kBacklash = "104 Motors:Backlash";
}

// The limit is counted in motor steps, so it depends on the axis's resolution. With 5000 steps per
// unit, 32000 / 5000 gives 6.4 mm.
TEST(BacklashPage, BacklashIsHeldTo32000Steps)
{
    // Both entries mean about 8 mm: 0.31496 in times 25.4 is 7.99998 mm. The stored value is 6.4
    // mm in either unit, and 6.4 / 25.4 appears as 0.25197 in.
    for (auto [units, typed, shown] : { std::tuple<int, const char*, const char*> { 0, "8", "6.40000" },
                                        { 1, "0.31496", "0.25197" } })
    {
        SettingsData copy = Defaults(units);
        copy.motorStepsPerUnit[0] = 5000;
        PageHost host(copy, kBacklash);
        auto* x = Find<AxisValueRow>(host.Page(), "Motor X:");
        ASSERT_NE(nullptr, x);
        // The maximum stays 10 in both units and both entries lie below it, so the cut to 6.4 can
        // only come from the step limit.
        EXPECT_EQ(10, x->slider[0].GetMaximum());
        EXPECT_EQ(juce::String(units ? "in" : "mm"), x->slider[0].GetUnitLabel()->getText());
        Type(x->slider[0], typed);
        EXPECT_NEAR(6.4, copy.motorBacklash[0], 1e-9);
        EXPECT_EQ(juce::String(shown), x->slider[0].GetTextBox()->getText());
    }
}

// Runs one page through a chain of edits in which each step starts from what the one before left
// in the copy, so the order of the steps matters.
TEST(BacklashPage, ModeFollowsWhetherAnyAxisHasBacklash)
{
    SettingsData copy = Defaults(0);
    // The real and the simulated backlash of axis 2 start equal and above zero. That is the state
    // in which an edit of the first carries over to the second.
    copy.motorBacklash[2] = 0.05;
    copy.motorBacklashType = 2;
    copy.simBacklash[2] = 0.05;
    PageHost host(copy, kBacklash);
    auto* mode = Find<MyRadioButton>(host.Page(), "Backlash:");
    ASSERT_NE(nullptr, mode);
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_EQ(2, copy.motorBacklashType);  // kept while some backlash exists

    auto* z = Find<AxisValueRow>(host.Page(), "Motor Z:");
    Type(z->slider[0], "0.02");
    EXPECT_EQ(0.02, copy.simBacklash[2]);  // the simulated offset follows
    Type(z->slider[0], "0");
    // Axis 2 held the last backlash, so typing 0 forces the mode to 0 and disables the choice.
    EXPECT_EQ(0, copy.motorBacklashType);
    EXPECT_TRUE(mode->GetButtonState(0));
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(0, copy.simBacklash[2]);
    Type(z->slider[0], "0.1");
    EXPECT_TRUE(mode->isEnabled());
    // New backlash only makes the choice available again. The mode stays 0 until the user picks
    // one.
    EXPECT_EQ(0, copy.motorBacklashType);
    EXPECT_EQ(0, copy.simBacklash[2]);  // was 0: stays 0

    // Written straight into the copy behind the page's back. Switching the simulation on must then
    // bring this leftover offset of axis 5 down to 0.
    copy.simBacklash[5] = 1;
    Click(*Find<MyRadioButton>(host.Page(), "Simulation:"), 1);
    EXPECT_EQ(1, copy.simBacklashEnabled);
    EXPECT_EQ(0, copy.simBacklash[5]);
    Click(*mode, 1);
    EXPECT_EQ(1, copy.motorBacklashType);
}

TEST(BacklashPage, BuildingWithoutBacklashDisablesCompensation)
{
    // Relies on the defaults having no backlash on any axis, so that the stored mode 1 has to fall
    // to 0 as soon as the page is built.
    SettingsData copy = Defaults(0);
    copy.motorBacklashType = 1;
    PageHost host(copy, kBacklash);
    EXPECT_EQ(0, copy.motorBacklashType);
    EXPECT_FALSE(Find<MyRadioButton>(host.Page(), "Backlash:")->isEnabled());
}

TEST(LimitPages, LimitsConvertAndTogglesStoreTheirState)
{
    SettingsData copy = Defaults(1);
    // A stored value other than 0 or 1 must still show as a pressed toggle, and the click below
    // must turn it into a plain 0.
    copy.motorLimitPosAct[3] = 5;
    PageHost host(copy, "105 Motors:Limits");
    auto* x = Find<AxisValueRow>(host.Page(), "Motor X:");
    auto* a = Find<AxisValueRow>(host.Page(), "Motor A:");
    ASSERT_TRUE(x && a);
    // The slider's range is not converted, although the page runs in inches here.
    EXPECT_EQ(-1000000, x->slider[0].GetMinimum());
    EXPECT_EQ(juce::String::fromUTF8("\xc2\xb0"), a->slider[1].GetUnitLabel()->getText());
    Type(x->slider[1], "10");
    // Linear limits are kept in millimetres: 10 in times 25.4 is 254. The angle typed for motor A
    // below is stored unchanged as -90.
    EXPECT_NEAR(254, copy.motorLimitPos[0], 1e-9);
    Type(a->slider[0], "-90");
    EXPECT_EQ(-90, copy.motorLimitNeg[3]);
    EXPECT_TRUE(a->toggle[1].GetButtonState(0));
    Click(a->toggle[1], 0);
    EXPECT_EQ(0, copy.motorLimitPosAct[3]);
}

// A limit or range end that would put an axis's negative end above its
// positive end is refused with its reason; the axis keeps both ends, and the
// other axes and an end in order are unaffected. (The Motion Range page took
// Z+ -50 below Z- -10 and saved it without a word.)
TEST(LimitPages, AnEndThatCrossesTheOtherEndIsRefused)
{
    // One entry and the state expected after it. Column 0 is the negative end and column 1 the
    // positive one; neg and pos are the values both ends must hold afterwards, whether or not the
    // entry was refused.
    struct Case { int column; const char* text; double neg, pos; bool refused; };
    // The cases run in order on one page. From -20 and 200, 500 is refused as a negative end and
    // -30 as a positive one; 400 and then 399 are accepted. A negative end of 400 equals the
    // positive end and is still allowed, after which 100 would cross it.
    const Case cases[] = {
        { 0, "500", -20, 200, true },
        { 1, "-30", -20, 200, true },
        { 1, "400", -20, 400, false },
        { 0, "399", 399, 400, false },
        { 0, "400", 400, 400, false },
        { 1, "100", 400, 400, true },
    };
    for (const bool range : { false, true })
    {
        SCOPED_TRACE(range ? "Motion Range" : "Motor Limits");
        SettingsData copy = Defaults(0);
        // These point into the copy the page edits, so the checks below read what the page has
        // just written.
        double* neg = range ? copy.motionLimitNeg : copy.motorLimitNeg;
        double* pos = range ? copy.motionLimitPos : copy.motorLimitPos;
        // Must name the same axis as the row caption looked up below: index 2 for "Axis Z:", index
        // 0 for "Motor X:".
        const int axis = range ? 2 : 0;
        neg[axis] = -20;
        pos[axis] = 200;
        const double otherNeg = neg[1], otherPos = pos[1];
        PageHost host(copy, range ? "201 Motion:Range" : "105 Motors:Limits");
        auto* row = Find<AxisValueRow>(host.Page(), range ? "Axis Z:" : "Motor X:");
        ASSERT_TRUE(row != nullptr);
        for (const Case& c : cases)
        {
            MySlider& s = row->slider[c.column];
            Type(s, c.text);
            EXPECT_EQ(neg[axis], c.neg) << c.text;
            EXPECT_EQ(pos[axis], c.pos) << c.text;
            // An accepted entry must also clear the last error: 400 follows the refused -30 on the
            // same slider and has to leave no message.
            EXPECT_EQ(s.GetLastInputError().isNotEmpty(), c.refused) << c.text;
            if (c.refused)
            {
                // The message names the same relation whichever of the two ends was typed.
                EXPECT_EQ(s.GetLastInputError(), range ? "Range - of axis Z would lie above its Range +"
                                                       : "Limit - of motor X would lie above its Limit +");
                // After a refusal the slider goes back to the end that was kept and does not go on
                // showing the rejected number.
                EXPECT_EQ(s.GetValue(), c.column == 0 ? c.neg : c.pos) << c.text;
            }
        }
        EXPECT_EQ(neg[1], otherNeg);
        EXPECT_EQ(pos[1], otherPos);
    }
}

TEST(LimitPages, SwitchPins)
{
    // Item ids are 1000 plus the pin number, and id 1 stands for no pin, stored as 0. Pin 4 shows
    // as 1004 and picking 1009 stores 9. The negative pin -3 is displayed as no pin.
    SettingsData copy = Defaults(0);
    copy.refLimitNegPin[1] = -3;
    copy.refLimitPosPin[1] = 4;
    PageHost host(copy, "106 Motors:Limit Switches");
    auto* y = Find<AxisValueRow>(host.Page(), "Motor Y:");
    ASSERT_NE(nullptr, y);
    EXPECT_EQ(1, y->combo[0].getSelectedId());
    EXPECT_EQ(1004, y->combo[1].getSelectedId());
    Pick(y->combo[0], 1009);
    EXPECT_EQ(9, copy.refLimitNegPin[1]);
    Pick(y->combo[1], 1);
    EXPECT_EQ(0, copy.refLimitPosPin[1]);
}
