#pragma once
// The 2D overlay of the 3D view: axis gauges drawn with the framework's
// software renderer into a 122-pixel-wide image as high as the view, then
// blended over the left edge of the GL frame as one textured quad.
//
// Threads: made on the message thread; Paint may then run on one other
// thread (it touches only the image and the letters' shapes); Flush and
// Release run on the render thread with the context current.
//
// The framework's text drawing shares state between threads: typefaces that
// load glyphs into themselves on first use without a lock, a cache of laid-out
// texts that keeps one thread's font for another to draw with, and a glyph
// cache created and aged without a lock. So Paint draws no text: the axis
// letters are shaped once, on the message thread when the overlay is made,
// and the frame only fills those shapes.
#include "core/AxisVec.h"
#include "view3d/SceneInputs.h"
#include <juce_opengl/juce_opengl.h>

class NonShaderContext
{
public:
    static constexpr int width = 122;

    NonShaderContext();

    /// Clears the image (recreated when the height changes) and draws the
    /// gauges of the slots whose bit is set in the display's gauge mask, in
    /// its colour, axis order and motor travel.
    void Paint(int height, const SceneInputs::Display& display, const AxisVec& machine);
    /// Blends the image over the frame at (0, 0). Needs glActiveTexture.
    void Flush(int viewportHeight);
    /// Frees the texture (context closing).
    void Release();
    const juce::Image& GetImage() const { return image; }

private:
    /// An axis letter as the monospaced label font shapes it, its origin on
    /// the baseline at the left of its advance.
    struct Letter
    {
        juce::Path shape;
        float advance = 0.0f;
    };
    Letter letters[9];
    float letterAscent = 0.0f;
    juce::Image image;
    std::unique_ptr<juce::OpenGLTexture> texture;
};
