// The texts of the pop-ups read in every colour set, judged on what is drawn:
// the typed-value box of the position and jog panels (its caption, its value
// and its refusal), the MDI line's history, the pop-up menus and the message
// boxes, each on the dark, medium and light sets and on a light and a dark
// custom set.
#include "ReadableText.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "gui/gcodelist/Comp_MDIHistory.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include <gtest/gtest.h>

namespace
{
struct ColourSet
{
    const char* name;
    int set;
    juce::uint32 customBase;
};
const ColourSet colourSets[] = {
    { "dark", 0, 0 },
    { "medium", 1, 0 },
    { "light", 2, 0 },
    { "custom light", 3, 0xFFE6E2D6u },
    { "custom dark", 3, 0xFF1C2630u },
};

struct PopupColours : ::testing::Test
{
    SettingsData saved{};
    MyLookAndFeel look;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        // The defaults of every setting (the menu size among them).
        static const bool loaded = (SettingsData::Load(), true);
        (void) loaded;
        saved = SettingsDataInstance;
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
    }
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        SettingsDataInstance = saved;
        ThemeColourTable::ResetCustomSet();
    }
    static void Use(const ColourSet& c)
    {
        SettingsDataInstance.displayColorSet = c.set;
        if (c.set == 3) ThemeColourTable::BuildFromBaseColour(3, juce::Colour(c.customBase));
    }
    static void Expect(juce::Component& drawn, const juce::String& what)
    {
        for (const juce::String& p : ReadableText::CheckDrawn(drawn)) ADD_FAILURE() << what << ": " << p;
    }
};
}

TEST_F(PopupColours, TheTypedValueBoxReadsInEverySet)
{
    for (const ColourSet& c : colourSets)
    {
        SCOPED_TRACE(c.name);
        Use(c);
        Comp_Panel_Editor editor(0, 926, "12.345");
        juce::CallOutBox box(editor, { 200, 200, 120, 40 }, nullptr);
        Expect(box, "value box");
        editor.ShowRefusal("Not a number");
        Expect(box, "refusal");
    }
}

// Every row of the history, the selected one on its highlight among them,
// in the box the MDI line opens it in.
TEST_F(PopupColours, TheMdiHistoryReadsInEverySet)
{
    const std::vector<MdiHistoryEntry> history = { { "G0 X10 Y20", 0 }, { "G1 Z-1 F300\nG1 X5", 0 }, { "M3 S12000", 0 } };
    for (const ColourSet& c : colourSets)
    {
        SCOPED_TRACE(c.name);
        Use(c);
        Comp_MDIHistory shown(history, nullptr);
        shown.setSize(300, 4 * 22);
        juce::CallOutBox box(shown, { 200, 200, 300, 30 }, nullptr);
        Expect(box, "MDI history");
        shown.GetList().selectRow(2);
        Expect(box, "MDI history, last row chosen");
    }
}

TEST_F(PopupColours, MenusAndMessageBoxesReadInEverySet)
{
    for (const ColourSet& c : colourSets)
    {
        SCOPED_TRACE(c.name);
        Use(c);
        // A menu as the position panels and the line list open it: an item
        // with a shortcut, an item turned off.
        juce::Image menu(juce::Image::ARGB, 240, 60, true);
        {
            juce::Graphics g(menu);
            look.drawPopupMenuBackground(g, 240, 60);
            look.drawPopupMenuItem(g, { 0, 4, 240, 24 }, false, true, false, false, false, "Work Position/To Value ...",
                                   "F9", nullptr, nullptr);
        }
        EXPECT_GE(ReadableText::InkContrast(menu, { 0, 4, 240, 24 }), 3.0);

        juce::AlertWindow alert("Firmware", "No firmware images are available for the update.",
                                juce::MessageBoxIconType::WarningIcon);
        alert.addButton("OK", 1);
        alert.setSize(400, 160);
        Expect(alert, "message box");
    }
}
