#pragma once
// One push button (80 x 25 at the widget's top left, not resized with the
// widget). A click reports OnButtonClicked. Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MyButton : public juce::Component, public MyBaseComp, public juce::Button::Listener
{
public:
    MyButton();
    ~MyButton() override;
    void SetButtonText(const juce::String& text) { button.setButtonText(text); }
    juce::TextButton& GetButton() { return button; }
    void buttonClicked(juce::Button*) override;

private:
    juce::TextButton button;
};
