/*
 * Sets up a bold, left-aligned heading in the theme's label colour, with a caption attached like
 * other widgets.
 */
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/WidgetTheme.h"

MyLabel::MyLabel() : juce::Label(juce::String(), juce::String())
{
    AttachCaption(*this);
    setFont(juce::Font(14.0f, juce::Font::bold));
    setJustificationType(juce::Justification::centredLeft);
    setColour(juce::Label::textColourId, WidgetTheme::LabelText());
}
