// The panel and row bases: number texts, the position marker, the override
// row's buttons and slider, and colours that follow the theme until set by hand.
#include "gui/panels/Comp_BasePanelOvrd.h"
#include "gui/panels/Comp_BaseValue.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Saves the colour set around each test; the panels themselves are created in the test bodies.
struct PanelBases : ::testing::Test
{
    int savedSet = 0;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        savedSet = SettingsDataInstance.displayColorSet;
    }
    void TearDown() override { SettingsDataInstance.displayColorSet = savedSet; }
    static void Click(juce::Button& b)
    {
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
};

// Counts the calls only, so a test can tell whether a change was announced and not merely stored.
struct CountingListener final : Comp_BasePanelOvrd::PanelOvrdListener
{
    int calls = 0;
    void OverrideChanged(Comp_BasePanelOvrd*) override { ++calls; }
};
}

TEST_F(PanelBases, PanelNumbersAndDecimals)
{
    Comp_BasePanel panel;
    panel.SetDecimals(3);
    EXPECT_EQ(panel.GetValueText(), "---") << "a fresh panel holds no value";
    panel.SetValue(12.345);
    EXPECT_EQ(panel.GetValueText(), "12.345");
    // The value is not set again, so the panel must format the stored 12.345 anew, which gives
    // 12.35.
    panel.SetDecimals(2);
    EXPECT_EQ(panel.GetValueText(), "12.35") << "new decimals show at once, not at the next change";
    // Infinity counts as no value and brings back the dashes of a fresh panel.
    panel.SetValue(INFINITY);
    EXPECT_EQ(panel.GetValueText(), "---");
}

TEST_F(PanelBases, ValueRowTexts)
{
    // With -1 decimals the row is a truth value: 0.5 is True, 0 and -5 are False. With 0 decimals
    // a half goes to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    struct Case { double v; int decimals; const char* text; } cases[] = {
        { 0.0, -1, "False" }, { -5.0, -1, "False" }, { 0.5, -1, "True" }, { 2.5, 0, "2" }, { 3.5, 0, "4" },
        { -2.5, 0, "-2" },    { 1.25, 3, "1.250" },  { INFINITY, 2, "---" }, { NAN, 0, "---" },
    };
    Comp_BaseValue row;
    for (const Case& c : cases)
    {
        row.SetValue(c.v, c.decimals);
        EXPECT_EQ(row.GetValueText(), c.text) << c.v << " with " << c.decimals;
    }
}

TEST_F(PanelBases, MarkerStaysOnThePanelAndNeedsARange)
{
    Comp_BasePanel panel;
    // A width of 203 leaves the marker 200 pixels of travel, so the expected positions are whole:
    // the middle of the range is 100 and the far end 200.
    panel.setSize(203, 44);
    panel.SetMarkerShown(true);
    panel.SetMarkerMinimum(0);
    // A span this small counts as no range at all, so there is nothing to divide by and no marker.
    panel.SetMarkerMaximum(0.00005);
    panel.SetMarkerValue(0);
    EXPECT_TRUE(panel.GetMarkerBounds().isEmpty()) << "no range, no marker";
    panel.SetMarkerMaximum(100);
    panel.SetMarkerValue(50);
    EXPECT_FLOAT_EQ(panel.GetMarkerBounds().getX(), 100.0f);
    EXPECT_FLOAT_EQ(panel.GetMarkerBounds().getY(), 36.0f);
    panel.SetMarkerValue(250);
    EXPECT_FLOAT_EQ(panel.GetMarkerBounds().getX(), 200.0f) << "beyond the range it stays at the edge";
    // Below the range the marker is held at the left edge, just as 250 was held at the right one.
    panel.SetMarkerValue(-50);
    EXPECT_FLOAT_EQ(panel.GetMarkerBounds().getX(), 0.0f);
    // NaN cannot be held at an edge as the two values before were, so the marker disappears.
    panel.SetMarkerValue(NAN);
    EXPECT_TRUE(panel.GetMarkerBounds().isEmpty());
    panel.SetMarkerShown(false);
    // 50 lies well inside the range, so the empty bounds come from the marker being switched off.
    panel.SetMarkerValue(50);
    EXPECT_TRUE(panel.GetMarkerBounds().isEmpty());
}

TEST_F(PanelBases, OverrideButtonsStepAndClamp)
{
    Comp_BasePanelOvrd panel;
    panel.setSize(400, 77);
    CountingListener listener;
    panel.SetOverrideListener(&listener);
    // A step is 0.10 within 0.01 to 2.50. From the bottom 0.01 it leads to 0.10, not 0.11; 2.45
    // stops at 2.50 and 0.05 at 0.01.
    struct Case { double from; juce::Button* button; double to; } cases[] = {
        { 0.01, &panel.GetIncreaseButton(), 0.10 }, { 0.10, &panel.GetIncreaseButton(), 0.20 },
        { 2.45, &panel.GetIncreaseButton(), 2.50 }, { 0.05, &panel.GetDecreaseButton(), 0.01 },
        { 1.70, &panel.GetResetButton(), 1.00 },
    };
    for (const Case& c : cases)
    {
        panel.SetOverride(c.from);
        Click(*c.button);
        EXPECT_NEAR(panel.GetOverride(), c.to, 1e-9) << c.from;
    }
    // At least one call for each of the five clicks. The bound is open upwards because setting the
    // starting value may be announced too.
    EXPECT_GE(listener.calls, 5) << "every change that took place is told";
    // The reset is the last case, so the panel is left at exactly 100 percent.
    EXPECT_EQ(panel.GetPercentText(), "100.0%");
}

TEST_F(PanelBases, DraggingMovesOnlyThePercentUntilRelease)
{
    Comp_BasePanelOvrd panel;
    panel.setSize(400, 77);
    CountingListener listener;
    panel.SetOverrideListener(&listener);
    // The synchronous notification makes the slider call its listeners before setValue returns, so
    // the text can be checked without running the message loop.
    panel.GetSlider().setValue(150.0, juce::sendNotificationSync);
    EXPECT_EQ(panel.GetPercentText(), "150.0%");
    // The factor is still the initial 1.0 and the listener has heard nothing: a half-finished drag
    // must not reach the machine.
    EXPECT_DOUBLE_EQ(panel.GetOverride(), 1.0);
    EXPECT_EQ(listener.calls, 0);
    // Stands in for letting go of the mouse, which is the moment the 150 percent becomes a factor
    // of 1.5 and is announced once.
    panel.sliderDragEnded(&panel.GetSlider());
    EXPECT_DOUBLE_EQ(panel.GetOverride(), 1.5);
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(PanelBases, OverrideRowCollapses)
{
    juce::Component parent;
    Comp_BasePanelOvrd panel;
    parent.addAndMakeVisible(panel);
    EXPECT_EQ(panel.GetPreferredHeight(), 77);
    panel.SetOverrideVisible(false);
    EXPECT_EQ(panel.GetPreferredHeight(), 44);
    // isVisible reads the slider's own flag, so it answers correctly although nothing here is on
    // the screen.
    EXPECT_FALSE(panel.GetSlider().isVisible());
    panel.SetOverrideVisible(true);
    EXPECT_TRUE(panel.GetSlider().isVisible());
}

TEST_F(PanelBases, ThemeChangesReachOnlyPanelsNotColouredByHand)
{
    SettingsDataInstance.displayColorSet = 0;
    Comp_BasePanel themed, byHand;
    // Set by hand while colour set 0 is still current, so the switch to set 2 has a chance to
    // overwrite it.
    byHand.SetTextColour(juce::Colour(0xFF123456u));
    SettingsDataInstance.displayColorSet = 2;
    // Both panels get the same refresh. The themed one must take entry 4 of the new set, and the
    // other must keep its colour.
    themed.UpdateState();
    byHand.UpdateState();
    EXPECT_EQ(themed.GetTextColour(), ThemeColourTable::Get(4, 2));
    EXPECT_EQ(byHand.GetTextColour(), juce::Colour(0xFF123456u));
}

// The header's value label spans the whole header, the icon button included:
// a press on the button must reach the button, not the label.
TEST_F(PanelBases, TheHeaderButtonTakesThePressOverTheLabel)
{
    Comp_BasePanelOvrd panel;
    // getComponentAt passes over invisible components, so the panel has to be marked visible even
    // without a window.
    panel.setVisible(true);
    panel.setBounds(0, 0, 300, 77);
    // The middle of the icon button at the left of the 44 high header, where label and button
    // overlap.
    const juce::Point<int> iconCentre(22, 22);
    juce::Component* hit = panel.getComponentAt(iconCentre);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(dynamic_cast<juce::Button*>(hit), nullptr) << "the press lands on " << hit->getName();
    // The row has to be open for the checks below, as buttons in a closed row could not be hit.
    EXPECT_TRUE(panel.IsOverrideVisible());
    // The override row's own buttons lie over its percent label too.
    for (juce::Button* b : { &panel.GetDecreaseButton(), &panel.GetIncreaseButton(), &panel.GetResetButton() })
        EXPECT_EQ(panel.getComponentAt(b->getBounds().getCentre()), b);
}

// The number's foot stays above the marker's row, so the marker never reads
// as a decimal point.
TEST_F(PanelBases, TheNumberClearsTheMarkerRow)
{
    Comp_BasePanelOvrd panel;
    panel.setVisible(true);
    panel.setBounds(0, 0, 300, 44);
    panel.SetValue(12.5);
    // Far enough to the right to miss the icon button, so the component found there is the value
    // label.
    auto* label = dynamic_cast<juce::Label*>(panel.getComponentAt(juce::Point<int>(200, 20)));
    ASSERT_NE(label, nullptr);
    const juce::Font font = label->getFont();
    const int textBottom = label->getBottom() - label->getBorderSize().getBottom();
    // Digits stand on the baseline and do not reach into the descent, so the descent is taken off
    // the lower edge of the text area to get the foot of the number.
    const float baseline = (float) textBottom - font.getDescent();
    panel.SetMarkerShown(true);
    panel.SetMarkerMinimum(0);
    panel.SetMarkerMaximum(10);
    panel.SetMarkerValue(5);
    // y grows downwards, so a baseline no greater than the marker's top means that the number ends
    // above it.
    EXPECT_LE(baseline, panel.GetMarkerBounds().getY());
}
