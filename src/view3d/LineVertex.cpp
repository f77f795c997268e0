/*
 * Passes one coloured point to fixed-function GL in two ways: Emit sends it at once inside a
 * glBegin block, while SetArrays describes a bound buffer of such points for array drawing.
 */
#include "view3d/LineVertex.h"
#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

LineVertex::LineVertex(const float point[3], juce::Colour c) : LineVertex(point[0], point[1], point[2], c) {}

LineVertex::LineVertex(float px, float py, float pz, juce::Colour c) : x(px), y(py), z(pz)
{
    colour[0] = c.getRed();
    colour[1] = c.getGreen();
    colour[2] = c.getBlue();
    colour[3] = c.getAlpha();
}

uint32_t LineVertex::GetColourWord() const
{
    return (uint32_t) colour[0] | ((uint32_t) colour[1] << 8) | ((uint32_t) colour[2] << 16)
           | ((uint32_t) colour[3] << 24);
}

void LineVertex::Emit() const
{
    glColor4ubv(colour);
    glVertex3f(x, y, z);
}

void LineVertex::SetArrays()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // With a vertex buffer bound, GL takes these pointers as byte offsets: positions start at 0,
    // colours at 12, after three 4-byte floats.
    glVertexPointer(3, GL_FLOAT, 16, nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, 16, reinterpret_cast<const void*>(12));
    glDisable(GL_TEXTURE_2D);
}
