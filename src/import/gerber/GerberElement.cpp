#include "import/gerber/GerberElement.h"
#include "core/MathUtil.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/gerber/GerberCurves.h"
#include "import/gerber/GerberPolygons.h"
#include <algorithm>
#include <cmath>

double GerberElement::DistanceToLast(double x, double y) const
{
    if (points.empty()) return 0.0;
    return std::hypot(x - points.back().x, y - points.back().y);
}

namespace
{
/// Runs of macro primitives up to this long are combined one by one, as
/// drawn; a longer run is united first, in a balanced tree.
constexpr size_t shortRun = 8;

/// Primitives [from, to) of one exposure, moved to `at`, added to or cut
/// from `out`.
bool CombineRun(const std::vector<GerberPointList>& polygons, size_t from, size_t to, const Point3& at, bool add,
                ClipperLib::Paths& out)
{
    const ClipperLib::ClipType op = add ? ClipperLib::ctUnion : ClipperLib::ctDifference;
    std::vector<ClipperLib::Paths> sets;
    for (size_t k = from; k < to; ++k)
    {
        if (polygons[k].empty()) continue;
        ClipperLib::Paths one(1);
        if (!GerberPolygons::ToPath(polygons[k], at.x, at.y, one[0])) return false;
        if (to - from <= shortRun)
        {
            if (!GerberPolygons::Combine(out, one, op)) return false;
            continue;
        }
        // United under non-zero filling every outline must turn one way.
        if (!ClipperLib::Orientation(one[0])) ClipperLib::ReversePath(one[0]);
        sets.push_back(std::move(one));
    }
    if (sets.empty()) return true;
    ClipperLib::Paths run;
    return GerberPolygons::UniteBalanced(std::move(sets), run) && GerberPolygons::Combine(out, run, op);
}
}

namespace
{
/// The distance from the origin to the nearest side line of the convex
/// outline (around the origin): how far it can be trusted to reach in every
/// direction.
double Inradius(const GerberPointList& outline)
{
    double nearest = HUGE_VAL;
    for (size_t k = 0; k < outline.size(); ++k)
    {
        const Point3& a = outline[k];
        const Point3& b = outline[(k + 1) % outline.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > 0) nearest = std::min(nearest, std::fabs(a.x * b.y - a.y * b.x) / length);
    }
    return nearest;
}

/// The hull of `outline` moved to a and to b, into `out`.
bool HullAt(const GerberPointList& outline, const Point3& a, const Point3& b, ClipperLib::Paths& out)
{
    ClipperLib::Path atA, atB;
    if (!GerberPolygons::ToPath(outline, a.x, a.y, atA) || !GerberPolygons::ToPath(outline, b.x, b.y, atB)) return false;
    atA.insert(atA.end(), atB.begin(), atB.end());
    out.push_back(GerberPolygons::Hull(std::move(atA)));
    return true;
}

double SignedArea(const GerberPointList& points)
{
    double twice = 0;
    for (size_t k = 0, j = points.size() - 1; k < points.size(); j = k++)
        twice += (points[j].x - points[k].x) * (points[j].y + points[k].y);
    return twice / 2;
}
}

bool GerberElement::FlashOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.size() != 1 || aperture == nullptr) return true;
    const Point3& p = points[0];
    if (aperture->GetType() == GerberAperture::typeMacro)
    {
        const auto& polygons = static_cast<const GerberApertureMacro*>(aperture)->Polygons();
        for (size_t k = 0; k < polygons.size();)
        {
            // A run of primitives of one exposure; empty ones take no part.
            const bool add = polygons[k].empty() || polygons[k].back().z >= 0;
            size_t end = k;
            while (end < polygons.size() && (polygons[end].empty() || (polygons[end].back().z >= 0) == add)) ++end;
            if (!CombineRun(polygons, k, end, p, add, out)) return false;
            k = end;
        }
    }
    else
    {
        GerberPointList scratch;
        const GerberPointList& outline = aperture->KeptOutline(scratch);
        out.resize(1);
        if (!GerberPolygons::ToPath(outline, p.x, p.y, out[0])) return false;
    }
    return offset == 0 || GerberPolygons::Grow(out, offset);
}

bool GerberElement::HoleOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.size() != 1 || aperture == nullptr || aperture->GetType() == GerberAperture::typeMacro) return true;
    GerberPointList scratch;
    const GerberPointList& hole = aperture->KeptHoleOutline(scratch);
    if (hole.empty()) return true;
    out.resize(1);
    if (!GerberPolygons::ToPath(hole, points[0].x, points[0].y, out[0])) return false;
    return offset == 0 || GerberPolygons::Grow(out, -offset);
}

bool GerberElement::TrackOutline(double offset, ClipperLib::Paths& out) const
{
    // The hulls all turn one way: non-zero filling unites overlapping segments.
    return TrackHulls(out) && (out.empty() || GerberPolygons::Grow(out, offset, ClipperLib::pftNonZero));
}

bool GerberElement::TrackHulls(ClipperLib::Paths& out) const
{
    out.clear();
    GerberPointList scratch;
    const GerberPointList* drawn = aperture != nullptr ? aperture->KeptTrackOutline(scratch) : nullptr;
    if (drawn == nullptr || drawn->empty() || points.empty()) return true;
    const GerberPointList& sweep = *drawn;
    if (!arcs.empty())
    {
        // Straight segments as below, one hull each; an arc in its own steps.
        size_t a = 0;
        for (size_t k = 1; k < points.size();)
        {
            if (a < arcs.size() && arcs[a].from == k - 1 && arcs[a].to >= k && arcs[a].to < points.size())
            {
                if (!ArcHulls(arcs[a], sweep, out)) return false;
                k = arcs[a++].to + 1;
                continue;
            }
            if (!HullAt(sweep, points[k - 1], points[k], out)) return false;
            ++k;
        }
        return true;
    }
    // The swept area of a straight segment is the hull of the aperture at
    // its two ends. A draw that ends where it began (a zero-length line, a
    // full circle of radius 0: how some tools write small round dots)
    // leaves one point: the aperture's own shape there.
    if (points.size() <= 2)
    {
        ClipperLib::Path atStart, atEnd;
        if (!GerberPolygons::ToPath(sweep, points.front().x, points.front().y, atStart)) return false;
        if (!GerberPolygons::ToPath(sweep, points.back().x, points.back().y, atEnd)) return false;
        atStart.insert(atStart.end(), atEnd.begin(), atEnd.end());
        out.push_back(GerberPolygons::Hull(std::move(atStart)));
        return true;
    }
    // A longer track: each point is the end of one segment and the start of
    // the next, and its copy of the aperture is sorted once, for both. The
    // aperture's points are put in the order the hull sorts them once; a
    // copy moved to a point keeps that order but where rounding to the
    // integer grid makes neighbours equal, which a pass of insertion mends.
    // Merged, the two ends of a segment are then sorted as Hull would sort
    // them, and their hull is the same.
    // A point that is no number is refused by ToPath; it must not reach the sort.
    for (const Point3& p : sweep)
        if (std::isnan(p.x) || std::isnan(p.y)) return false;
    std::vector<size_t> order(sweep.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sweep[a].x < sweep[b].x || (sweep[a].x == sweep[b].x && sweep[a].y < sweep[b].y);
    });
    ClipperLib::Path moved, atStart, atEnd, both;
    auto sortedAt = [&](const Point3& at, ClipperLib::Path& path) {
        if (!GerberPolygons::ToPath(sweep, at.x, at.y, moved)) return false;
        path.resize(order.size());
        for (size_t k = 0; k < order.size(); ++k)
        {
            const ClipperLib::IntPoint p = moved[order[k]];
            size_t to = k;
            for (; to > 0 && GerberPolygons::Before(p, path[to - 1]); --to) path[to] = path[to - 1];
            path[to] = p;
        }
        return true;
    };
    if (!sortedAt(points[0], atStart)) return false;
    for (size_t k = 1; k < points.size(); ++k)
    {
        if (!sortedAt(points[k], atEnd)) return false;
        both.resize(atStart.size() + atEnd.size());
        std::merge(atStart.begin(), atStart.end(), atEnd.begin(), atEnd.end(), both.begin(),
                   [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) { return GerberPolygons::Before(a, b); });
        out.push_back(GerberPolygons::HullOfSorted(both));
        atStart.swap(atEnd);
    }
    return true;
}

bool GerberElement::ArcHulls(const Arc& arc, const GerberPointList& sweep, ClipperLib::Paths& out) const
{
    const double round = aperture->TrackCircle() / 2;
    if (round > 0) return ArcBand(arc, round, sweep, out);
    // A rectangle swept along the arc in steps: chords from the arc's points
    // cut inside the arc, and on its outer side the track would lose that
    // much copper. The rectangle is widened by the chords' depth, so the
    // hulls hold the whole sweep (and stand beyond it on the inner side by
    // twice the depth, which the steps keep small).
    const int steps = GerberCurves::StepsWithin(arc.radius, arc.sweep, GerberCurves::trackArcDepth);
    const double step = arc.sweep / steps;
    const double depth = arc.radius * (1.0 - std::cos(step / 2));
    const double inradius = Inradius(sweep);
    if (!(inradius > 0) || !std::isfinite(inradius) || !std::isfinite(depth)) return false;
    const double scale = (inradius + depth) / inradius;
    GerberPointList wide = sweep;
    for (Point3& p : wide) p.x *= scale, p.y *= scale;
    Point3 previous = points[arc.from];
    for (int k = 1; k <= steps; ++k)
    {
        const double a = arc.start + k * step;
        const Point3 next = k == steps ? points[arc.to] : Point3{ arc.cx + arc.radius * std::cos(a), arc.cy + arc.radius * std::sin(a), 0 };
        if (!HullAt(wide, previous, next, out)) return false;
        previous = next;
    }
    return true;
}

bool GerberElement::ArcBand(const Arc& arc, double round, const GerberPointList& sweep, ClipperLib::Paths& out) const
{
    // A round aperture sweeps the band between the circles round the arc's
    // centre at its radius less and more the aperture's (the whole sector
    // where the aperture is the wider), and its round ends. The outer edge
    // by sides that touch its circle from outside, the inner one by chords
    // of its circle: the band holds the copper, its corners stand beyond it
    // by little (GerberCurves). One polygon, however long the arc; a whole
    // ring two halves, so that every polygon is an outline without a hole.
    const double outer = arc.radius + round, inner = arc.radius - round;
    auto at = [&arc](double radius, double angle) {
        return Point3{ arc.cx + radius * std::cos(angle), arc.cy + radius * std::sin(angle), 0 };
    };
    auto band = [&](double start, double turn) {
        const int steps = std::max(GerberCurves::StepsAround(outer, turn, aperture->reach),
                                   GerberCurves::StepsAround(inner, turn, aperture->reach));
        const double step = turn / steps;
        const double corner = outer / std::cos(step / 2);
        // A whole disc has no start to begin the outline at.
        const bool disc = std::fabs(turn) >= MathUtil::TwoPi;
        GerberPointList points;
        points.reserve(2 * static_cast<size_t>(steps) + 3);
        if (!disc) points.push_back(at(outer, start));
        for (int k = 0; k < steps; ++k) points.push_back(at(corner, start + (k + 0.5) * step));
        if (!disc) points.push_back(at(outer, start + turn));
        if (inner > 0)
            for (int k = steps; k >= 0; --k) points.push_back(at(inner, start + k * step));
        else if (!disc)
            points.push_back(at(0, 0));
        ClipperLib::Path path;
        if (!GerberPolygons::ToPath(points, 0, 0, path)) return false;
        if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
        out.push_back(std::move(path));
        return true;
    };
    const bool whole = std::fabs(arc.sweep) >= MathUtil::TwoPi;
    if (!(whole && inner > 0 ? band(arc.start, arc.sweep / 2) && band(arc.start + arc.sweep / 2, arc.sweep / 2)
                             : band(arc.start, arc.sweep)))
        return false;
    // The ends: the aperture at the start, and from where the band ends to
    // the file's end point (the same, unless the file's centre was rounded).
    const Point3 end = at(arc.radius, arc.start + arc.sweep);
    return HullAt(sweep, points[arc.from], points[arc.from], out) && HullAt(sweep, end, points[arc.to], out);
}

bool GerberElement::RegionOutline(double offset, ClipperLib::Paths& out, double reach) const
{
    out.clear();
    if (points.empty()) return true;
    out.resize(1);
    if (arcs.empty())
    {
        if (!GerberPolygons::ToPath(points, 0, 0, out[0])) return false;
        return GerberPolygons::Grow(out, offset);
    }
    // Each arc by sides on the side away from the copper: where the copper
    // lies towards the centre (the arc turns the contour's way), sides that
    // touch the arc from outside; where it lies beyond the arc, chords.
    // Either way the contour holds the region's copper.
    const double area = SignedArea(points);
    GerberPointList contour;
    contour.reserve(points.size());
    size_t a = 0;
    for (size_t k = 0; k < points.size();)
    {
        contour.push_back(points[k]);
        if (!(a < arcs.size() && arcs[a].from == k && arcs[a].to > k && arcs[a].to < points.size()))
        {
            ++k;
            continue;
        }
        const Arc& arc = arcs[a++];
        const bool around = area != 0 && (arc.sweep > 0) == (area > 0);
        const int steps = GerberCurves::StepsAround(arc.radius, arc.sweep, reach);
        const double step = arc.sweep / steps;
        const double corner = around ? arc.radius / std::cos(step / 2) : arc.radius;
        for (int j = around ? 0 : 1; j < steps; ++j)
        {
            const double angle = arc.start + (j + (around ? 0.5 : 0.0)) * step;
            contour.push_back(Point3{ arc.cx + corner * std::cos(angle), arc.cy + corner * std::sin(angle), 0 });
        }
        k = arc.to;
    }
    if (!GerberPolygons::ToPath(contour, 0, 0, out[0])) return false;
    return GerberPolygons::Grow(out, offset);
}
