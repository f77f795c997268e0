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
    auto add = [&]() {
        parts.Add(GL_Part::CreateMesh(e, GL_TRIANGLES, mesh.vertices.data(), (int) mesh.vertices.size(),
                                      mesh.indices.data(), (int) mesh.indices.size(), GL_STATIC_DRAW));
    };
    if (side && (length != 0.0f || bottomRadius > 0.0f || topRadius > 0.0f))
    {
        BuildRevolvedBand(mesh, segments, origin, axis, 0, length, bottomRadius, topRadius);
        add();
    }
    if (bottomCap && bottomRadius > 0.0f)
    {
        BuildRevolvedBand(mesh, segments, origin, axis, -1, 0.0f, 0.0f, bottomRadius);
        add();
    }
    if (topCap && topRadius > 0.0f)
    {
        float top[3] = {origin[0], origin[1], origin[2]};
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
