#pragma once
// A row of toggle buttons: a radio group when the latest AddButton asked for
// one and the row holds more than one button, else independent check boxes.
// Every click the framework reports goes to OnRadioChanged (index, state after
// the click, number of buttons); in a group, the button switched off by a
// click reports first. The setters never report.
// Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include <memory>
#include <vector>

class MyRadioButton : public juce::Component, public MyBaseComp, public juce::Button::Listener
{
public:
    MyRadioButton();
    ~MyRadioButton() override;

    /// Appends a button at x = count * width (the widget's preferred width,
    /// when set, is every button's width).
    void AddButton(const juce::String& text, bool state, bool radio, int width);
    /// Ignored outside 0..count-1.
    void SetButtonState(int index, bool state);
    /// False outside 0..count-1.
    bool GetButtonState(int index) const;
    int GetButtonCount() const { return (int) buttons.size(); }
    juce::ToggleButton* GetButton(int index) const;

    void buttonClicked(juce::Button* b) override;

private:
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    const int groupId;
};
