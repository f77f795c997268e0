#pragma once
// A block definition of a DXF drawing as the DXF importer keeps it: its base
// point and, in drawing order, its paths and the blocks it inserts. Owned by
// the importer's block table; used by the importer's thread only.
#include "import/ImportPath.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// One INSERT: which block, and how its copy is placed.
struct DxfInsert
{
    std::string block;
    double ix = 0, iy = 0, iz = 0;
    double sx = 1, sy = 1, sz = 1;
    double angleDegrees = 0;
    /// Drawn with the extrusion direction (0, 0, -1): the placed copy is
    /// mirrored in X (and Z) into world coordinates.
    bool mirrored = false;
    /// An array of copies: columns along the insert's rotated X axis, rows
    /// along its Y axis, each the spacing apart (1 and 1: one copy).
    int cols = 1, rows = 1;
    double colSp = 0, rowSp = 0;
    long long Cells() const { return static_cast<long long>(cols) * rows; }
};

struct DxfBlockItem
{
    std::unique_ptr<ImportPath> path;   // null for an insert
    DxfInsert insert;
};

struct DxfBlock
{
    std::string Name;
    double BaseX = 0, BaseY = 0, BaseZ = 0;
    std::vector<DxfBlockItem> Items;
    /// Its entities of kinds nothing is made of (text, ...), each kind with
    /// its count: drawn, and left out, wherever the block is inserted.
    std::vector<std::pair<std::string, long long>> Ignored;
};
