// Position panels against the simulated machine's position, in millimetres
// and inches, and the limit colours of their icon and marker.
#include "../motion/EngineTestMachine.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>

namespace
{
// Runs position panels and their tab against a simulated machine and checks the text, marker
// place, limit colours, row layout and refusals they give. The tests write the display settings
// straight into the global SettingsDataInstance before they build a component, and the fixture
// puts the saved copy back after each test. Tests that need a live machine start an
// EngineTestMachine, open the recorder and wait for firmwareAccepted before they run G-code. A
// panel is put on screen first and then refreshed by an explicit UpdateState call before its text
// is read.
struct PositionPanels : ::testing::Test
{
    // Copied while the fixture is constructed, ahead of SetUp, so TearDown has real values to put
    // back even when SetUp skips the test.
    SettingsData saved = SettingsDataInstance;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    void TearDown() override { SettingsDataInstance = saved; }
    // Panels refresh only while they are on screen.
    static void Show(juce::Component& c, int w, int h)
    {
        c.setSize(w, h);
        c.addToDesktop(0);
        c.setVisible(true);
    }
};
}

TEST_F(PositionPanels, ShowTheSimulatedPositionInMillimetresAndInches)
{
    EngineTestMachine m;
    ASSERT_TRUE(m.started);
    m.OpenRecorder();
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().firmwareAccepted; }));
    SettingsDataInstance.displayNumberOfDecimals = 3;
    // A run handed over while the engine still takes in the new controller
    // may end without moving; the move is simply asked for again.
    bool there = false;
    // The attempt number is also the count of completions to wait for, because every pass hands
    // over one more run: the second pass waits for the second completion.
    for (int attempt = 1; attempt <= 5 && !there; ++attempt)
    {
        ASSERT_TRUE(MotionEngineInstance->RunCode("G90 G0 X25.4 Y12.7 A90\nG4 P0.1", &EngineTestMachine::OnCompleted));
        ASSERT_TRUE(m.WaitCompleted(attempt));
        // The position is polled because it reaches the snapshot separately from the completion. A
        // timeout here only ends this attempt; five of them fail at the assertion below.
        there = EngineTestMachine::WaitFor(
            [] { return std::fabs(ControllerStateInstance->Snapshot().machinePos[0] - 25.4) < 1e-6; }, 1000);
    }
    ASSERT_TRUE(there) << ControllerStateInstance->Snapshot().machinePos[0];

    // With units 1 the linear axes are divided by 25.4: 25.4 becomes 1.000 and 12.7 becomes 0.500.
    // Axis 3 stays at 90.000, since an angle has no inch form. Axis 2 was not part of the move and
    // reads 0.000.
    struct Case { int axis, mode, units; const char* text; } cases[] = {
        { 0, Comp_PositionPanel::Machine, 0, "25.400" }, { 0, Comp_PositionPanel::Machine, 1, "1.000" },
        { 1, Comp_PositionPanel::Work, 0, "12.700" },    { 1, Comp_PositionPanel::Work, 1, "0.500" },
        { 3, Comp_PositionPanel::Machine, 1, "90.000" }, { 2, Comp_PositionPanel::Motors, 0, "0.000" },
        { 0, Comp_PositionPanel::GCode, 0, "---" },
    };
    for (const Case& c : cases)
    {
        SettingsDataInstance.units = c.units;
        Comp_PositionPanel panel(c.axis, c.mode);
        Show(panel, 200, 44);
        panel.UpdateState();
        EXPECT_EQ(panel.GetValueText(), c.text) << "axis " << c.axis << " mode " << c.mode << " units " << c.units;
    }
    // The marker stays in millimetres whatever the display units.
    SettingsDataInstance.units = 1;
    Comp_PositionPanel x(0, Comp_PositionPanel::Machine);
    Show(x, 223, 44);
    x.UpdateState();
    const double min = SettingsDataInstance.motionLimitNeg[0], max = SettingsDataInstance.motionLimitPos[0];
    // The panel is 223 wide and the marker's scale is 220. Limits of 0 and 254, for instance,
    // would put 25.4 at 220 * 0.1 = 22, while a marker fed with the displayed 1.000 would stand
    // near 0.87.
    EXPECT_NEAR(x.GetMarkerBounds().getX(), 220.0 * (25.4 - min) / (max - min), 1e-3);
}

TEST_F(PositionPanels, LimitColours)
{
    const juce::Colour normal = ThemeColourTable::Current(4);
    // Equal limits (0, 0) mean that none are set, so the colour stays normal. A position exactly
    // on a limit already counts as reached: -10 is red like -12, and 10 takes the upper limit's
    // own colour.
    struct Case { double pos, min, max; juce::Colour colour; } cases[] = {
        { 5, 0, 0, normal },     { 5, -10, 10, normal }, { -10, -10, 10, juce::Colour(0xFFFF0000u) },
        { -12, -10, 10, juce::Colour(0xFFFF0000u) },     { 10, -10, 10, juce::Colour(0xFFDC143Cu) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Comp_PositionPanel::LimitColour(c.pos, c.min, c.max), c.colour) << c.pos;
}

// The settings accept 9 in the display order, which names no axis.
TEST_F(PositionPanels, PagesStackTheDisplayOrderWithGaps)
{
    SettingsDataInstance.displayNumberOfPosRows = 4;
    // Each slot is one row: axis 2 in row 0, gaps in rows 1 and 2, axis 0 in row 3. Axis 1 comes
    // fifth, past the four rows shown, and is hidden.
    const int order[9] = { 2, 9, -1, 0, 1, 3, 4, 5, 6 };
    for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = order[i];
    Comp_PositionPanels page(Comp_PositionPanel::Work);
    page.setSize(300, 4 * 44 + 5);
    EXPECT_EQ(page.GetPanel(2)->GetRow(), 0);
    EXPECT_EQ(page.GetPanel(2)->getBounds(), juce::Rectangle<int>(2, 0, 280, 44));
    EXPECT_EQ(page.GetPanel(0)->GetRow(), 3);
    EXPECT_EQ(page.GetPanel(0)->getY(), 3 * 44) << "9 and -1 both leave a gap";
    EXPECT_FALSE(page.GetPanel(1)->isVisible()) << "beyond the rows shown";
    EXPECT_EQ(page.GetPanel(9), nullptr);
}

TEST_F(PositionPanels, TabKeepsItsChoiceAndSizesThePages)
{
    // Set before the tab is built, because the constructor picks its first page from it.
    SettingsDataInstance.displayTabPos = 2;
    SettingsDataInstance.displayNumberOfPosRows = 3;
    Comp_PositionTab tab;
    tab.setSize(300, 3 * 44 + 33);
    EXPECT_EQ(tab.getCurrentTabIndex(), 2);
    EXPECT_EQ(tab.getTabNames(), juce::StringArray({ "Work", "Machine", "Motors", "GCode" }));
    // The tab is 165 high and the page 137, so 28 pixels stay outside the page.
    EXPECT_EQ(tab.GetMotorsPage().getHeight(), 3 * 44 + 5);
    // Changing the page writes the choice back to the settings at once, with no separate save
    // step.
    tab.setCurrentTabIndex(3);
    EXPECT_EQ(SettingsDataInstance.displayTabPos, 3);
}

TEST_F(PositionPanels, GCodePanelHidesItsMarkerWithoutAPreview)
{
    // The dashes are expected only while no loader exists, so one left behind by another test has
    // to stop this test here.
    ASSERT_EQ(GCode_LoaderInstance, nullptr);
    Comp_PositionPanel p(0, Comp_PositionPanel::GCode);
    Show(p, 200, 44);
    p.UpdateState();
    EXPECT_FALSE(p.IsMarkerShown());
    EXPECT_EQ(p.GetValueText(), "---") << "nothing selected: no made-up zero";
}

// A typed value that is not a number, or one typed while the machine moves,
// is refused in the editor and nothing is run.
TEST_F(PositionPanels, EntryRefusedForANonNumberAndWhileTheMachineMoves)
{
    EngineTestMachine m;
    ASSERT_TRUE(m.started);
    m.OpenRecorder();
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().firmwareAccepted; }));
    SettingsDataInstance.displayDoEval = 0;
    Comp_PositionPanel work(0, Comp_PositionPanel::Work);
    for (const char* text : { "-", "", "1.2.3" })
    {
        Comp_Panel_Editor editor(0, 926, {});
        editor.GetEditor().setText(text, false);
        EXPECT_FALSE(work.ApplyEditor(editor)) << text;
        EXPECT_EQ(editor.GetCaptionText(), "Not a number") << text;
    }
    // Five millimetres at 300 mm/min take at least a second, which leaves time to try the entry
    // while the machine still moves.
    ASSERT_TRUE(MotionEngineInstance->RunCode("G90 G1 X5 F300", &EngineTestMachine::OnCompleted));
    // RunCode returns before the motion begins, so without this wait the entry could be tried on a
    // machine at rest.
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return MotionEngineInstance->IsEngineActive(); }, 2000));
    Comp_Panel_Editor editor(0, 926, "5");
    EXPECT_FALSE(work.ApplyEditor(editor));
    EXPECT_EQ(editor.GetCaptionText(), "Not while the machine runs");
    // Lets the run finish before the simulated machine is destroyed at the end of the test.
    ASSERT_TRUE(m.WaitCompleted(1));
}
