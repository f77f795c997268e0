#pragma once
// A polyline of an import: vertices in order, each with the bulge of the
// segment that starts at it, and the ordering state (0 free, 2 taken).
// Owned by its layer or by an importer's block table; used by one thread.
// Paths and their vertex lists take their memory from ImportPathMemory.
#include "import/ImportPathMemory.h"
#include "import/ImportVertex.h"
#include "core/Point3.h"
#include <memory>
#include <vector>

class ImportPath
{
public:
    static constexpr int stateFree = 0;
    static constexpr int stateTaken = 2;
    using VertexList = std::vector<ImportVertex, ImportPathAllocator<ImportVertex>>;

    static void* operator new(size_t bytes) { return ImportPathMemory::Allocate(bytes); }
    static void operator delete(void* path, size_t bytes) noexcept { ImportPathMemory::Free(path, bytes); }

    /// X, Y, Z given, A..W unset.
    void AddPoint(const Point3& p, double bulge = 0.0) { AddPoint(p.x, p.y, p.z, bulge); }
    void AddPoint(double x, double y, double z, double bulge = 0.0);
    void AddVertexCopy(const ImportVertex& v, double bulge);
    ImportPath* Clone() const { return new ImportPath(*this); }
    /// Appends a copy of the first vertex when there are 3 or more and the
    /// first and last differ.
    void Close();

    int Count() const { return static_cast<int>(vertices.size()); }
    ImportVertex* Vertex(int i) { return i >= 0 && i < Count() ? &vertices[static_cast<size_t>(i)] : nullptr; }
    const ImportVertex* Vertex(int i) const { return i >= 0 && i < Count() ? &vertices[static_cast<size_t>(i)] : nullptr; }
    ImportVertex* First() { return Vertex(0); }
    ImportVertex* Last() { return Vertex(Count() - 1); }
    int GetState() const { return state; }
    void SetState(int s) { state = s; }
    VertexList& Vertices() { return vertices; }
    const VertexList& Vertices() const { return vertices; }

    /// The same arcs traversed the other way.
    void Reverse();
    /// Replaces every arc by chords within `tolerance` (drawing units). An
    /// arc that would need a million chords or more, or more than are left
    /// of `budget` (points that may still be added; taken from), stays an
    /// arc: a straight line in its place would cut a wrong shape. Returns
    /// how many arcs stayed.
    int InterpolateArcs(double tolerance, long long* budget = nullptr);
    /// Merges the bounding box into min / max (started at +/-DBL_MAX by the caller).
    void Extents(AxisVec& min, AxisVec& max) const;
    void Translate(const AxisVec& offset);
    void ScaleEach(const AxisVec& factors);
    void RotateXY(double angle);
    void MirrorX(double value);
    void CopyXYZToUVW();

private:
    VertexList vertices;
    int state = stateFree;
};

/// The paths of a layer, in order.
using ImportPathList = ImportPathArray<std::unique_ptr<ImportPath>>;
