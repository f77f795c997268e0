#pragma once
// A colour shown as a swatch, chosen in a pop-up colour selector opened by
// the star button beside it. Every change the selector sends reports the new
// colour (32-bit ARGB) through OnIntChanged; the last colour shown is the
// chosen one. SetColour never reports. The colour lives only in the swatch.
// Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MyTextEditor.h"
#include <cstdint>

class MyColorPicker : public juce::Component,
                      public MyBaseComp,
                      public juce::Button::Listener,
                      public juce::ChangeListener
{
public:
    MyColorPicker();
    ~MyColorPicker() override;
    void SetColour(uint32_t argb);
    uint32_t GetColour() const;
    /// Opens the selector in a call-out box beside the star button.
    void OpenSelector();

    void resized() override;
    void buttonClicked(juce::Button*) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    MyTextEditor swatch;
    juce::DrawableButton chooser;
    // The open selector, so that a picker closed under it stops listening.
    juce::Component::SafePointer<juce::Component> openSelector;
};
