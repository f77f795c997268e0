#pragma once
// The four-quadrant height interpolation of the warp compensation, separated
// from the search that feeds it.
//
// Method: around the query point P the warp points fall into four quadrants
// (UR: x >= P.x and y >= P.y; LR: x >= P.x, y < P.y; UL: x < P.x, y >= P.y;
// LL: x < P.x, y < P.y). Each quadrant keeps its nearest point in the XY plane;
// of several at the same distance the one added last (highest index) wins.
// Empty quadrants borrow a neighbour's point, then Z is interpolated
// linearly along X in the lower and the upper pair and the two results along
// Y. On a regular grid that is bilinear interpolation between the four grid
// points around P; outside the grid the nearest row or column is extended.
//
// The search (a plain scan or WarpIndex) calls Offer for the candidate points
// in any order; Resolve then forms the correction. Offer's tie rule makes the
// result independent of the order in which candidates arrive.

#include "core/AxisVec.h"
#include "core/Point3.h"

class WarpQuadrants
{
public:
    enum Quadrant { UR = 0, LR = 1, UL = 2, LL = 3 };

    struct Slot
    {
        double distance;
        int index;
        double x, y, z;
    };

    /// Empties all four slots for a query at P (only P.x and P.y are used).
    explicit WarpQuadrants(const Point3& p);

    /// The quadrant a point at (x, y) belongs to relative to P.
    Quadrant QuadrantOf(double x, double y) const
    {
        if (x >= px) return y >= py ? UR : LR;
        return y >= py ? UL : LL;
    }

    /// Offers warp point `index`. It takes its quadrant's slot when it is
    /// nearer than the slot's point, or as near with a higher index. A point
    /// whose distance is NaN or beyond the largest double never enters.
    void Offer(int index, const AxisVec& q);

    /// The current distance of a quadrant's slot (the largest double while the
    /// slot is empty); a search may skip points farther than this.
    double Bound(Quadrant q) const { return slots[q].distance; }

    /// Fills empty slots and interpolates. False when no correction can be
    /// formed (no point in any slot); `correction` is then left unchanged.
    bool Resolve(double& correction) const;

    static constexpr double emptyDistance = 1.7976931348623157e308;

private:
    void FillEmpty(Slot s[4]) const;
    double Interpolate(const Slot s[4]) const;
    double AlongDiagonal(const Slot& a, const Slot& b) const;

    double px, py;
    Slot slots[4];
};
