#pragma once
// A lit one-colour triangle mesh (cylinders, cones, discs and rings built
// from revolved bands). Render thread only, with the context current.
#include "view3d/GL_PartList.h"

class GL_Shape
{
public:
    /// Replaces the shape with one capped frustum along `axis` (0 X, 1 Y, 2 Z)
    /// from `bottomRadius` at `origin` to `topRadius` at origin + length.
    void SetFrustum(const GL_Extensions* e, int segments, const float origin[3], bool side, bool bottomCap,
                    float length, float bottomRadius, float topRadius, bool topCap, int axis, juce::Colour colour);
    /// Lit and filled in the shape's colour.
    void Draw() const;
    void Clear() { parts.Clear(); }
    const GL_PartList& GetParts() const { return parts; }
    const float* GetColour() const { return colour; }

private:
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GL_PartList parts;
};
