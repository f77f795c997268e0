/*
 * Gives settings pages their common frame: a title, unit conversion that follows the settings
 * copy, and a layout that stacks the visible children from top to bottom. Rows follow child order,
 * so the order in which a page adds its widgets decides where they appear. Without an owner dialog
 * there is no copy, and values count as millimetres.
 */
#include "settings/Form_SettingsBase.h"
#include "core/Units.h"
#include "settings/Form_Settings.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/WidgetTheme.h"
#include "core/SettingsData.h"

Form_SettingsBase::Form_SettingsBase(Form_Settings* owner, const juce::String& titleText)
    : dialog(owner), settings(owner != nullptr ? owner->GetSettingsCopy() : nullptr)
{
    title.setText(titleText, juce::dontSendNotification);
    title.setFont(juce::Font(20.0f, juce::Font::bold));
    title.setJustificationType(juce::Justification::centredLeft);
    title.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    addAndMakeVisible(title);
    addAndMakeVisible(titleRule);
}

Form_SettingsBase::~Form_SettingsBase() = default;

bool Form_SettingsBase::InInches() const
{
    return settings != nullptr && Units::IsInch(settings->units);
}

juce::String Form_SettingsBase::UnitText() const
{
    return InInches() ? "in" : "mm";
}

double Form_SettingsBase::ToDisplay(double value) const
{
    return Units::ToShown(value, InInches());
}

double Form_SettingsBase::FromDisplay(double value) const
{
    return Units::FromShown(value, InInches());
}

void Form_SettingsBase::resized()
{
    const int w = getWidth();
    title.setBounds(150, 15, w - 170, 22);
    int y = 48;
    int budget = kHeightBudget;
    // Cuts a gap to what the budget still holds. With 8 left, a wanted 11 moves y by 8 and leaves
    // 0; later rows then get height 0 and y stops growing.
    auto gapAfter = [&](int wanted) {
        if (budget > wanted - 1)
        {
            y += wanted;
            budget -= wanted;
        }
        else
        {
            y += budget;
            budget = 0;
        }
    };
    for (auto* child : getChildren())
    {
        if (!child->isVisible() || child == &title) continue;
        if (auto* widget = dynamic_cast<MyBaseComp*>(child))
        {
            const int h = juce::jmin(widget->preferredHeight, budget);
            if (widget->preferredWidth == 0)
                child->setBounds(150, y, w - 170, h);
            else
            {
                const int above = juce::jmin(widget->GetSpaceAbove(), budget);
                y += above;
                budget -= above;
                const int x = 150 + widget->GetIndent();
                // A widget keeps 20 px free at the page's right edge. On a page 583 wide with no
                // indent, 583 - 20 - 150 = 413 px remain, so a preferred width of 500 is cut to
                // 413 and one of 100 stays.
                child->setBounds(x, y, juce::jmin(juce::jmax(w - 20 - x, 0), widget->preferredWidth), h);
                // After the widget: an attached unit label follows its widget's
                // moves and would otherwise end up left of it.
                widget->GetUnitLabel()->setBounds(x + widget->preferredWidth - 4, y, 100, widget->preferredHeight);
            }
            y += h;
            budget -= h;
            gapAfter(dynamic_cast<MyLabel*>(child) != nullptr ? 6 : 11);
        }
        else if (dynamic_cast<juce::Label*>(child) != nullptr)
            continue;  // captions and unit labels: placed by their widgets
        else
        {
            // Other components keep their own x, width and, while the budget lasts, height; only y
            // is assigned.
            const int h = juce::jmin(child->getHeight(), budget);
            child->setBounds(child->getX(), y, child->getWidth(), h);
            y += h;
            budget -= h;
            gapAfter(11);
        }
    }
    // setSize calls resized again. The second pass reaches the same y, because y does not depend
    // on the page's height, and this test then ends the recursion.
    if (getHeight() != y) setSize(w, y);
}
