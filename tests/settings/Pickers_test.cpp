// The address pickers: fields shown from a value, typed input held to a byte,
// malformed input refused, the whole address reported.
#include "settings/widgets/MyColorPicker.h"
#include "settings/widgets/MyIPComponent.h"
#include "settings/widgets/MyMACComponent.h"
#include "SettingsTestSupport.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include <gtest/gtest.h>

using settings_test::Pump;
using settings_test::Recorder;

namespace
{
// Checks the IP, MAC and colour pickers by editing their fields as a user would and comparing the
// shown text with the value reported to a Recorder. Keys go in one at a time with a short Pump
// after each, because a field may rewrite its text in response; the caret is moved to the end
// again for the same reason. In both address pickers field 0 is the lowest byte of the number.
void TypeInto(juce::TextEditor& field, const juce::String& keys)
{
    field.grabKeyboardFocus();
    for (auto c : keys)
    {
        field.moveCaretToEnd();
        field.insertTextAtCaret(juce::String::charToString(c));
        Pump(10);
    }
}

// Inserting an empty string over the selection deletes it, as a user's delete would, and so runs
// the field's change handling.
void ClearField(juce::TextEditor& field)
{
    field.selectAll();
    field.insertTextAtCaret({});
    Pump(10);
}
}

TEST(Pickers, IPShowsAndReturnsItsAddress)
{
    MyIPComponent ip;
    ip.SetAddress(0x0100000a);  // 10.0.0.1
    EXPECT_EQ(juce::String("10"), ip.GetField(0).getText());
    EXPECT_EQ(juce::String("1"), ip.GetField(3).getText());
    EXPECT_EQ(0x0100000au, ip.GetAddress());
    EXPECT_EQ(juce::Rectangle<int>(150, 0, 45, 22), ip.GetField(3).getBounds());
}

// Each case starts from a cleared field, which already shows "0"; the first digit replaces that
// zero, so "7" does not become "07".
TEST(Pickers, IPFieldsHoldABytePerField)
{
    struct Case { int field; const char* keys; const char* shown; } cases[] = {
        { 3, "259", "255" },   // 25 then 9 turns into 255
        { 3, "1234", "123" },  // a fourth digit is refused
        { 0, "7a.", "7" },     // letters and dots are refused
    };
    for (const auto& c : cases)
    {
        MyIPComponent ip;
        Recorder r;
        ip.SetListener(&r);
        ip.SetAddress(0);
        ClearField(ip.GetField(c.field));
        TypeInto(ip.GetField(c.field), c.keys);
        EXPECT_EQ(juce::String(c.shown), ip.GetField(c.field).getText()) << c.keys;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(r.calls.empty());
        // Field 3 with 255 gives 255 << 24, which the listener receives as the negative int
        // -16777216; hence the cast in the next check.
        const uint32_t expected = (uint32_t) juce::String(c.shown).getIntValue() << (8 * c.field);
        EXPECT_EQ("int " + std::to_string((int) expected), r.calls.back()) << c.keys;
    }
}

TEST(Pickers, ClearedFieldShowsZeroAtOnce)
{
    MyIPComponent ip;
    Recorder r;
    ip.SetListener(&r);
    ip.SetAddress(0x04030201);
    ClearField(ip.GetField(1));
    EXPECT_EQ(juce::String("0"), ip.GetField(1).getText());
    EXPECT_EQ("int " + std::to_string(0x04030001), r.calls.back());
}

TEST(Pickers, MACIsUpperCaseHexWithoutLeadingZeros)
{
    MyMACComponent mac;
    Recorder r;
    mac.SetListener(&r);
    mac.SetAddress(0x0000050403020a);
    EXPECT_EQ(juce::String("A"), mac.GetField(0).getText());
    EXPECT_EQ(juce::String("0"), mac.GetField(5).getText());
    EXPECT_EQ(0x0000050403020au, mac.GetAddress());
    ClearField(mac.GetField(5));
    TypeInto(mac.GetField(5), "fg");  // g is no hex digit
    EXPECT_EQ(juce::String("F"), mac.GetField(5).getText());
    TypeInto(mac.GetField(5), "f");
    EXPECT_EQ(juce::String("FF"), mac.GetField(5).getText());
    // Field 5 is the top byte, FF << 40, so the address needs 64 bits.
    EXPECT_EQ("mac " + std::to_string(0xff050403020aull), r.calls.back());
}

TEST(Pickers, ColourLivesInTheSwatchAndSetColourIsSilent)
{
    MyColorPicker p;
    Recorder r;
    p.SetListener(&r);
    p.SetColour(0x80123456u);
    // Gives a report that was posted late the chance to arrive, so that the empty list means
    // something.
    Pump();
    EXPECT_EQ(0x80123456u, p.GetColour());
    EXPECT_TRUE(r.calls.empty());
}

namespace
{
// Looks only at the direct children of the top-level windows, where the call-out box holds its
// content. Returns null when no selector is open.
juce::ColourSelector* FindOpenSelector()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        for (auto* child : desktop.getComponent(i)->getChildren())
            if (auto* s = dynamic_cast<juce::ColourSelector*>(child)) return s;
    return nullptr;
}
}

TEST(Pickers, SelectorChangesReportTheColourAndOutliveNoPicker)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    juce::Component parent;
    parent.setSize(300, 40);
    auto picker = std::make_unique<MyColorPicker>();
    picker->setBounds(10, 10, 190, 22);
    parent.addAndMakeVisible(*picker);
    parent.addToDesktop(0);
    parent.setVisible(true);
    Recorder r;
    picker->SetListener(&r);
    picker->SetColour(0xff102030u);
    picker->OpenSelector();
    Pump(100);
    juce::ColourSelector* selector = FindOpenSelector();
    ASSERT_NE(nullptr, selector);
    // Drops whatever setting up and opening reported, so the last call belongs to the change
    // below.
    r.calls.clear();
    selector->setCurrentColour(juce::Colour(0xff405060u), juce::sendNotificationSync);
    Pump(50);
    // The expected value is read back from the selector, which may not keep exactly the colour it
    // was given.
    const uint32_t shown = selector->getCurrentColour().getARGB();
    EXPECT_NE(0xff102030u, shown);
    EXPECT_EQ(shown, picker->GetColour());
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ("int " + std::to_string((int) shown), r.calls.back());

    // The form closes while the selector is still open: later changes must
    // not reach the picker that is gone.
    picker.reset();
    selector->setCurrentColour(juce::Colour(0xff000000u), juce::sendNotificationSync);
    Pump(50);
    if (auto* box = selector->findParentComponentOfClass<juce::CallOutBox>()) box->dismiss();
    // Dismissing is asynchronous; the box closes in here, and the selector must not be used
    // afterwards.
    Pump(50);
}
