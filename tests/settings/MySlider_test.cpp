// The numeric slider: range set-up, snapping and clamping, text entry with and
// without expressions, what reaches the form and what does not.
#include "settings/widgets/MySlider.h"
#include "SettingsTestSupport.h"
#include "LogCapture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using settings_test::Recorder;

namespace
{
// Drives the slider through its public calls, its text box and hand-made mouse events, then
// compares value, shown text and the calls a Recorder received. Values set from code go through
// the same snapping and clamping as typed ones, but only user input reaches the form listener.
// Typed text and direct mouse calls take effect before they return; triggered button clicks are
// posted and need a Pump. NaN as the last SetRange argument means that there is no default.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// What the user does: type into the box and commit with Return.
void Type(MySlider& s, const juce::String& text)
{
    // The synchronous notification runs the slider's text handling before setText returns, so
    // callers can check the result at once.
    s.GetTextBox()->setText(text, juce::sendNotificationSync);
}
}

// The decimals are as many as the interval needs to be written exactly, up to 7: 0.25 needs 2,
// 0.3333 needs 4. An interval of 0 and one that never comes out even, such as 1/3, both end at 7.
TEST(MySlider, DecimalsFollowTheInterval)
{
    struct Case { double interval; int decimals; } cases[] = {
        { 0.1, 1 }, { 0.25, 2 }, { 0.001, 3 }, { 0.3333, 4 }, { 0.00001, 5 }, { 1, 0 }, { 0, 7 }, { 1.0 / 3, 7 },
        { 1e-9, 7 },  // below the supported intervals: must still end
    };
    for (const auto& c : cases)
    {
        MySlider s;
        s.SetRange(0, 1000, c.interval, 0, 0, NaN);
        EXPECT_EQ(c.decimals, s.GetDecimals()) << c.interval;
    }
}

TEST(MySlider, UnconfiguredAndConfiguredRanges)
{
    MySlider s;
    EXPECT_EQ(juce::String("0.0"), s.GetTextBox()->getText());
    EXPECT_EQ(-100, s.GetMinimum());
    EXPECT_DOUBLE_EQ(0.1, s.GetStep());
    EXPECT_EQ(200, s.GetLargeStep());

    // With zeros as fourth and fifth arguments the step is the interval and the large step the
    // whole span, here 1000 - 0.
    s.SetRange(0, 1000, 0.001, 0, 0, 10);
    EXPECT_DOUBLE_EQ(0.001, s.GetStep());
    EXPECT_EQ(1000, s.GetLargeStep());
    s.SetValue(5);
    EXPECT_EQ(juce::String("5.000"), s.GetTextBox()->getText());
    EXPECT_EQ(juce::String("Default: 10.000"), s.GetDefaultMenuText());
}

TEST(MySlider, ANewDefaultAloneIsStored)
{
    MySlider s;
    s.SetRange(0, 100, 1, 0, 0, 10);
    // Only the default differs from the call before. A shortcut for an unchanged range must still
    // compare it, or the menu would go on offering 10.
    s.SetRange(0, 100, 1, 0, 0, 20);
    EXPECT_EQ(juce::String("Default: 20"), s.GetDefaultMenuText());
    s.SetRange(0, 100, 1, 0, 0, NaN);
    EXPECT_EQ(juce::String(""), s.GetDefaultMenuText());
}

TEST(MySlider, RangeChangeMovesTheValueSilently)
{
    MySlider s;
    Recorder r;
    s.SetListener(&r);
    s.SetRange(0, 100, 1, 0, 0, NaN);
    s.SetValue(80);
    s.SetRange(0, 50, 1, 0, 0, NaN);
    EXPECT_EQ(50, s.GetValue());
    EXPECT_TRUE(r.calls.empty());
}

// Comma and point both work as decimal sign. Without expressions the leading number counts, so
// "12abc" gives 12; with them the whole text must parse, or the old value stays. Results are
// snapped, then held in the range: 3.26 with minimum 1 and interval 0.25 is 9.04 steps, so 9
// steps, 3.25.
TEST(MySlider, TypedTextBecomesAConstrainedValue)
{
    struct Case { const char* text; bool eval; double min, max, interval, start, expected; } cases[] = {
        { "1,5", false, 0, 100, 0.1, 0, 1.5 },
        { "+ 7", false, 0, 100, 0.1, 0, 7 },
        { "+ 7", true, 0, 100, 0.1, 0, 7 },
        { "12abc", false, 0, 100, 0.1, 0, 12 },
        { "12.5", false, 0, 100, 1, 0, 13 },
        { "2*3,5", true, 0, 100, 1, 0, 7 },
        { "500", true, 0, 100, 1, 0, 100 },
        { "-5", false, 0, 100, 1, 3, 0 },
        { "3.26", false, 1, 100, 0.25, 0, 3.25 },
        // Text that is no number keeps what was there.
        { "abc", false, 0, 100, 1, 42, 42 },
        { "", false, 0, 100, 1, 42, 42 },
        { "12abc", true, 0, 100, 1, 42, 42 },
        { "2*", true, 0, 100, 1, 42, 42 },
    };
    for (const auto& c : cases)
    {
        MySlider s;
        s.SetEvaluateExpressions(c.eval);
        s.SetRange(c.min, c.max, c.interval, 0, 0, NaN);
        s.SetValue(c.start);
        Type(s, c.text);
        EXPECT_DOUBLE_EQ(c.expected, s.GetValue()) << c.text;
        // The box is rewritten after a refusal as well, so it shows the kept value and not the
        // rejected text.
        EXPECT_EQ(s.FormatValue(c.expected), s.GetTextBox()->getText()) << c.text;
    }
}

TEST(MySlider, RefusedTextSaysWhyAndReportsNothing)
{
    MySlider s;
    Recorder r;
    s.SetListener(&r);
    s.SetEvaluateExpressions(true);
    s.SetRange(0, 100, 1, 0, 0, NaN);
    s.SetValue(42);
    Type(s, "12 mm");
    EXPECT_EQ(42, s.GetValue());
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(s.GetLastInputError().contains("12 mm")) << s.GetLastInputError();
    // An accepted entry clears the last error, and it is the only one of the two that is reported.
    Type(s, "12");
    EXPECT_TRUE(s.GetLastInputError().isEmpty());
    EXPECT_EQ(std::vector<std::string>{ "double 12" }, r.calls);
}

// The bubble that says why is gone in seconds: the log keeps the refusal,
// with the caption that names the value.
TEST(MySlider, ARefusedEntryIsLoggedWithTheValuesName)
{
    LogCapture log;
    MySlider s;
    s.SetCaption("Cycle Time:");
    s.SetEvaluateExpressions(true);
    s.SetRange(0, 100, 1, 0, 0, NaN);
    s.SetValue(42);
    Type(s, "xyz");
    Type(s, "12");
    // Exactly one line: the accepted "12" adds nothing to the log.
    EXPECT_EQ(log.lines,
              std::vector<std::string>{ "Cycle Time: \"xyz\" is not a valid number or expression. The value was kept." });
}

TEST(MySlider, OnlyUserChangesReachTheForm)
{
    MySlider s;
    Recorder r;
    s.SetListener(&r);
    s.SetRange(0, 100, 1, 0, 0, NaN);
    s.SetValue(5);
    EXPECT_TRUE(r.calls.empty());
    Type(s, "7");
    Type(s, "7");  // the same value again: no second report
    s.GetPlusButton()->triggerClick();
    // The click is posted, so the step from 7 to 8 happens only in here.
    settings_test::Pump();
    EXPECT_EQ((std::vector<std::string>{ "double 7", "double 8" }), r.calls);
    EXPECT_EQ(&s, static_cast<MySlider*>(r.lastSource));
}

// Adding a second time must not make a listener hear twice, and setting 3 again is no change, so
// two calls remain, the later added listener first.
TEST(MySlider, SyncSetValueNotifiesOnceAndListenersLastFirst)
{
    struct Order : MySliderBase::Listener
    {
        std::vector<int>* log;
        int id;
        void ValueChanged(MySliderBase*) override { log->push_back(id); }
    };
    std::vector<int> log;
    Order a, b;
    a.log = b.log = &log;
    a.id = 1;
    b.id = 2;
    MySliderBase s;
    s.AddListener(&a);
    s.AddListener(&b);
    s.AddListener(&a);  // no duplicates
    s.SetRange(0, 10, 0, 0, 0, NaN);
    s.SetValue(3, juce::sendNotificationSync);
    s.SetValue(3, juce::sendNotificationSync);
    EXPECT_EQ((std::vector<int>{ 2, 1 }), log);
}

TEST(MySlider, EmptyRangeHoldsTheMinimum)
{
    MySlider s;
    // Minimum equals maximum, so neither a set value nor a step can leave 5.
    s.SetRange(5, 5, 1, 0, 0, NaN);
    s.SetValue(9);
    EXPECT_EQ(5, s.GetValue());
    s.GetPlusButton()->triggerClick();
    settings_test::Pump();
    EXPECT_EQ(5, s.GetValue());
}

// Counted from the minimum 0.5, the value 2.5 is two whole steps. Shown without decimals it lies
// halfway between 2 and 3, and the even neighbour wins.
TEST(MySlider, WholeNumbersRoundHalvesToEven)
{
    MySlider s;
    s.SetRange(0.5, 10, 1, 0, 0, NaN);
    s.SetValue(2.5);
    EXPECT_EQ(juce::String("2"), s.GetTextBox()->getText());
}

namespace
{
// Builds an event on the plus button whose press point is always (5, 10); y is where the mouse is
// now. A y of 6 therefore means 4 px upwards.
juce::MouseEvent PressAt(MySlider& s, float y, bool dragged, juce::ModifierKeys mods = {})
{
    juce::Component* plus = s.GetPlusButton();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, y }, mods, 1.0f, 0.f, 0.f,
                            0.f, 0.f, plus, plus, juce::Time::getCurrentTime(), { 5.0f, 10.0f },
                            juce::Time::getCurrentTime(), 1, dragged);
}
}

// The first 5 px only start the drag, and the distance counts from there: from y 5 to y -20 is 25
// px, which adds 100, a tenth of the large step of 1000. Each drag reports its final value once.
TEST(MySlider, DragOnTheButtonsMovesByLargeStepsAndTheReleaseDoesNotStep)
{
    MySlider s;
    Recorder r;
    s.SetListener(&r);
    s.setSize(140, 22);
    s.SetRange(0, 1000, 1, 0, 1000, NaN);
    s.SetValue(500);
    s.mouseDown(PressAt(s, 10, false));
    s.mouseDrag(PressAt(s, 6, true));  // 4 px: not yet a drag
    EXPECT_EQ(500, s.GetValue());
    s.mouseDrag(PressAt(s, 5, true));  // the drag starts here
    s.mouseDrag(PressAt(s, -20, true));  // 25 px upwards
    EXPECT_EQ(600, s.GetValue());
    // The click comes before mouseUp, so the slider must still know here that it was dragged;
    // otherwise the value would become 601.
    s.buttonClicked(s.GetPlusButton());  // the release's click
    s.mouseUp(PressAt(s, -20, true));
    EXPECT_EQ(600, s.GetValue());
    s.mouseDown(PressAt(s, 10, false));
    s.mouseDrag(PressAt(s, 10 + 5, true));
    s.mouseDrag(PressAt(s, 15 + 10000, true));  // far down: held at the minimum
    EXPECT_EQ(0, s.GetValue());
    EXPECT_EQ((std::vector<std::string>{ "double 600", "double 0" }), r.calls);
}

TEST(MySlider, RightPressOnTheButtonsNeverSteps)
{
    MySlider s;
    s.setSize(140, 22);
    s.SetRange(0, 100, 1, 0, 0, NaN);
    s.SetValue(50);
    s.mouseDown(PressAt(s, 10, false, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    // A click that follows a right press must be swallowed, or the value would become 51.
    s.buttonClicked(s.GetPlusButton());
    EXPECT_EQ(50, s.GetValue());
}
