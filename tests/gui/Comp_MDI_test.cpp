// The MDI line's history and text rules, and the history's round trip
// through the settings file.
#include "gui/gcodelist/Comp_GCode.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The variable exists only so that the assignment runs during static initialisation, before any
// test. JUCE takes a program with a non-null createInstance for a standalone application; the
// factory itself makes no application object.
const bool factorySet = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// Index 0 is the newest line, so the expected lists below read from newest to oldest.
std::vector<juce::String> Texts(const Comp_MDI& mdi)
{
    std::vector<juce::String> out;
    for (int i = 0; i < mdi.GetHistoryCount(); ++i) out.push_back(mdi.GetHistoryLineCopy(i));
    return out;
}
}

TEST(Comp_MDI, RememberKeepsFiftyNewestFirstWithoutNearRepeats)
{
    Comp_GCode panel;
    Comp_MDI& mdi = panel.GetMDI();
    for (int i = 0; i < 4; ++i) mdi.RememberLine("G0 X1", 0);
    EXPECT_EQ(mdi.GetHistoryCount(), 1);
    mdi.RememberLine("G0 X2", 0);
    mdi.RememberLine("G0 X3", 0);
    mdi.RememberLine("G0 X1", 0);   // third newest: not again
    // The refused repeat also leaves the order alone: "G0 X1" stays last and does not move to the
    // front.
    EXPECT_EQ(Texts(mdi), (std::vector<juce::String>{ "G0 X3", "G0 X2", "G0 X1" }));
    mdi.ClearHistory();
    // Runs one past the limit, adding X0 to X50, so exactly one line must drop out. The literal
    // texts below hold only for a limit of 50.
    for (int i = 0; i <= Comp_MDI::historyLimit; ++i) mdi.RememberLine("G0 X" + juce::String(i), 0);
    EXPECT_EQ(mdi.GetHistoryCount(), Comp_MDI::historyLimit);
    EXPECT_EQ(mdi.GetHistoryLineCopy(0), "G0 X50");
    EXPECT_EQ(mdi.GetHistoryLineCopy(Comp_MDI::historyLimit - 1), "G0 X1");   // the oldest went
    EXPECT_EQ(mdi.GetHistoryLine(Comp_MDI::historyLimit), nullptr);
}

TEST(Comp_MDI, DecimalCommasOnlyInNumbers)
{
    // A comma becomes a point only between the digits of a plain word. Text in parentheses, after
    // a semicolon or in brackets is kept, where a comma may separate arguments as in ATAN[1,2].
    // Lines that start with "/" or "!" are kept whole.
    const struct { const char* typed; const char* kept; } cases[] = {
        { "G0 X1,5", "G0 X1.5" },
        { "G1 X-0,25 Y3,75", "G1 X-0.25 Y3.75" },
        { "G0 X1 (MSG, 1,5 mm)", "G0 X1 (MSG, 1,5 mm)" },
        { "#1=[ATAN[1,2]]", "#1=[ATAN[1,2]]" },
        { "G0 X1,5 ;1,5", "G0 X1.5 ;1,5" },
        { "(1,5)", "(1,5)" },
        { "/G0 X1,5", "/G0 X1,5" },
        { "!1,5", "!1,5" },
    };
    for (const auto& c : cases) EXPECT_EQ(Comp_MDI::ConvertDecimalCommas(c.typed), c.kept) << c.typed;
}

TEST(Comp_MDI, TypingConvertsAndCountsLines)
{
    Comp_GCode panel;
    Comp_MDI& mdi = panel.GetMDI();
    // The second argument asks the editor to send its change message, which sets off the
    // conversion. The leading blanks go as well.
    mdi.setText("  G0 X1,5\nG1 Y2,5", true);
    // The editor tells its listeners through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(mdi.getText(), "G0 X1.5\nG1 Y2.5");
    EXPECT_EQ(mdi.GetLineCount(), 2);
}

struct MdiHistoryFileTest : TempFolderTest
{
};

// Saved with the settings (a temporary file renamed into place), read back in
// order; a typed line holding "|" comes back as typed.
TEST_F(MdiHistoryFileTest, HistoryRoundTripThroughTheSettingsFile)
{
    const juce::File file = dir.getChildFile("Settings.settings");
    Comp_GCode panel;
    Comp_MDI& mdi = panel.GetMDI();
    mdi.RememberLine("G0 X1", 0);
    mdi.RememberLine("(MSG, a|b)", 0);
    mdi.RememberLine("G1 X2\nG1 Y3", 0);
    // SaveMdiHistory and LoadMdiHistory take no arguments; the test hands them the panel and the
    // store through these global pointers, which must be set before the calls.
    MdiHistoryPanelInstance = &mdi;
    {
        MySettings store(file, "Settings");
        store.saveDelay = -1;
        MySettingsInstance = &store;
        SettingsData::SaveMdiHistory();
        ASSERT_TRUE(store.Save());
        // The store is a local of this block, so the pointer is cleared before it goes out of
        // scope.
        MySettingsInstance = nullptr;
    }
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles), 1);   // no temporary file left
    // With the history emptied, the lines compared at the end can only come from the file.
    mdi.ClearHistory();
    {
        // A second store on the same file holds nothing in memory from the first.
        MySettings store(file, "Settings");
        MySettingsInstance = &store;
        SettingsData::LoadMdiHistory();
        MySettingsInstance = nullptr;
    }
    MdiHistoryPanelInstance = nullptr;
    // Loading must keep the newest line first; putting the lines back one by one in file order
    // could turn the list round. The two-line entry returns as one entry.
    EXPECT_EQ(Texts(mdi), (std::vector<juce::String>{ "G1 X2\nG1 Y3", "(MSG, a|b)", "G0 X1" }));
}
