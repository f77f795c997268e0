#pragma once
// An owning list of GL_Parts in insertion order, with the draws of line
// parts (dotted lines, boxes, labels) shared by the scene objects.
// Threads: render thread only, with the owning context current.
#include "view3d/GL_Part.h"
#include <memory>
#include <vector>

class GL_PartList
{
public:
    GL_PartList() = default;
    /// The parts must have been released with Clear while their context was
    /// current; a list destroyed with parts left frees only the records.
    ~GL_PartList();
    GL_PartList(const GL_PartList&) = delete;
    GL_PartList& operator=(const GL_PartList&) = delete;

    /// Takes ownership of `part` (null is ignored).
    void Add(GL_Part* part);
    /// Releases and deletes the parts, last first; the list can be filled again.
    void Clear();
    int GetCount() const { return (int) parts.size(); }
    const GL_Part* GetPart(int i) const { return parts[(size_t) i].get(); }

    /// LineVertex parts as points/lines, in their own colours, no transform.
    void DrawLineParts() const;
    /// The same placed at (x, y, z) and turned about Z by `angleDegrees`.
    void DrawLinePartsAt(float x, float y, float z, float angleDegrees) const;
    /// A stroke-font label: GL_LINES parts in line polygon mode.
    void DrawLabel() const;
    /// Lit MeshVertex parts (a shape's triangles); the caller sets colour and lighting.
    void DrawMeshParts() const;

private:
    void DrawEachLinePart() const;
    std::vector<std::unique_ptr<GL_Part>> parts;
};
