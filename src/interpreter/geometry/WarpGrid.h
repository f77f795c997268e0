#pragma once
// The warp (height-map) grid: measured points whose X and Y are a machine
// position and whose Z is the height correction there (millimetres, added to
// the move's Z). The other six values of each point are carried, not used.
//
// Lookups go through a WarpIndex that is rebuilt on the first lookup after the
// list changed; they give exactly the result of the four-quadrant scan over
// all points (InterpolateLinear, kept as the reference and for queries that
// are not finite).
//
// Not thread-safe on its own: ProgramTransform owns one and serialises every
// access, including the lazy index build inside the const lookups.

#include "interpreter/geometry/WarpIndex.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <vector>

class WarpGrid
{
public:
    /// The most pieces one line is cut into. A very fine resolution on a long
    /// move would otherwise ask for an unbounded number of records; beyond
    /// this the pieces are simply longer than the resolution.
    static constexpr int maxLinePieces = 100000;

    void Clear();
    void Add(const AxisVec& point);
    void Assign(const std::vector<AxisVec>& list);
    int Count() const { return (int)points.size(); }
    const std::vector<AxisVec>& Points() const { return points; }
    /// A copy of point i; all nine values 0 for an index outside the list.
    AxisVec Get(int index) const;

    /// The compensation is available with more than 2 points.
    bool IsActive() const { return points.size() > 2; }

    /// correction = 0, then, when the grid is active, the interpolated value.
    /// Returns 1 when the interpolation ran, else 0.
    int Offset(const Point3& p, double& correction) const;

    /// The four-quadrant interpolation at p.x, p.y through the index. Writes
    /// `correction` only when a value can be formed; always returns 1.
    int Interpolate(const Point3& p, double& correction) const;

    /// The same by scanning every point in list order.
    int InterpolateLinear(const Point3& p, double& correction) const;

    /// Appends the corrected end points of the pieces of the line start-end
    /// to `list`. With the grid not active: end, unchanged. With `subdivide`,
    /// a complete start and a resolution above 0: round(XY length /
    /// resolution) pieces when that is more than 1 and the length exceeds the
    /// resolution (at most maxLinePieces). Every appended point has the
    /// correction at its XY added to Z; a resolution of 0 or less only turns
    /// subdivision off.
    void Line(std::vector<AxisVec>& list, const AxisVec& start, const AxisVec& end, bool subdivide,
              double resolution) const;

private:
    static void AddCorrection(const WarpGrid& grid, AxisVec& point);
    int PieceCount(const AxisVec& start, const AxisVec& end, double resolution) const;

    std::vector<AxisVec> points;
    mutable WarpIndex index;
    mutable bool indexValid = false;
};
