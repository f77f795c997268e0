#pragma once
// Boxes round sets of copper polygons, and the sets split into groups that
// lie apart: the polygon library's sweep costs the square of the outlines
// side by side across it, so the copper is united, grown and searched group
// by group wherever gaps run between them. Integer coordinates of the
// library (millionths of a millimetre).
//
// Pure functions; used on the import thread and its helpers.
#include "clipper.hpp"
#include <algorithm>
#include <utility>
#include <vector>

namespace GerberPolygons
{
struct Box
{
    ClipperLib::cInt x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
    void Add(const Box& b)
    {
        if (b.Empty()) return;
        if (Empty())
        {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    /// Apart: a gap between them; touching boxes may hold shapes that join.
    bool Apart(const Box& b) const { return Empty() || b.Empty() || b.x0 > x1 || x0 > b.x1 || b.y0 > y1 || y0 > b.y1; }
};

inline Box BoxOf(const ClipperLib::Paths& set)
{
    Box b;
    for (const ClipperLib::Path& path : set)
        for (const ClipperLib::IntPoint& q : path)
        {
            if (b.Empty()) b = { q.X, q.Y, q.X, q.Y };
            b.x0 = std::min(b.x0, q.X), b.y0 = std::min(b.y0, q.Y);
            b.x1 = std::max(b.x1, q.X), b.y1 = std::max(b.y1, q.Y);
        }
    return b;
}

/// Deeper than this the sets are taken in one run, whatever they cost: no
/// input recurses without a bound.
constexpr int maxDepth = 96;

/// A set (by its index in the caller's list) and its box.
struct Item
{
    size_t set;
    Box box;
};

/// The items split where a gap runs across them, along x and then along y;
/// each group in `groups` as [from, to) of the reordered items. One group
/// when no gap runs across.
void SplitAtGaps(std::vector<Item>& items, size_t from, size_t to, std::vector<std::pair<size_t, size_t>>& groups);
/// The items split at gaps as deep as the gaps go: each group in `groups`
/// as [from, to) of the reordered items; no two groups' boxes meet.
void GroupsApart(std::vector<Item>& items, std::vector<std::pair<size_t, size_t>>& groups);
}
