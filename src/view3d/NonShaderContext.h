#pragma once
// The 2D overlay of the 3D view: axis gauges drawn with the framework's
// software renderer into a 122-pixel-wide image as high as the view, then
// blended over the left edge of the GL frame as one textured quad.
//
// Threads: Paint may run anywhere (it touches only the image); Flush and
// Release run on the render thread with the context current.
#include "core/AxisVec.h"
#include "view3d/SceneInputs.h"
#include <juce_opengl/juce_opengl.h>

class NonShaderContext
{
public:
    static constexpr int width = 122;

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
    juce::Image image;
    std::unique_ptr<juce::OpenGLTexture> texture;
};
