/*
 * Builds triangle meshes in memory, uploads them as parts and draws them lit in one colour.
 * SetFrustum replaces the parts with up to three revolved bands, while AddFacets appends one part
 * to those already there. Both overwrite the single colour, so the last call decides the colour of
 * the whole shape. The draws set that colour and the fill mode, then hand over to the part list.
 */
#include "view3d/GL_Shape.h"
#include "view3d/MeshBuilders.h"

using namespace juce::gl;

void GL_Shape::SetFrustum(const GL_Extensions* e, int segments, const float origin[3], bool side, bool bottomCap,
                          float length, float bottomRadius, float topRadius, bool topCap, int axis,
                          juce::Colour c)
{
    parts.Clear();
    colour[0] = c.getFloatRed();
    colour[1] = c.getFloatGreen();
    colour[2] = c.getFloatBlue();
    colour[3] = c.getFloatAlpha();
    GL_Mesh<MeshVertex> mesh;
    // Each call copies the current mesh into GL at once, which lets the same mesh be refilled for
    // the next band.
    auto add = [&]() {
        parts.Add(GL_Part::CreateMesh(e, GL_TRIANGLES, mesh.vertices.data(), (int) mesh.vertices.size(),
                                      mesh.indices.data(), (int) mesh.indices.size(), GL_STATIC_DRAW));
    };
    // A length of 0 still gives a side if one radius is positive; the band is then flat.
    if (side && (length != 0.0f || bottomRadius > 0.0f || topRadius > 0.0f))
    {
        BuildRevolvedBand(mesh, segments, origin, axis, 0, length, bottomRadius, topRadius);
        add();
    }
    if (bottomCap && bottomRadius > 0.0f)
    {
        // A cap is a band of zero length running from radius 0 to the rim, which makes it a flat
        // disc.
        BuildRevolvedBand(mesh, segments, origin, axis, -1, 0.0f, 0.0f, bottomRadius);
        add();
    }
    if (topCap && topRadius > 0.0f)
    {
        float top[3] = {origin[0], origin[1], origin[2]};
        // An axis outside 0 to 2 counts as Z, which keeps the array access in range. With origin
        // (0, 0, 5), length 10 and axis 2 the top cap sits at z = 15.
        top[axis < 0 || axis > 2 ? 2 : axis] += length;
        BuildRevolvedBand(mesh, segments, top, axis, 1, 0.0f, 0.0f, topRadius);
        add();
    }
}

void GL_Shape::Draw() const
{
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor4fv(colour);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    parts.DrawMeshParts();
    glPopMatrix();
}

void GL_Shape::AddFacets(float scale, const GL_Extensions* e, const MeshFacetList& facets, const float offset[3],
                         const float rotation[3], const float translation[3], juce::Colour c)
{
    colour[0] = c.getFloatRed();
    colour[1] = c.getFloatGreen();
    colour[2] = c.getFloatBlue();
    colour[3] = c.getFloatAlpha();
    GL_Mesh<MeshVertex> mesh;
    mesh.vertices.reserve(facets.size() * 3);
    mesh.indices.reserve(facets.size() * 3);
    for (const auto& f : facets)
        for (const Point3* corner : { &f->corner1, &f->corner2, &f->corner3 })
        {
            const Point3 q = PlaceCorner(*corner, offset, scale, rotation, translation);
            // The index is taken before the vertex is appended, so it names that very vertex.
            // Corners are not shared: two facets give six vertices and indices 0 to 5, and each
            // corner keeps the normal of its own facet.
            mesh.indices.push_back((int32_t) mesh.vertices.size());
            mesh.vertices.emplace_back((float) q.x, (float) q.y, (float) q.z, (float) f->normal.x,
                                       (float) f->normal.y, (float) f->normal.z);
        }
    parts.Add(GL_Part::CreateMesh(e, GL_TRIANGLES, mesh.vertices.data(), (int) mesh.vertices.size(),
                                  mesh.indices.data(), (int) mesh.indices.size(), GL_STATIC_DRAW));
}

// The two points take turns as source and target of the rotations, so the last result is in q. The
// translation comes after the scaling and is not scaled: without rotation, corner 1, offset 2,
// scale 10 and translation 5 give (1 + 2) * 10 + 5 = 35.
Point3 GL_Shape::PlaceCorner(const Point3& corner, const float offset[3], float scale, const float rotation[3],
                             const float translation[3])
{
    Point3 p, q;
    p.x = (corner.x + (double) offset[0]) * (double) scale;
    p.y = (corner.y + (double) offset[1]) * (double) scale;
    p.z = (corner.z + (double) offset[2]) * (double) scale;
    q.RotatedX(p, rotation[0]);
    p.RotatedY(q, rotation[1]);
    q.RotatedZ(p, rotation[2]);
    q.x += translation[0];
    q.y += translation[1];
    q.z += translation[2];
    return q;
}

void GL_Shape::DrawInPlace() const
{
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glColor4fv(colour);
    parts.DrawMeshParts();
}
