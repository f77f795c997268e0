// Linear sliders: bar styles as glass bars, other styles as a track and a
// glass thumb; the increment/decrement style keeps its buttons at the right.
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "core/ThemeColourTable.h"

void MyLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider)
{
    g.fillAll(slider.findColour(juce::Slider::backgroundColourId));
    // Only the two bar styles are drawn in this method. The others are split into track and thumb,
    // the track first because the thumb lies on it.
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const bool enabled = slider.isEnabled();
    // A disabled slider never counts as active, so the mouse does not brighten its bar.
    const bool active = enabled && (slider.isMouseOverOrDragging() || slider.isMouseButtonDown());
    const juce::Colour bar = slider.findColour(juce::Slider::thumbColourId).withMultipliedAlpha(active ? 0.9f : 0.75f);
    g.setColour(ThemeColourTable::Current(5));
    g.drawHorizontalLine(y + height, (float) x + 2.0f, (float) (x + width) - 2.0f);
    g.setColour(ThemeColourTable::Current(6));
    g.drawHorizontalLine(y + height - 1, (float) x + 2.0f, (float) (x + width) - 2.0f);
    // Serves as the outline's thickness and, through the size test at the end, as the smallest bar
    // worth drawing.
    const float t = enabled ? 0.9f : 0.3f;
    juce::Rectangle<float> area;
    // A horizontal bar runs from the left edge to sliderPos, a vertical one from sliderPos down to
    // the bottom, each 1 pixel in. With x = 0 and sliderPos = 50 it covers 1 to 49.
    if (style == juce::Slider::LinearBar)
        area = { (float) x + 1.0f, (float) y + 1.0f, sliderPos - (float) x - 2.0f, (float) height - 2.0f };
    else
        area = { (float) x + 1.0f, sliderPos + 1.0f, (float) width - 2.0f, (float) height - sliderPos - 2.0f };
    // At the low end the computed size is negative: sliderPos equal to x gives a width of -2. Such
    // a bar, or one hardly thicker than its own outline, is left out.
    if (area.getWidth() > 1.1f * t && area.getHeight() > 1.1f * t) DrawGlassBar(g, area, bar, t);
}

void MyLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float,
                                               float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The thumb uses the same value as its radius, so the track is half as thick as the sphere is
    // wide: a value of 8 gives a track of 8 under a sphere of 16. Change both together.
    const float r = (float) getSliderThumbRadius(slider) - 2.0f;
    const juce::Colour track = slider.findColour(juce::Slider::trackColourId);
    // The darker shade comes first, at the top or left, which makes the track look sunken; a
    // disabled slider gets about half the depth.
    const juce::Colour dark = track.overlaidWith(juce::Colours::black.withAlpha(slider.isEnabled() ? 0.25f : 0.13f));
    const juce::Colour light = track.overlaidWith(juce::Colour(0x14000000u));
    juce::Path p;
    if (slider.isHorizontal())
    {
        const float iy = (float) y + (float) height / 2.0f - r / 2.0f;
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, iy, light, 0.0f, iy + r, false));
        // The track is longer than the travel by half its thickness at each end, so a thumb at
        // either limit still sits on it: x = 10, width 100 and r = 8 span 6 to 114.
        p.addRoundedRectangle((float) x - r / 2.0f, iy, (float) width + r, r, 5.0f);
    }
    else
    {
        const float ix = (float) x + (float) width / 2.0f - r / 2.0f;
        g.setGradientFill(juce::ColourGradient(dark, ix, 0.0f, light, ix + r, 0.0f, false));
        p.addRoundedRectangle(ix, (float) y - r / 2.0f, r, (float) height + r, 5.0f);
    }
    g.fillPath(p);
    g.setColour(juce::Colour(0x4C000000u));
    g.strokePath(p, juce::PathStrokeType(0.5f));
}

void MyLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    const bool enabled = slider.isEnabled();
    // Each state is masked by enabled, so a disabled thumb keeps the muted, unfocused colour under
    // the mouse. The false argument leaves out child components: focus in the slider's own text
    // box does not light the thumb.
    const juce::Colour colour = GetBaseColour(slider.findColour(juce::Slider::thumbColourId),
                                              enabled && slider.hasKeyboardFocus(false),
                                              enabled && slider.isMouseOverOrDragging(),
                                              enabled && slider.isMouseButtonDown());
    const float outline = enabled ? 0.8f : 0.3f;
    const float radius = (float) getSliderThumbRadius(slider) - 2.0f;
    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        float kx, ky;
        if (style == juce::Slider::LinearVertical)
        {
            kx = (float) x + (float) width * 0.5f;
            ky = sliderPos;
        }
        else
        {
            kx = sliderPos;
            ky = (float) y + (float) height * 0.5f;
        }
        // The sphere is placed by its top left corner, hence the radius taken off the centre:
        // centre 50 and radius 6 start it at 44, 12 across.
        drawGlassSphere(g, kx - radius, ky - radius, radius * 2.0f, colour, outline);
        return;
    }
    // Two- and three-value styles: the framework's pointers at both ends.
    juce::LookAndFeel_V2::drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
}

juce::Slider::SliderLayout MyLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    if (slider.getSliderStyle() != juce::Slider::IncDecButtons) return LookAndFeel_V3::getSliderLayout(slider);
    juce::Slider::SliderLayout layout;
    const juce::Rectangle<int> b = slider.getLocalBounds();
    // From 40 pixels up the buttons take the right 40 and the text box the rest: 100 wide leaves
    // it 60, exactly 40 leaves it nothing. Below that the buttons get the whole width and the text
    // box has none.
    if (b.getWidth() >= 40)
    {
        layout.sliderBounds = { b.getRight() - 40, b.getY(), 40, b.getHeight() };
        layout.textBoxBounds = { b.getX(), b.getY(), b.getWidth() - 40, b.getHeight() };
    }
    else
    {
        layout.sliderBounds = b;
        layout.textBoxBounds = { b.getX(), b.getY(), 0, b.getHeight() };
    }
    return layout;
}
