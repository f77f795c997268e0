#pragma once
// One straight line in one colour, drawn in immediate mode (the wires between
// the XYZ and UVW markers). Holds no GL object.
// Threads: render thread only.
#include <juce_graphics/juce_graphics.h>

class GL_Line
{
public:
    void Draw(juce::Colour colour, const float a[3], const float b[3]) const;
};
