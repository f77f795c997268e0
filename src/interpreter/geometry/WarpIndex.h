#pragma once
// A spatial index over the warp points, so that a height lookup visits only
// the points near the query instead of scanning the whole grid.
//
// Method: a 2-D tree in X and Y. Each node holds the bounding box of its
// points; the leaves hold a few point indices. A lookup walks the tree and
// enters a node only when the node's box can hold a point of some quadrant
// that is at most as far as that quadrant's current nearest point. Ties are
// never pruned away (only strictly farther boxes are skipped), and the lower
// bound of a box is computed with the same rounded operations as a point's
// distance, so the points offered to WarpQuadrants decide exactly as a scan of
// all points would.
//
// Points with a coordinate that is not finite are left out: their distance to
// a finite query is never a number that can enter a slot.
//
// Not thread-safe: the owner (WarpGrid, under ProgramTransform's lock) builds
// it and queries it.

#include "core/AxisVec.h"
#include <vector>

class WarpQuadrants;

class WarpIndex
{
public:
    /// Indexes the X and Y of `points` (which the caller keeps unchanged until
    /// the next Build or Clear).
    void Build(const std::vector<AxisVec>& points);
    void Clear();

    /// Offers every point that can decide a quadrant to `quadrants`, and
    /// returns the lowest index of a point exactly at (px, py), or -1. The
    /// query must be finite.
    int Gather(const std::vector<AxisVec>& points, double px, double py, WarpQuadrants& quadrants) const;

private:
    struct Node
    {
        double minX, maxX, minY, maxY;
        int begin, end;     // range in `order` (leaves only)
        int left, right;    // child nodes, -1 for a leaf
    };

    int BuildNode(const std::vector<AxisVec>& points, int begin, int end, int depth);
    bool MayDecide(const Node& node, double px, double py, const WarpQuadrants& quadrants) const;

    static constexpr int leafSize = 8;
    static constexpr int maxDepth = 60;

    std::vector<Node> nodes;
    std::vector<int> order;
};
