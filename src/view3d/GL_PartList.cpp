/*
 * Keeps the parts and draws them in insertion order. The line draws set their own unlit state and
 * then share DrawEachLinePart; DrawMeshParts sets no state.
 */
#include "view3d/GL_PartList.h"

using namespace juce::gl;

GL_PartList::~GL_PartList() = default;

void GL_PartList::Add(GL_Part* part)
{
    if (part != nullptr)
        parts.emplace_back(part);
}

void GL_PartList::Clear()
{
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        (*it)->Release();
    parts.clear();
}

void GL_PartList::DrawEachLinePart() const
{
    for (const auto& p : parts)
        p->Draw(&LineVertex::SetArrays);
}

void GL_PartList::DrawLineParts() const
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glLineWidth(1.0f);
    DrawEachLinePart();
}

void GL_PartList::DrawLinePartsAt(float x, float y, float z, float angleDegrees) const
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glLineWidth(1.0f);
    glPushMatrix();
    // OpenGL applies the later call to the vertices first, so the parts turn about their own Z
    // axis and then move. With x = 10 and 90 degrees, the point (1, 0, 0) lands at (10, 1, 0).
    glTranslatef(x, y, z);
    glRotatef(angleDegrees, 0.0f, 0.0f, 1.0f);
    DrawEachLinePart();
    glPopMatrix();
}

void GL_PartList::DrawLabel() const
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    DrawEachLinePart();
}

void GL_PartList::DrawMeshParts() const
{
    for (const auto& p : parts)
        p->Draw(&MeshVertex::SetArrays);
}
