/*
 * Gives the widgets their shared caption and unit labels, and gives Listener empty bodies so that
 * a form overrides only the calls it needs. The labels are styled once in the constructor; the
 * setters change only their text.
 */
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/WidgetTheme.h"

void MyBaseComp::Listener::OnButtonClicked(MyBaseComp*) {}
void MyBaseComp::Listener::OnIntChanged(MyBaseComp*, int) {}
void MyBaseComp::Listener::OnDoubleChanged(MyBaseComp*, double) {}
void MyBaseComp::Listener::OnTextChanged(MyBaseComp*, const juce::String&) {}
void MyBaseComp::Listener::OnRadioChanged(MyBaseComp*, int, bool, int) {}
void MyBaseComp::Listener::OnMACChanged(MyBaseComp*, uint64_t) {}

MyBaseComp::MyBaseComp()
{
    const juce::Colour text = WidgetTheme::LabelText();
    captionLabel.setJustificationType(juce::Justification::centredRight);
    captionLabel.setColour(juce::Label::textColourId, text);
    unitLabel.setFont(juce::Font(12.0f, juce::Font::plain));
    unitLabel.setJustificationType(juce::Justification::centredLeft);
    unitLabel.setColour(juce::Label::textColourId, text);
}

void MyBaseComp::SetCaption(const juce::String& text)
{
    // Without a notification, listeners attached to the label itself stay silent too, as the
    // contract for programmatic setters asks.
    captionLabel.setText(text, juce::dontSendNotification);
}

void MyBaseComp::SetUnit(const juce::String& text)
{
    unitLabel.setText(text, juce::dontSendNotification);
}
