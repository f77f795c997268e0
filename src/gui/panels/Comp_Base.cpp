/*
 * Holds what the panels and rows share: bold monospaced number fonts, a colour that can follow the
 * theme, label colouring and the closing line of a row. A row's UpdateState asks TakeThemeChange,
 * then passes the taken colour to its own setter, which calls Set again.
 */
#include "gui/panels/Comp_Base.h"
#include "core/ThemeColourTable.h"

namespace
{
juce::Font NumberFont(float height)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold).withHorizontalScale(1.05f);
}
}

Comp_Base::Comp_Base() : valueFont(NumberFont(36.0f)), largeFont(NumberFont(30.0f)), captionFont(16.0f) {}

// Setting the current role 4 leaves the flag as it was: a followed colour goes on following
// through the refresh, and a hand-set one does not start again.
void Comp_Base::ThemedColour::Set(juce::Colour c)
{
    colour = c;
    if (c != ThemeColourTable::Current(4)) followsTheme = false;
}

bool Comp_Base::ThemedColour::TakeThemeChange()
{
    const juce::Colour role = ThemeColourTable::Current(4);
    if (!followsTheme || role == colour) return false;
    colour = role;
    return true;
}

Comp_Base::ThemedColour Comp_Base::InitialThemedColour()
{
    return { ThemeColourTable::Current(4), true };
}

void Comp_Base::ColourLabel(juce::Label& label, juce::Colour c)
{
    label.setColour(juce::Label::textColourId, c);
    label.setColour(juce::Label::textWhenEditingColourId, c);
    for (int id : { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId,
                    juce::Label::outlineColourId, juce::Label::outlineWhenEditingColourId })
        label.setColour(id, juce::Colours::transparentBlack);
}

void Comp_Base::PaintRowRule(juce::Graphics& g, int width, int height)
{
    g.setColour(ThemeColourTable::Current(5));
    g.drawHorizontalLine(height - 1, 0.0f, (float) width);
    g.setColour(ThemeColourTable::Current(6));
    g.drawHorizontalLine(height - 2, 0.0f, (float) width);
}
