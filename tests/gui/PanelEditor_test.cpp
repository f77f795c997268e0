// The call-out value editor: what it lets the user type, how it reads the
// text, the caption it shows, and the jog speed typed into it.
#include "core/SettingsData.h"
#include "gui/panels/Comp_JogPanel.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
struct PanelEditor : ::testing::Test
{
    SettingsData saved = SettingsDataInstance;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    void TearDown() override { SettingsDataInstance = saved; }

    // Types `text` at the caret, as the keyboard would; the editor hears of
    // the change at once rather than through the message loop.
    static void Type(Comp_Panel_Editor& e, const juce::String& text)
    {
        e.GetEditor().insertTextAtCaret(text);
        e.textEditorTextChanged(e.GetEditor());
    }
};
}

TEST_F(PanelEditor, RefusesWhatIsNotPartOfANumber)
{
    SettingsDataInstance.displayDoEval = 0;
    struct Case { const char* initial; const char* typed; const char* result; } cases[] = {
        { "", "1,5", "1.5" },      // decimal comma
        { "1.5", ".", "15." },     // the new point stays, the old one goes
        { "12", "x", "12" },       // a letter restores the text accepted last
        { "12", "-", "12" },       // an inner sign is removed
        { "", "-3", "-3" },        // a leading sign stays
        { "2", "*3", "2" },        // operators only when expressions are evaluated
    };
    for (const Case& c : cases)
    {
        Comp_Panel_Editor e(0, 926, c.initial);
        e.GetEditor().moveCaretToEnd();
        Type(e, c.typed);
        EXPECT_EQ(e.GetText(), c.result) << c.initial << " + " << c.typed;
    }
    SettingsDataInstance.displayDoEval = 1;
    Comp_Panel_Editor e(0, 926, "10");
    e.GetEditor().moveCaretToEnd();
    Type(e, "/4");
    EXPECT_EQ(e.GetText(), "10/4");
}

TEST(PanelEditorNumbers, ReadsWholeNumbersAndExpressionsOnly)
{
    struct Case { const char* text; bool evaluate, ok; double value; } cases[] = {
        { "12.5", false, true, 12.5 }, { "-0,25", false, true, -0.25 }, { "+3", false, true, 3 },
        { "-", false, false, 0 },      { ".", false, false, 0 },        { "", false, false, 0 },
        { "1.2.3", false, false, 0 },  { "10/4", false, false, 0 },     { "10/4", true, true, 2.5 },
        { "(2", true, false, 0 },      { "1/0", true, false, 0 },       { "", true, false, 0 },
    };
    for (const Case& c : cases)
    {
        double v = -99;
        EXPECT_EQ(Comp_Panel_Editor::ReadNumber(c.text, c.evaluate, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -99) << "untouched: " << c.text;
    }
}

// The caption names the axis itself, whatever the display order puts where.
TEST_F(PanelEditor, CaptionNamesTheAxisNotItsDisplaySlot)
{
    for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = 8 - i;
    EXPECT_EQ(Comp_Panel_Editor::CaptionFor(1, 0), "Y");
    EXPECT_EQ(Comp_Panel_Editor::CaptionFor(-1, 0), "");
    Comp_Panel_Editor e(2, 0, "1");
    EXPECT_EQ(e.GetCaptionText(), "Z");
    e.ShowRefusal("Not a number");
    EXPECT_EQ(e.GetCaptionText(), "Not a number");
    e.GetEditor().moveCaretToEnd();
    Type(e, "2");
    EXPECT_EQ(e.GetCaptionText(), "Z") << "typing again brings the caption back";
}

// A typed speed at or below the smallest one is the smallest one, never a
// default far faster than asked for.
TEST(JogSpeedEntry, SmallSpeedsAreTheSmallestNotAFastDefault)
{
    struct Case { const char* text; bool inch; double speed; } cases[] = {
        { "0", false, 0.01 },   { "0.5", false, 0.01 }, { "600", false, 10.0 },
        { "60", true, 25.4 },   { "100.00009", false, 1.6666 }, { "999999999999", false, 1000000.0 },
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Comp_JogPanel::SpeedFromText(c.text, c.inch), c.speed) << c.text;
    EXPECT_TRUE(std::isnan(Comp_JogPanel::SpeedFromText("-", false)));
}
