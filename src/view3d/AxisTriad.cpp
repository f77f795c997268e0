/*
 * Builds and draws a triad of axis arrows with fixed-function OpenGL. The constructor places three
 * frusta and a letter per axis relative to the given origin, Draw replays them for the enabled
 * axes under a temporary matrix, and the destructor clears them.
 */
#include "view3d/AxisTriad.h"
#include "view3d/StrokeFont.h"

using namespace juce::gl;

AxisTriad::AxisTriad(const GL_Extensions* e, const juce::String names[3], const bool enabledFlags[3],
                     const float origin[3])
{
    static const juce::uint32 colours[3] = {0xff008000, 0xffff0000, 0xff0000ff};
    for (int k = 0; k < 3; ++k)
    {
        enabled[k] = enabledFlags[k];
        const juce::Colour colour(colours[k]);
        auto along = [&](float d, float out[3]) {
            out[0] = origin[0];
            out[1] = origin[1];
            out[2] = origin[2];
            out[k] += d;
        };
        float p[3];
        along(1.0f, p);
        // Axis k owns shapes 3k to 3k + 2, so axis 1 uses 3, 4 and 5. Disabled axes are built too;
        // Draw skips them.
        shapes[3 * k].SetFrustum(e, 12, p, true, true, 22.0f, 1.0f, 1.0f, false, k, colour);
        along(21.0f, p);
        shapes[3 * k + 1].SetFrustum(e, 12, p, true, false, 4.0f, 2.0f, 0.0f, false, k, colour);
        shapes[3 * k + 2].SetFrustum(e, 12, p, true, false, 0.0f, 1.0f, 2.0f, false, k, colour);
        along(26.0f, p);
        BuildTextLabel(labels[k], e, names[k], p, colour, 0, 2.5f);
    }
}

AxisTriad::~AxisTriad()
{
    for (auto& s : shapes)
        s.Clear();
    for (auto& l : labels)
        l.Clear();
}

void AxisTriad::Draw(float x, float y, float z, float angleDegrees) const
{
    glPushMatrix();
    glTranslatef(x, y, z);
    // The call issued last acts first: the triad turns about Z, then moves to x, y, z.
    glRotatef(angleDegrees, 0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        if (!enabled[k])
            continue;
        for (int i = 0; i < 3; ++i)
            shapes[3 * k + i].Draw();
        labels[k].DrawLabel();
    }
    glPopMatrix();
}
