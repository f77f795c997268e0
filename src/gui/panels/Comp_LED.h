#pragma once
// A single glass lamp with an optional short label. Its owner sets colour and
// label on each refresh; the lamp only draws. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_LED : public juce::Component
{
public:
    Comp_LED();
    void SetColour(const juce::Colour& colour);
    /// A label of one character is drawn larger (13) than a longer one (10).
    void SetText(const juce::String& text);
    juce::Colour GetColour() const { return lamp; }
    const juce::String& GetText() const { return label; }
    float GetFontHeight() const { return font.getHeight(); }
    void paint(juce::Graphics& g) override;

    /// The label face shared by the lamps and the level bar.
    static juce::Font LabelFont(const juce::String& text);
    /// The glass body gradient of a lamp or bar of `colour` from y0 to y1.
    static juce::ColourGradient GlassGradient(juce::Colour colour, float y0, float y1);

private:
    juce::Colour lamp { 0xFF555555 };
    juce::Font font = LabelFont({});
    juce::String label;
    juce::Colour outline = juce::Colours::black.withAlpha(0.7f);
};
