#pragma once
// One button of the jog pad: its jog direction bits and whether it requests
// a single step rather than a continuous jog. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_JogDrawableButton : public juce::DrawableButton
{
public:
    Comp_JogDrawableButton(const juce::String& name, int jogBits, bool step);
    int GetJogBits() const { return jogBits; }
    bool IsStep() const { return step; }
    /// Normal, hover and pressed faces of `icon` (binary path data).
    void SetFace(int width, int height, int offsetX, int offsetY, const juce::MemoryBlock& icon, float scale,
                 juce::Colour colour);
    /// The faces fill the button (fitted, centred) rather than its inner quarter.
    juce::Rectangle<float> getImageBounds() const override { return getLocalBounds().toFloat(); }

private:
    int jogBits;
    bool step;
};
