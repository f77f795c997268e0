/*
 * Keeps a list of measured points and turns it into Z corrections for single positions and whole
 * lines. Adding or assigning points only marks the spatial index stale; the next finite lookup
 * rebuilds it, so loading many points costs one build. Unless a point lies exactly at the query,
 * WarpQuadrants forms the height. Line cuts a move into pieces and corrects each end point through
 * the same lookup.
 */
#include "interpreter/geometry/WarpGrid.h"
#include "interpreter/geometry/WarpQuadrants.h"
#include <cmath>

void WarpGrid::Clear()
{
    points.clear();
    index.Clear();
    indexValid = false;
}

void WarpGrid::Add(const AxisVec& point)
{
    points.push_back(point);
    indexValid = false;
}

void WarpGrid::Assign(const std::vector<AxisVec>& list)
{
    points = list;
    indexValid = false;
}

AxisVec WarpGrid::Get(int i) const
{
    AxisVec point;
    if (i < 0 || i >= Count()) point.Clear();
    else point = points[(size_t)i];
    return point;
}

int WarpGrid::Offset(const Point3& p, double& correction) const
{
    correction = 0.0;
    if (!IsActive()) return 0;
    return Interpolate(p, correction);
}

int WarpGrid::Interpolate(const Point3& p, double& correction) const
{
    // The index serves finite queries only; anything else takes the scan,
    // which gives the same answer by definition.
    if (!Point3::IsSetValue(p.x) || !Point3::IsSetValue(p.y)) return InterpolateLinear(p, correction);
    if (!indexValid)
    {
        index.Build(points);
        indexValid = true;
    }
    WarpQuadrants quadrants(p);
    const int hit = index.Gather(points, p.x, p.y, quadrants);
    // Of several points exactly at the query the lowest index wins, as in the linear scan, which
    // stops at its first match.
    if (hit >= 0)
    {
        correction = points[(size_t)hit].axis[2];
        return 1;
    }
    // With every quadrant empty this leaves correction as the caller set it, so Offset zeroes it
    // beforehand.
    quadrants.Resolve(correction);
    return 1;
}

int WarpGrid::InterpolateLinear(const Point3& p, double& correction) const
{
    WarpQuadrants quadrants(p);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const AxisVec& q = points[i];
        if (q.axis[0] == p.x && q.axis[1] == p.y)
        {
            correction = q.axis[2];
            return 1;
        }
        quadrants.Offer((int)i, q);
    }
    quadrants.Resolve(correction);
    return 1;
}

void WarpGrid::AddCorrection(const WarpGrid& grid, AxisVec& point)
{
    double correction = 0.0;
    grid.Offset(Point3{ point.axis[0], point.axis[1], 0.0 }, correction);
    point.axis[2] += correction;
}

int WarpGrid::PieceCount(const AxisVec& start, const AxisVec& end, double resolution) const
{
    // The negated comparison also catches a NaN resolution, which then gives one piece.
    if (!(resolution > 0.0) || !AxisVec::IsFinite(&start)) return 1;
    const double length = Point3{ start.axis[0], start.axis[1], 0.0 }.DistanceXY(Point3{ end.axis[0], end.axis[1], 0.0 });
    // Rounding to nearest can leave pieces longer than the resolution: 25 mm at 10 mm gives 2.5,
    // so 2 pieces of 12.5 mm.
    const double n = std::nearbyint(length / resolution);   // halves to even
    if (!(n > 1.0) || !(length > resolution)) return 1;
    return n > maxLinePieces ? maxLinePieces : (int)n;
}

void WarpGrid::Line(std::vector<AxisVec>& list, const AxisVec& start, const AxisVec& end, bool subdivide,
                    double resolution) const
{
    if (!IsActive())
    {
        list.push_back(end);
        return;
    }
    const int n = subdivide ? PieceCount(start, end, resolution) : 1;
    // Only the inner cuts are computed here (n = 4 gives 1/4, 2/4 and 3/4); the end is copied
    // below, so its XY carries no rounding error.
    for (int i = 1; i < n; ++i)
    {
        AxisVec piece;
        for (int a = 0; a < AxisVec::Count; ++a)
            piece.axis[a] = start.axis[a] + (end.axis[a] - start.axis[a]) * i / n;
        AddCorrection(*this, piece);
        list.push_back(piece);
    }
    AxisVec last = end;
    AddCorrection(*this, last);
    list.push_back(last);
}
