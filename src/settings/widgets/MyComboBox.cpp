#include "settings/widgets/MyComboBox.h"

MyComboBox::MyComboBox() : juce::ComboBox(juce::String())
{
    AttachCaption(*this);
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xfff5f5f5));
    // The background is light whatever the theme: the text must be dark on it.
    setColour(juce::ComboBox::textColourId, juce::Colours::black);
    setColour(juce::ComboBox::arrowColourId, juce::Colours::black.withAlpha(0.6f));
    addListener(this);
}

MyComboBox::~MyComboBox()
{
    removeListener(this);
}

void MyComboBox::comboBoxChanged(juce::ComboBox*)
{
    if (listener != nullptr) listener->OnIntChanged(this, getSelectedId());
}
