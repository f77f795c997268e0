#include "gui/panels/Comp_DrawableButton.h"
#include "gui/lookandfeel/MyLookAndFeel.h"

Comp_DrawableButton::Comp_DrawableButton() : juce::DrawableButton({}, juce::DrawableButton::ImageOnButtonBackground) {}

juce::Rectangle<float> Comp_DrawableButton::getImageBounds() const
{
    return getLocalBounds().toFloat();
}

void Comp_DrawableButton::SetIcon(int size, const void* data, int dataSize, juce::Colour colour, float scale)
{
    auto face = [&](bool hover, bool down) {
        return MyLookAndFeel::DrawButtonFace(size, size, 0, 0, nullptr, 0, scale, 0.0f, data, dataSize, colour, hover,
                                             down, colour, {});
    };
    auto normal = face(false, false), over = face(true, false), down = face(true, true);
    setImages(normal.get(), over.get(), down.get());
    // The face under the icon contrasts with it, whatever the theme makes of
    // the icon's colour: a light icon on a light face cannot be read.
    setColour(juce::TextButton::buttonColourId, colour.contrasting(0.7f));
}
