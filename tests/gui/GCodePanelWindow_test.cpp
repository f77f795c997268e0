// The G-code panel in a window of its own (needs a display: skipped without
// one): a long program scrolls to a selected row, the rows are drawn, and the
// MDI history opens its pop-up.
#include "gui/gcodelist/Comp_GCode.h"
#include "preview/GCode_Loader.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Set during static initialisation, before JUCE is first used by the test.
const bool factorySet = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// Paints, timers and posted messages are handled only while this loop runs, so each check on the
// window's state comes after a Pump.
void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
}

TEST(GCodePanelWindow, ScrollsDrawsAndShowsTheHistory)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) GTEST_SKIP() << "no display";
    // The static makes the settings load once per process, however often the test is repeated.
    static const bool loaded = (SettingsData::Load(), true);
    (void) loaded;
    InitCodeTables();
    Interpreter::LineListCls program;
    const int lines = 100000;
    // 99,999 moves plus the closing M30 make the 100,000 rows checked below.
    for (int i = 0; i < lines - 1; ++i) program.AddFormattedLine("G1 X%d Y%d F600 (row %d)", i % 100, i % 2, i);
    program.AddFormattedLine("M30");
    GCode_Loader loader(&program);
    loader.Start();
    // Loading runs on its own thread. The first check says that it ended within a minute, the
    // second that it ended with a usable result.
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    ASSERT_TRUE(loader.IsLoaded());

    auto panel = std::make_unique<Comp_GCode>(&loader, &program);
    juce::DocumentWindow window("G-code panel", juce::Colours::white, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar(false);
    // The window does not own the panel; the unique_ptr does. That is why the content is taken out
    // again at the end of the test.
    window.setContentNonOwned(panel.get(), false);
    window.setBounds(50, 50, 500, 700);
    window.setVisible(true);
    panel->RefreshLines();
    Pump(100);
    ASSERT_EQ(panel->GetLineCount(), lines);

    panel->SelectRow(lines / 2);
    Pump(50);
    juce::ListBox& list = panel->GetList();
    const juce::Rectangle<int> row = list.getRowPosition(lines / 2, true);
    // The row's position is relative to the list, so a centre inside the local bounds means the
    // list has scrolled to it.
    EXPECT_TRUE(list.getLocalBounds().contains(row.getCentre()));
    // The selected row is tinted blue over white.
    const juce::Image shot = list.createComponentSnapshot(row);
    // Sampled two pixels from the right edge at mid-height. An untinted white row would have equal
    // blue and red and fail.
    const juce::Colour c = shot.getPixelAt(row.getWidth() - 2, row.getHeight() / 2);
    EXPECT_GT(c.getBlue(), c.getRed());

    Comp_MDI& mdi = panel->GetMDI();
    mdi.RememberLine("G0 X1", 0);
    mdi.RememberLine("G1 X2\nG1 Y3", 0);
    panel->ShowMDIHistory();
    Pump(100);
    EXPECT_TRUE(mdi.IsHistoryShown());
    mdi.ClearHistory();
    // Emptying the history must also close the pop-up, which gets some time in the message loop to
    // go.
    Pump(300);
    EXPECT_FALSE(mdi.IsHistoryShown());
    window.clearContentComponent();
}
