/*
 * Shows a caption and a number in one row and rewrites the number only when the value or the
 * decimals change. The setters for either meet in the two-argument SetValue, which formats through
 * FormatValue; UpdateState renews a colour that follows the theme.
 */
#include "gui/panels/Comp_BaseValue.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <cmath>

namespace
{
using Translation::Tr;
}

Comp_BaseValue::Comp_BaseValue()
    : textColour(InitialThemedColour()), decimals(SettingsDataInstance.displayNumberOfDecimals)
{
    valueFont.setHeight(28.0f);
    captionLabel.setFont(captionFont);
    captionLabel.setJustificationType(juce::Justification::centredLeft);
    captionLabel.setText("Name:", juce::dontSendNotification);
    valueLabel.setFont(valueFont);
    valueLabel.setJustificationType(juce::Justification::bottomRight);
    // Matches the initial value 0: SetValue(0) with the same decimals returns early and would
    // leave an empty label.
    valueLabel.setText(FormatValue(0.0, decimals), juce::dontSendNotification);
    for (juce::Label* l : { &captionLabel, &valueLabel })
    {
        l->setEditable(false);
        l->addMouseListener(this, false);
        addAndMakeVisible(*l);
    }
    SetTextColour(textColour.colour);
}

Comp_BaseValue::~Comp_BaseValue()
{
    for (juce::Label* l : { &captionLabel, &valueLabel }) l->removeMouseListener(this);
}

juce::String Comp_BaseValue::FormatValue(double v, int places)
{
    // Tested first, so a NaN gives "---" in a True/False row too. There 0.5 reads True, while 0
    // and -1 read False.
    if (!std::isfinite(v)) return "---";
    if (places < 0) return v <= 0 ? Tr("False") : Tr("True");
    // Halves go to the even neighbour under the default rounding mode.
    if (places == 0) return juce::String((juce::int64) std::nearbyint(v));
    return juce::String(v, places);
}

void Comp_BaseValue::SetValue(double v, int d)
{
    if (v == value && d == decimals) return;
    value = v;
    decimals = d;
    if (!valueLabel.isBeingEdited()) valueLabel.setText(FormatValue(v, d), juce::dontSendNotification);
}

void Comp_BaseValue::SetTextColour(juce::Colour c)
{
    textColour.Set(c);
    ColourLabel(valueLabel, c);
    ColourLabel(captionLabel, c);
}

void Comp_BaseValue::UpdateState()
{
    if (textColour.TakeThemeChange()) SetTextColour(textColour.colour);
}

void Comp_BaseValue::paint(juce::Graphics& g)
{
    PaintRowRule(g, getWidth(), getHeight());
}

void Comp_BaseValue::resized()
{
    // Both labels cover the row, the number's on top; the caption shows through because
    // ColourLabel makes the backgrounds transparent.
    valueLabel.setBounds(0, 2, getWidth(), getHeight());
    captionLabel.setBounds(getLocalBounds());
}
