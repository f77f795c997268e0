#pragma once
#include "view3d/MeshFacet.h"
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
    /// Sets the colour and appends one part of all `facets`: each corner
    /// offset, scaled, rotated about X, then Y, then Z, and translated; the
    /// stored normals are kept as read.
    void AddFacets(float scale, const GL_Extensions* e, const MeshFacetList& facets, const float offset[3],
                   const float rotation[3], const float translation[3], juce::Colour colour);
    /// Where AddFacets puts `corner`: (corner + offset) * scale, rotated about
    /// X, then Y, then Z (radians), plus translation; in double precision.
    static Point3 PlaceCorner(const Point3& corner, const float offset[3], float scale, const float rotation[3],
                              const float translation[3]);
    /// Lit and filled in the shape's colour.
    void Draw() const;
    /// The same in the current transform, without its own matrix push.
    void DrawInPlace() const;
    void Clear() { parts.Clear(); }
    const GL_PartList& GetParts() const { return parts; }
    const float* GetColour() const { return colour; }

private:
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GL_PartList parts;
};
