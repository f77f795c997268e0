#pragma once
// The 2D overlay of the 3D view: axis gauges drawn with the framework's
// software renderer into a 122-pixel-wide image as high as the view, then
// blended over the left edge of the GL frame as one textured quad.
//
// Threads: made on the message thread; Paint may then run on one other
// thread (it touches only the image and the overlay's own typeface); Flush
// and Release run on the render thread with the context current.
//
// The framework's typefaces are shared through its cache and load glyphs
// into themselves on first use without a lock, so a typeface the message
// thread draws with must never be drawn with here: the overlay's letters come
// from a typeface of its own, made when the overlay is.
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
    juce::Font labelFont;   ///< on the overlay's own typeface, never the cache's
    juce::Image image;
    std::unique_ptr<juce::OpenGLTexture> texture;
};
