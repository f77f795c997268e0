/*
 * Draws a round lamp from a stored colour and label; the setters record a change and ask for a
 * repaint. The font and gradient helpers are static so that other components can share the look.
 */
#include "gui/panels/Comp_LED.h"

Comp_LED::Comp_LED()
{
    // Clicks pass through to whatever lies beneath the lamp.
    setInterceptsMouseClicks(false, false);
}

juce::Font Comp_LED::LabelFont(const juce::String& text)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), text.length() <= 1 ? 13.0f : 10.0f,
                      juce::Font::plain);
}

juce::ColourGradient Comp_LED::GlassGradient(juce::Colour colour, float y0, float y1)
{
    // Both ends are a paler tint, with the full colour at 40 percent of the way down.
    const juce::Colour end = juce::Colours::white.overlaidWith(colour.withMultipliedAlpha(0.5f));
    juce::ColourGradient gradient(end, 0.0f, y0, end, 0.0f, y1, false);
    gradient.addColour(0.4, juce::Colours::white.overlaidWith(colour));
    return gradient;
}

void Comp_LED::SetColour(const juce::Colour& colour)
{
    // The rows colour every lamp on every tick; only a change is drawn.
    if (colour == lamp) return;
    lamp = colour;
    repaint();
}

void Comp_LED::SetText(const juce::String& text)
{
    label = text;
    font = LabelFont(text);
    repaint();
}

void Comp_LED::paint(juce::Graphics& g)
{
    const float h = (float) getHeight();
    // The size follows the height alone: at 20 the circle is 13.2 across and starts at 2.4.
    const float d = 0.66f * h;
    if (d <= 1.0f) return;
    const float o = 0.17f * h - 1.0f;
    const juce::Rectangle<float> circle(o, o, d, d);
    g.setGradientFill(GlassGradient(lamp, o, o + d));
    g.fillEllipse(circle);
    g.setColour(outline);
    g.drawEllipse(circle, 1.0f);
    if (label.isEmpty()) return;
    g.setFont(font);
    g.drawText(label, circle.translated(0.0f, 0.5f), juce::Justification::centred, false);
}
