/*
 * Looks up theme colours by role, checking the range before the table is read.
 */
#include "settings/widgets/WidgetTheme.h"
#include "core/ThemeColourTable.h"

juce::Colour WidgetTheme::Role(int role)
{
    if (role < 0 || role >= ThemeColourTable::roles) return juce::Colours::black;
    return ThemeColourTable::Current(role);
}

juce::Colour WidgetTheme::LabelText()
{
    return Role(4).withAlpha(0.9f);
}
