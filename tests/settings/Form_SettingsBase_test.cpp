// The settings page's row layout.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/MyTextEditor.h"
#include <gtest/gtest.h>

namespace
{
// Five rows, one for each way a row gets its width. A slider takes its preferredWidth, the heading
// and the text editor stretch to the right margin, and the plain button keeps the x, width and
// height it was given, so that only its y is laid out.
struct Page : Form_SettingsBase
{
    MySlider first, second;
    MyLabel heading;
    MyTextEditor fill;
    juce::TextButton plain;

    Page() : Form_SettingsBase(nullptr, "Title")
    {
        first.preferredWidth = second.preferredWidth = 100;
        plain.setBounds(300, 0, 40, 25);
        // The order of adding is the order of the rows from top to bottom. The casts give the
        // braced list one element type, without which it could not be deduced.
        for (juce::Component* c : { (juce::Component*) &first, (juce::Component*) &heading,
                                    (juce::Component*) &second, (juce::Component*) &fill, (juce::Component*) &plain })
            addAndMakeVisible(c);
    }
};
}

TEST(Form_SettingsBase, RowsFollowTheTitleRuleWithTheirGaps)
{
    Page p;
    p.setSize(600, 100);
    EXPECT_EQ(juce::Rectangle<int>(150, 48, 430, 6), p.getChildComponent(1)->getBounds());  // the rule
    // Rows are 22 high with 11 below them, so 65 leads to 98. After the heading the gap is 6: 98 +
    // 22 + 6 = 126. Then come 159 and 192, and the button's own 25 plus 11 end the page at 228.
    EXPECT_EQ(juce::Rectangle<int>(150, 65, 100, 22), p.first.getBounds());
    EXPECT_EQ(juce::Rectangle<int>(246, 65, 100, 22), p.first.GetUnitLabel()->getBounds());
    EXPECT_EQ(juce::Rectangle<int>(150, 98, 430, 22), p.heading.getBounds());
    EXPECT_EQ(126, p.second.getY());  // 6 px after a heading
    EXPECT_EQ(juce::Rectangle<int>(150, 159, 430, 22), p.fill.getBounds());
    EXPECT_EQ(juce::Rectangle<int>(300, 192, 40, 25), p.plain.getBounds());
    EXPECT_EQ(228, p.getHeight());
}

TEST(Form_SettingsBase, IndentSpaceAboveAndNarrowPages)
{
    Page p;
    p.first.SetIndent(30);
    p.first.SetSpaceAbove(20);
    p.second.preferredWidth = 400;
    p.setSize(280, 100);
    EXPECT_EQ(juce::Rectangle<int>(180, 85, 80, 22), p.first.getBounds());
    // The label is placed from the preferred width, not the narrowed one: 180 + 100 - 4 = 276,
    // although the slider itself was cut to 80 to end at 260, 20 px before the page's edge.
    EXPECT_EQ(juce::Rectangle<int>(276, 85, 100, 22), p.first.GetUnitLabel()->getBounds());
    EXPECT_EQ(110, p.second.getWidth());
}

TEST(Form_SettingsBase, RowsPastTheBudgetGetNoHeight)
{
    Form_SettingsBase p(nullptr, "Long");
    // Declared after the page, so the editors go first and each leaves its parent while that still
    // exists.
    std::vector<std::unique_ptr<MyTextEditor>> rows;
    for (int i = 0; i < 120; ++i)
    {
        rows.push_back(std::make_unique<MyTextEditor>());
        p.addAndMakeVisible(*rows.back());
    }
    p.setSize(600, 100);
    EXPECT_EQ(0, rows.back()->getHeight());
    EXPECT_EQ(48 + Form_SettingsBase::kHeightBudget, p.getHeight());
}
