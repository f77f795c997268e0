#include "import/gerber/GerberElement.h"
#include "import/gerber/GerberApertureMacro.h"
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

bool GerberElement::RegionOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.empty()) return true;
    out.resize(1);
    if (!GerberPolygons::ToPath(points, 0, 0, out[0])) return false;
    return GerberPolygons::Grow(out, offset);
}
