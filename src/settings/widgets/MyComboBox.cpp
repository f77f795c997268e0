#include "settings/widgets/MyComboBox.h"

MyComboBox::MyComboBox() : juce::ComboBox(juce::String())
{
    AttachCaption(*this);
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xfff5f5f5));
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
