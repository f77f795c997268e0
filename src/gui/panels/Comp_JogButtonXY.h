#pragma once
// The jog pad's cross group for two axes (X with Y, or U with V): continuous
// and step buttons for both directions of each axis around the centre, and
// four diagonal buttons in the corners that jog both axes at once.
// Message thread only.
#include "gui/panels/Comp_JogButtonV.h"

class Comp_JogButtonXY : public Comp_JogButtonV
{
public:
    /// Creates the buttons of `axis` and `axis` + 1.
    void Init(int axis, juce::Button::Listener* listener) override;
    int GetPreferredWidth() const override { return 3 * size + 6; }
    void resized() override;

private:
    juce::Label secondLabel;
};
