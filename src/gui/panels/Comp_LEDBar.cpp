/*
 * Draws a glass bar with a level pill inside it, then an outline and an optional label. The
 * setters store colours, level or text and ask for a repaint; painting derives the geometry from
 * the current size. GetLevelBounds repeats the offset and scale factors of paint, so the two must
 * change together or the pill no longer fits its bar.
 */
#include "gui/panels/Comp_LEDBar.h"
#include "gui/panels/Comp_LED.h"
#include <cmath>

Comp_LEDBar::Comp_LEDBar() : font(Comp_LED::LabelFont({}))
{
    setInterceptsMouseClicks(false, false);
}

void Comp_LEDBar::SetColours(const juce::Colour& bar, const juce::Colour& levelCol, float newLevel)
{
    barColour = bar;
    levelColour = levelCol;
    // An unclamped level would draw the pill outside the bar.
    level = std::isfinite(newLevel) ? juce::jlimit(0.0f, 1.0f, newLevel) : 0.0f;
    repaint();
}

void Comp_LEDBar::SetText(const juce::String& text)
{
    label = text;
    font = Comp_LED::LabelFont(text);
    repaint();
}

juce::Rectangle<float> Comp_LEDBar::GetLevelBounds() const
{
    const float h = 0.66f * (float) getHeight();
    const float o = 0.17f * (float) getHeight() - 1.0f;
    const float w = 0.66f * (float) getWidth();
    const float length = w * level;
    // A short level shows as a smaller pill on the bar's axis.
    const float s = std::max(0.0f, 0.7f * h - length);
    // At height 100, h is 66: a length of 20 gives s = 46.2 - 20 = 26.2, so the pill is 39.8 high
    // and starts 13.1 lower than the bar.
    return { o, o + s / 2.0f, length, h - s };
}

void Comp_LEDBar::paint(juce::Graphics& g)
{
    const float h = 0.66f * (float) getHeight();
    if (h <= 1.0f) return;
    const float o = 0.17f * (float) getHeight() - 1.0f;
    const float w = 0.66f * (float) getWidth();
    const float r = h / 2.0f;
    const juce::Rectangle<float> body(o, o, w, h);
    g.setGradientFill(Comp_LED::GlassGradient(barColour, o, o + h));
    g.fillRoundedRectangle(body, r);
    const juce::Rectangle<float> pill = GetLevelBounds();
    if (pill.getWidth() > 0.0f)
    {
        g.setGradientFill(Comp_LED::GlassGradient(levelColour, pill.getY(), pill.getBottom()));
        g.fillRoundedRectangle(pill, r);
    }
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawRoundedRectangle(body, r, 1.0f);
    if (label.isEmpty()) return;
    g.setColour(outline);
    g.setFont(font);
    g.drawText(label, body.translated(0.0f, 0.5f), juce::Justification::centred, false);
}
