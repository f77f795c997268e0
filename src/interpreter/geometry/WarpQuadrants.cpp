#include "interpreter/geometry/WarpQuadrants.h"
#include <cmath>

namespace
{
// Per quadrant: the neighbour on the same X side (preferred on equal
// distances) and the neighbour on the same Y side.
constexpr int sameXSide[4] = { WarpQuadrants::LR, WarpQuadrants::UR, WarpQuadrants::LL, WarpQuadrants::UL };
constexpr int sameYSide[4] = { WarpQuadrants::UL, WarpQuadrants::LL, WarpQuadrants::UR, WarpQuadrants::LR };

bool IsEmpty(const WarpQuadrants::Slot& s) { return s.index < 0; }
}

WarpQuadrants::WarpQuadrants(const Point3& p)
    : px(p.x), py(p.y)
{
    for (Slot& s : slots) s = Slot{ emptyDistance, -1, 0.0, 0.0, 0.0 };
}

void WarpQuadrants::Offer(int index, const AxisVec& q)
{
    const Point3 p{ px, py, 0.0 };
    const double d = p.DistanceXY(Point3{ q.axis[0], q.axis[1], 0.0 });
    Slot& s = slots[QuadrantOf(q.axis[0], q.axis[1])];
    if (d < s.distance || (d == s.distance && index > s.index))
        s = Slot{ d, index, q.axis[0], q.axis[1], q.axis[2] };
}

bool WarpQuadrants::Resolve(double& correction) const
{
    Slot s[4] = { slots[0], slots[1], slots[2], slots[3] };
    int emptyCount = 0;
    for (const Slot& slot : s) emptyCount += IsEmpty(slot) ? 1 : 0;
    if (emptyCount == 4) return false;
    if (emptyCount == 2 && IsEmpty(s[UR]) == IsEmpty(s[LL]))
    {
        // Only a diagonal pair is filled: the corner scheme has no pair along
        // X to work with. Leaving Z uncorrected here would make it jump by the
        // whole correction between neighbouring moves, so interpolate along
        // the line through the two points instead.
        correction = IsEmpty(s[UR]) ? AlongDiagonal(s[UL], s[LR]) : AlongDiagonal(s[LL], s[UR]);
        return true;
    }
    FillEmpty(s);
    correction = Interpolate(s);
    return true;
}

void WarpQuadrants::FillEmpty(Slot s[4]) const
{
    bool empty[4];
    int emptyCount = 0;
    int filled = -1;
    for (int q = 0; q < 4; ++q)
    {
        empty[q] = IsEmpty(s[q]);
        if (empty[q]) ++emptyCount;
        else filled = q;
    }
    if (emptyCount == 3)
    {
        for (int q = 0; q < 4; ++q) s[q] = s[filled];
        return;
    }
    for (int q = 0; q < 4; ++q)
    {
        if (!empty[q]) continue;
        const int a = sameXSide[q], b = sameYSide[q];
        if (empty[a]) s[q] = s[b];          // two empty on one side: copy across
        else if (empty[b]) s[q] = s[a];
        else s[q] = s[a].distance <= s[b].distance ? s[a] : s[b];
    }
}

double WarpQuadrants::Interpolate(const Slot s[4]) const
{
    const Slot& ur = s[UR];
    const Slot& lr = s[LR];
    const Slot& ul = s[UL];
    const Slot& ll = s[LL];
    const double zLow = lr.x == ll.x ? (lr.z + ll.z) / 2.0
                                     : ll.z + (lr.z - ll.z) / (lr.x - ll.x) * (px - ll.x);
    const double zHigh = ur.x == ul.x ? (ur.z + ul.z) / 2.0
                                      : ul.z + (ur.z - ul.z) / (ur.x - ul.x) * (px - ul.x);
    const double yLow = (lr.y + ll.y) / 2.0;
    const double yHigh = (ur.y + ul.y) / 2.0;
    if (yLow == yHigh) return (zLow + zHigh) / 2.0;
    return zLow + (zHigh - zLow) / (yHigh - yLow) * (py - yLow);
}

double WarpQuadrants::AlongDiagonal(const Slot& a, const Slot& b) const
{
    // Linear in the projection of P onto the line a-b (extended beyond the
    // two points). The points lie on opposite X sides of P, so they differ.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double t = ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared;
    const double z = a.z + t * (b.z - a.z);
    return std::isfinite(t) ? z : (a.z + b.z) / 2.0;
}
