// The button-face painter and the small glass helpers the drawing overrides share.
#include "gui/lookandfeel/MyLookAndFeel.h"

namespace
{
const juce::Font& FaceFont()
{
    // One font for the program's life: faces are built often, at start-up.
    static const juce::Font font(22.0f, juce::Font::bold);
    return font;
}
}

juce::String MyLookAndFeel::FitFaceText(const juce::String& text, int width)
{
    if (text.isEmpty()) return text;
    juce::String fitted = text;
    // Drops one character at a time until the text is strictly narrower than the face. The cut
    // itself is not marked; the dots appear only when not even one character fits, and they are
    // returned without being measured. Empty text comes back empty, so a face without text stays
    // blank.
    while (fitted.isNotEmpty() && FaceFont().getStringWidthFloat(fitted) >= (float) width)
        fitted = fitted.dropLastCharacters(1);
    return fitted.isEmpty() ? juce::String("...") : fitted;
}

std::unique_ptr<juce::Drawable> MyLookAndFeel::DrawButtonFace(int width, int height, int offsetX, int offsetY,
                                                              const void* backgroundImageData,
                                                              int backgroundImageSize, float scale, float rotation,
                                                              const void* iconPathData, int iconPathSize,
                                                              const juce::Colour& iconColour, bool hover, bool down,
                                                              const juce::Colour& frameColour,
                                                              const juce::String& text)
{
    // An image needs at least one pixel each way, so a face of size zero becomes 1 by 1.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true);
    juce::Graphics g(image);
    if (backgroundImageData != nullptr && backgroundImageSize > 0)
    {
        // The cache finds the decoded image by the address of the data, so faces built in a row
        // from the same data need not decode it each time. Data that is no image gives an invalid
        // one, and the face goes without background.
        const juce::Image back = juce::ImageCache::getFromMemory(backgroundImageData, backgroundImageSize);
        if (back.isValid())
            g.drawImage(back, 0, 0, width, height, 0, 0, back.getWidth(), back.getHeight());
    }
    if (down)
    {
        g.setColour(frameColour.withAlpha(0.25f));
        g.fillRoundedRectangle(2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, 3.0f);
    }
    if (hover)
    {
        g.setColour(frameColour);
        // The 2-pixel stroke is centred 1 pixel in, so it covers the outermost 2 pixels and ends
        // where the press fill begins.
        g.drawRoundedRectangle(1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 2.0f);
    }
    if (iconPathData != nullptr && iconPathSize > 0)
    {
        juce::Path path;
        path.loadPathFromData(iconPathData, (size_t) iconPathSize);
        const juce::Rectangle<float> b = path.getBounds();
        // The order matters: the path is moved to the origin, turned about its own centre, scaled,
        // and only then centred on the face. A turn about the centre does not shift it, so the
        // unrotated bounds serve for centring. A path 60 wide at scale 0.5 on a face 40 wide
        // starts at (40 - 30) / 2 = 5, plus the offset.
        juce::AffineTransform t = juce::AffineTransform::translation(-b.getX(), -b.getY());
        if (rotation != 0.0f) t = t.rotated(rotation, b.getWidth() / 2.0f, b.getHeight() / 2.0f);
        t = t.scaled(scale).translated(((float) width - scale * b.getWidth()) / 2.0f + (float) offsetX,
                                       ((float) height - scale * b.getHeight()) / 2.0f + (float) offsetY);
        g.setColour(iconColour);
        g.fillPath(path, t);
    }
    else
    {
        const juce::String shown = FitFaceText(text, width);
        g.setColour(iconColour);
        g.setFont(FaceFont());
        const int textWidth = FaceFont().getStringWidth(shown);
        // The y is the baseline, not the top: 6 below the middle sets this fixed font roughly
        // central, at 26 on a face 40 high.
        g.drawSingleLineText(shown, (width - textWidth) / 2, height / 2 + 6);
    }
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(image);
    return drawable;
}

std::unique_ptr<juce::Drawable> MyLookAndFeel::DrawIconFace(int size, const void* iconPathData, int iconPathSize,
                                                            const juce::Colour& colour, bool hover, float scale)
{
    // The frame takes the icon's colour and the press fill is never used. Without icon data the
    // empty text leaves the face blank apart from the hover frame.
    return DrawButtonFace(size, size, 0, 0, nullptr, 0, scale, 0.0f, iconPathData, iconPathSize, colour, hover,
                          false, colour, {});
}

juce::Colour MyLookAndFeel::Contrast(juce::Colour colour, float amount)
{
    // A brightness of exactly 0.5 counts as light and is darkened.
    const juce::Colour over = colour.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    return colour.overlaidWith(over.withAlpha(amount));
}

juce::Colour MyLookAndFeel::GetBaseColour(juce::Colour colour, bool focus, bool hover, bool down)
{
    juce::Colour c = colour.withMultipliedSaturation(focus ? 1.3f : 0.9f);
    // Press is tested before hover, since a pressed control is normally hovered too; it gets the
    // stronger 0.2. A grey has no saturation to multiply, so focus does not show on it.
    if (down) return Contrast(c, 0.2f);
    if (hover) return Contrast(c, 0.1f);
    return c;
}

void MyLookAndFeel::DrawGlassBar(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float outline)
{
    juce::Path p;
    p.addRectangle(area);
    juce::ColourGradient gradient(colour, 0.0f, area.getY(), colour.overlaidWith(juce::Colour(0x070000FFu)), 0.0f,
                                  area.getBottom(), false);
    // Two stops almost at the same place make the sharp edge of the reflection: lightened down to
    // the middle, then at once a faint blue tint. On a bar 20 high the change takes 0.2 pixels.
    gradient.addColour(0.5, colour.overlaidWith(juce::Colour(0x33FFFFFFu)));
    gradient.addColour(0.51, colour.overlaidWith(juce::Colour(0x110000FFu)));
    g.setGradientFill(gradient);
    g.fillPath(p);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(p, juce::PathStrokeType(outline));
}

void MyLookAndFeel::DrawToggleTick(juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                                   bool ticked, bool enabled, bool hover)
{
    // The sphere is 70% of the width and centred in the height, so the tick can reach above it: in
    // a box of 16.5 it is 11.55 across and starts about 2.5 down.
    const float d = 0.7f * w;
    const float outline = hover ? 1.1f : (enabled ? 0.5f : 0.3f);
    drawGlassSphere(g, x, y + (h - d) / 2.0f, d, colour, outline);
    if (!ticked) return;
    juce::Path tick;
    tick.startNewSubPath(1.5f, 3.0f);
    tick.lineTo(3.0f, 6.0f);
    tick.lineTo(6.0f, 0.0f);
    g.setColour(enabled ? juce::Colours::black : juce::Colour(0xFF808080u));
    // The tick is laid out on a 9 by 9 grid and scaled to the box. The transform moves only its
    // points, so the stroke stays 1.8 thick at any size.
    g.strokePath(tick, juce::PathStrokeType(1.8f),
                 juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y));
}
