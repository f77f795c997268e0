/*
 * Draws an upright gauge for each chosen axis in software and lays the picture over the GL frame.
 * The constructor shapes the axis letters once, Paint fills them and the bars into the shared
 * image, and Flush uploads that image and blends it as a quad. Paint has to finish before Flush
 * starts; until there is an image, Flush does nothing. Release drops only the texture, which the
 * next Flush makes anew.
 */
#include "view3d/NonShaderContext.h"
#include "core/Axis.h"
#include <cmath>

using namespace juce::gl;

NonShaderContext::NonShaderContext()
{
    const juce::Font font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
    letterAscent = font.getAscent();
    for (int a = 0; a < 9; ++a)
    {
        juce::GlyphArrangement line;
        // Laid out with its baseline at 0, which is why Paint adds the ascent. A letter without a
        // glyph keeps an empty shape and no advance.
        line.addLineOfText(font, juce::String::charToString((juce::juce_wchar) Axis::IndexToLetter(a)), 0.0f, 0.0f);
        if (line.getNumGlyphs() == 0)
            continue;
        line.createPath(letters[a].shape);
        letters[a].advance = line.getGlyph(0).getRight();
    }
}

void NonShaderContext::Paint(int height, const SceneInputs::Display& d, const AxisVec& machine)
{
    if (height <= 0)
        return;
    if (!image.isValid() || image.getHeight() != height)
        image = juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    else
        image.clear(image.getBounds());
    juce::Graphics g(image);
    const int gaugeBits = d.gauges;
    const juce::Colour base(d.gaugeColour);
    const juce::Colour frame = base.darker(0.5f), fill = base.darker(0.8f).withAlpha(0.5f), mark = base;
    // Nine gauges fit exactly: a margin of 5, then nine times a bar of 10 and a gap of 3, make
    // 122.
    int x = 5, room = 117;
    for (int i = 0; i < 9 && room > 0; ++i)
    {
        // Bit i belongs to the slot, not to axis a. A skipped slot uses no width, so the gauges
        // after it move left.
        const int a = d.axisOrder[i];
        // Only the nine real axes have a gauge; any other order value is a gap.
        if ((gaugeBits & (1 << i)) == 0 || a < 0 || a > 8)
            continue;
        int w = room >= 10 ? 10 : room;
        room -= w;
        // At height 400 the label has 10 pixels and the bar 384, from 13 down to 397; below height
        // 16 there is no bar and the label shrinks.
        const int labelHeight = height - 6 >= 10 ? 10 : height - 6;
        const int top = height - 6 >= 10 ? 13 : height - 3;
        const int barHeight = height - 6 >= 10 ? height - 16 : 0;
        g.setColour(frame);
        // Centred over the bar, its top at the label's; left out when it is
        // wider than its slot.
        const Letter& letter = letters[a];
        if (labelHeight > 0 && letter.advance <= (float) w + 1.0f)
            g.fillPath(letter.shape,
                       juce::AffineTransform::translation((float) x + ((float) w - letter.advance) * 0.5f,
                                                          3.0f + letterAscent));
        g.drawRect(x, top, w, barHeight, 1);
        g.setColour(fill);
        g.fillRect(x + 1, labelHeight + 4, std::max(w - 2, 0), std::max(barHeight - 2, 0));
        double lo = d.motorLimitNeg[a], hi = d.motorLimitPos[a];
        if (lo >= hi)
            lo = -100.0, hi = 100.0;
        // With a bar of 384, travel -100 to 100 and position 50, t is 288 and y becomes 109.
        // Nothing clamps t, so a position outside the travel puts the mark outside the bar.
        const double t = barHeight * (machine.axis[a] - lo) / (hi - lo);
        const int y = std::isfinite(t) ? top + barHeight - (int) t : 0;
        g.setColour(mark);
        g.fillRect(x, y - 1, w, 2);
        const int gap = room > 2 ? 3 : room;
        room -= gap;
        x += w + gap;
    }
}

void NonShaderContext::Flush(int viewportHeight)
{
    if (!image.isValid() || viewportHeight <= 0)
        return;
    if (texture == nullptr)
        texture = std::make_unique<juce::OpenGLTexture>();
    texture->loadImage(image);
    // The texture can be larger than the image, say 128 for 122; the quad then samples only the
    // filled share, 0.953.
    const float tw = texture->getWidth() > 0 ? (float) image.getWidth() / (float) texture->getWidth() : 1.0f;
    const float th = texture->getHeight() > 0 ? (float) image.getHeight() / (float) texture->getHeight() : 1.0f;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glActiveTexture(GL_TEXTURE0);
    // The viewport is the gauge strip itself, so the unit square drawn below fills it. It stays
    // set on return, with depth test and lighting off; later drawing has to set its own.
    glViewport(0, 0, width, viewportHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    texture->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the image is premultiplied
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The framework's texture holds the image bottom row first.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex2f(0.0f, 0.0f);
    glTexCoord2f(tw, 0.0f); glVertex2f(1.0f, 0.0f);
    glTexCoord2f(tw, th); glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, th); glVertex2f(0.0f, 1.0f);
    glEnd();
    texture->unbind();
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}

void NonShaderContext::Release()
{
    texture.reset();
}
