// The text, choice and button widgets: each user change is reported once with
// the widget as source, setters never report.
#include "settings/widgets/MyButton.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MyTextBox.h"
#include "settings/widgets/MyTextEditor.h"
#include "SettingsTestSupport.h"
#include <gtest/gtest.h>

using settings_test::Pump;
using settings_test::Recorder;
using Calls = std::vector<std::string>;

// Exercises the text, combo, button, radio and separator widgets, mostly by making a change,
// pumping the message loop and comparing the Recorder's list of calls. Text changes and triggered
// clicks are delivered by the loop, so a Pump must come before each check, also where silence is
// expected. In the editor test it also separates the keys: without it the first report could
// already read "12".
TEST(Widgets, TextEditorReportsEveryKeyAndSetTextNothing)
{
    MyTextEditor e;
    Recorder r;
    e.SetListener(&r);
    e.SetText("start");
    Pump();
    EXPECT_TRUE(r.calls.empty());
    e.clear();
    e.insertTextAtCaret("1");
    Pump();
    e.insertTextAtCaret("2");
    Pump();
    EXPECT_EQ((Calls{ "text 1", "text 12" }), r.calls);
    EXPECT_EQ(&e, static_cast<MyTextEditor*>(r.lastSource));
}

TEST(Widgets, TextBoxIsReadOnly)
{
    MyTextBox t;
    EXPECT_TRUE(t.isReadOnly());
    EXPECT_EQ(44, t.preferredHeight);
}

TEST(Widgets, ComboBoxReportsPicksOnly)
{
    MyComboBox c;
    Recorder r;
    c.SetListener(&r);
    c.addItem("mm", 1);
    c.addItem("in", 2);
    c.SetSelectedId(2);
    c.SetSelectedId(9);  // no such item: cleared, silently
    // JUCE uses id 0 for no selection, which is why items are numbered from 1.
    EXPECT_EQ(0, c.getSelectedId());
    Pump();
    EXPECT_TRUE(r.calls.empty());
    c.setSelectedId(1, juce::sendNotificationSync);  // as the pop-up menu does
    // The report carries the item's id, not its position in the list.
    EXPECT_EQ((Calls{ "int 1" }), r.calls);
}

TEST(Widgets, ButtonReportsClicks)
{
    MyButton b;
    Recorder r;
    b.SetListener(&r);
    // triggerClick only posts the click; the report comes during Pump.
    b.GetButton().triggerClick();
    Pump();
    EXPECT_EQ((Calls{ "button" }), r.calls);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 80, 25), b.GetButton().getBounds());
}

// A form takes its listener away while it closes: the user's change still
// takes effect in the widget, and the listener it had hears nothing of it.
TEST(Widgets, WidgetWithoutListenerChangesSilently)
{
    Recorder r;
    MyComboBox c;
    c.addItem("mm", 1);
    c.addItem("in", 2);
    MyTextEditor e;
    MyButton b;
    // The widgets share only the MyBaseComp base here, and the braced list needs one common type.
    for (MyBaseComp* w : { static_cast<MyBaseComp*>(&c), static_cast<MyBaseComp*>(&e), static_cast<MyBaseComp*>(&b) })
    {
        // Setting a listener first makes this the case of one taken away, not of one never set.
        w->SetListener(&r);
        w->SetListener(nullptr);
    }
    c.setSelectedId(2, juce::sendNotificationSync);
    e.insertTextAtCaret("7");
    b.GetButton().triggerClick();
    Pump();
    EXPECT_EQ(2, c.getSelectedId());
    EXPECT_EQ(juce::String("7"), e.getText());
    EXPECT_TRUE(r.calls.empty());
}

TEST(Widgets, RadioGroupReportsTheButtonTurnedOffThenTheClickedOne)
{
    MyRadioButton row;
    Recorder r;
    row.SetListener(&r);
    row.AddButton("A", true, true, 80);
    row.AddButton("B", false, true, 80);
    row.AddButton("C", false, true, 80);
    Pump();
    // Adding "A" switched on may itself report; only the click below is to be counted.
    r.calls.clear();
    // Buttons stand side by side: two widths of 80 put the third at 160.
    EXPECT_EQ(160, row.GetButton(2)->getX());
    row.GetButton(1)->triggerClick();
    Pump();
    // Each entry is index, state and number of buttons. The button going off comes first, so a
    // form that handles them in order ends on the new choice.
    EXPECT_EQ((Calls{ "radio 0 0 3", "radio 1 1 3" }), r.calls);
    EXPECT_TRUE(row.GetButtonState(1));
    EXPECT_FALSE(row.GetButtonState(0));
}

// The flag of the last AddButton call decides for the whole row: true, false, false makes check
// boxes, false, false, true makes a radio group. The first button is examined because its own flag
// says the opposite in both cases.
TEST(Widgets, RadioRowModeFollowsTheLatestCall)
{
    struct Case { bool radio[3]; int count; bool grouped; } cases[] = {
        { { true, false, false }, 3, false },
        { { false, false, true }, 3, true },
        { { true, false, false }, 1, false },  // a single button is a check box
    };
    for (const auto& c : cases)
    {
        MyRadioButton row;
        for (int i = 0; i < c.count; ++i) row.AddButton("x", false, c.radio[i], 60);
        EXPECT_EQ(c.grouped, row.GetButton(0)->getRadioGroupId() != 0);
        // In a check-box row a click toggles back and forth.
        Recorder r;
        row.SetListener(&r);
        row.GetButton(0)->triggerClick();
        Pump();
        row.GetButton(0)->triggerClick();
        Pump();
        // A second click cannot switch a grouped button off, yet it is reported again as on; a
        // check box reports 1, then 0.
        const Calls expected = c.grouped ? Calls{ "radio 0 1 " + std::to_string(c.count), "radio 0 1 " + std::to_string(c.count) }
                                         : Calls{ "radio 0 1 " + std::to_string(c.count), "radio 0 0 " + std::to_string(c.count) };
        EXPECT_EQ(expected, r.calls);
    }
}

TEST(Widgets, RadioSettersIgnoreIndicesOutsideTheRow)
{
    MyRadioButton row;
    row.preferredWidth = 100;
    Recorder r;
    row.SetListener(&r);
    for (int i = 0; i < 3; ++i) row.AddButton("x", false, false, 60);
    // The row has indices 0 to 2. Writing to 5 does nothing, and reading -1 gives false.
    row.SetButtonState(5, true);
    row.SetButtonState(1, true);
    Pump();
    EXPECT_FALSE(row.GetButtonState(-1));
    EXPECT_TRUE(row.GetButtonState(1));
    EXPECT_TRUE(r.calls.empty());
    // The position follows the width of 60 passed for the button before it, while preferredWidth
    // sets the size to 100.
    EXPECT_EQ(juce::Rectangle<int>(60, 0, 100, 22), row.GetButton(1)->getBounds());
}

TEST(Widgets, SeparatorNeverTouchesTheOuterColumns)
{
    MySeparatorH s;
    s.setSize(10, 6);
    // The image starts fully transparent, so any alpha above 0 was painted.
    juce::Image img(juce::Image::ARGB, 10, 6, true);
    juce::Graphics g(img);
    s.paint(g);
    // In a width of 10 the line covers columns 1 to 8 and rows 0 and 1; columns 0 and 9 and row 2
    // stay empty.
    EXPECT_EQ(0, img.getPixelAt(0, 0).getAlpha());
    EXPECT_EQ(0, img.getPixelAt(9, 1).getAlpha());
    EXPECT_NE(0, img.getPixelAt(1, 0).getAlpha());
    EXPECT_NE(0, img.getPixelAt(8, 1).getAlpha());
    EXPECT_EQ(0, img.getPixelAt(4, 2).getAlpha());
}
