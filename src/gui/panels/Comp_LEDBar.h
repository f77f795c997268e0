#pragma once
// A rounded glass bar showing a level from 0 to 1 as a pill of the level
// colour. The owner sets colours and level on each refresh. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_LEDBar : public juce::Component
{
public:
    Comp_LEDBar();
    /// `level` is kept within 0..1; a NaN shows as 0.
    void SetColours(const juce::Colour& bar, const juce::Colour& levelColour, float level);
    void SetText(const juce::String& text);
    float GetLevel() const { return level; }
    /// The level pill's rectangle for the current size (empty at level 0).
    juce::Rectangle<float> GetLevelBounds() const;
    void paint(juce::Graphics& g) override;

private:
    juce::Colour barColour { 0xFF555555 }, levelColour { 0xFF555555 };
    juce::Font font;
    juce::String label;
    juce::Colour outline = juce::Colours::black.withAlpha(0.7f);
    float level = 0.0f;
};
