#pragma once
// The icon button of the panel headers and override rows: the icon drawn on
// the button background at its own size, in normal, hover and pressed faces.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_DrawableButton : public juce::DrawableButton
{
public:
    Comp_DrawableButton();
    /// Builds the three size x size faces from binary path data in `colour`.
    void SetIcon(int size, const void* data, int dataSize, juce::Colour colour, float scale);

    /// The faces are made at the button's size: they fill it, centred, never
    /// shrunk into the framework's inner quarter.
    juce::Rectangle<float> getImageBounds() const override;
};
