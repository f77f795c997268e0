/*
 * Holds the jog bits and step flag that the pad reads when the button changes state, and renders
 * the button's three faces from one icon. It starts no motion itself.
 */
#include "gui/panels/Comp_JogDrawableButton.h"
#include "gui/lookandfeel/MyLookAndFeel.h"

Comp_JogDrawableButton::Comp_JogDrawableButton(const juce::String& name, int bits, bool isStep)
    : juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground), jogBits(bits), step(isStep)
{
}

void Comp_JogDrawableButton::SetFace(int width, int height, int offsetX, int offsetY, const juce::MemoryBlock& icon,
                                     float scale, juce::Colour colour)
{
    auto face = [&](bool hover, bool down) {
        return MyLookAndFeel::DrawButtonFace(width, height, offsetX, offsetY, nullptr, 0, scale, 0.0f,
                                             icon.getData(), (int) icon.getSize(), colour, hover, down, colour, {});
    };
    // The pressed face is drawn as hovered too, since the mouse is over the button when it is
    // pressed.
    auto normal = face(false, false), over = face(true, false), down = face(true, true);
    // The button keeps its own copies, so the three local drawables may go at the end of this
    // call.
    setImages(normal.get(), over.get(), down.get());
    // The face under the icon contrasts with it, as on the panels' buttons.
    setColour(juce::TextButton::buttonColourId, colour.contrasting(0.7f));
}
