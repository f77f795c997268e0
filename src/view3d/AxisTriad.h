#pragma once
// The arrows and letters of one coordinate-system group (XYZ, ABC or UVW):
// green, red and blue arrows along the scene's X, Y and Z with their letters.
// Render thread only; construction creates GL parts, ~AxisTriad needs the
// context current too (the renderer deletes triads in its callbacks).
#include "view3d/GL_Shape.h"

class AxisTriad
{
public:
    AxisTriad(const GL_Extensions* e, const juce::String names[3], const bool enabled[3], const float origin[3]);
    ~AxisTriad();
    void Draw(float x, float y, float z, float angleDegrees) const;
    bool IsEnabled(int k) const { return enabled[k]; }
    const GL_Shape& GetShape(int i) const { return shapes[i]; }
    const GL_PartList& GetLabel(int k) const { return labels[k]; }

private:
    bool enabled[3];
    GL_Shape shapes[9];
    GL_PartList labels[3];
};
