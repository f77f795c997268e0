#pragma once
// The jog pad's group for one axis: continuous plus, plus step, minus step
// and continuous minus from top to bottom, and the axis letter below.
// Message thread only.
#include "gui/panels/Comp_JogDrawableButton.h"
#include <memory>
#include <vector>

class Comp_JogButtonV : public juce::Component
{
public:
    Comp_JogButtonV() = default;
    /// Creates the buttons of `axis` (0..8) with `listener` on each.
    virtual void Init(int axis, juce::Button::Listener* listener);
    /// Sets the button size and lays the group out again.
    void SetButtonSize(int s);
    virtual int GetPreferredWidth() const { return size; }
    int GetAxis() const { return axis; }
    void SetDisplayPosition(int p) { position = p; }
    int GetDisplayPosition() const { return position; }
    /// The button named `name` ("X+", "X+ Step", ...), or null.
    Comp_JogDrawableButton* FindButton(const juce::String& name) const;
    const std::vector<std::unique_ptr<Comp_JogDrawableButton>>& GetButtons() const { return buttons; }
    void resized() override;

protected:
    int size = 0, axis = -1, position = -1;
    std::vector<std::unique_ptr<Comp_JogDrawableButton>> buttons;
    juce::Label label;
};
