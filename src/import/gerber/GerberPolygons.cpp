#include "import/gerber/GerberPolygons.h"
#include "core/MathUtil.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <cmath>

namespace GerberPolygons
{
bool ToPath(const GerberPointList& points, double dx, double dy, ClipperLib::Path& out)
{
    out.clear();
    out.reserve(points.size());
    for (const Point3& p : points)
    {
        const double x = p.x + dx, y = p.y + dy;
        if (!(std::fabs(x) <= maxMillimetres && std::fabs(y) <= maxMillimetres)) return false;
        out.emplace_back(MathUtil::ToFixed6(x), MathUtil::ToFixed6(y));
    }
    return true;
}

namespace
{
/// subject op clip; `release` (the clip or nothing) is freed as soon as the
/// library holds its copy.
bool CombineWith(ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::Paths* release,
                 ClipperLib::ClipType op, ClipperLib::PolyFillType fill)
{
    try
    {
        ClipperLib::Clipper c;
        const bool subjectEdges = c.AddPaths(subject, ClipperLib::ptSubject, true);
        const bool clipEdges = c.AddPaths(clip, ClipperLib::ptClip, true);
        if (release != nullptr) ClipperLib::Paths().swap(*release);
        // Nothing with an area on either side (no polygon, or only ones of
        // zero area): every operation gives nothing, which the library
        // reports as a failure of its own.
        if (!subjectEdges && !clipEdges)
        {
            subject.clear();
            return true;
        }
        ClipperLib::Paths result;
        if (!c.Execute(op, result, fill, fill)) return false;
        subject.swap(result);
        return true;
    }
    catch (const ClipperLib::clipperException&)
    {
        return false;
    }
}
}

bool Combine(ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType op, ClipperLib::PolyFillType fill)
{
    return CombineWith(subject, clip, nullptr, op, fill);
}

bool Combine(ClipperLib::Paths& subject, ClipperLib::Paths&& clip, ClipperLib::ClipType op, ClipperLib::PolyFillType fill)
{
    return CombineWith(subject, clip, &clip, op, fill);
}

bool Grow(ClipperLib::Paths& paths, double millimetres, ClipperLib::PolyFillType fill)
{
    // The union first gives every outline the library's own orientation, so
    // that the offsetter grows outlines and shrinks holes whatever order the
    // file gave their points in.
    ClipperLib::Paths none;
    if (!Combine(paths, none, ClipperLib::ctUnion, fill)) return false;
    return GrowUnited(paths, millimetres);
}

bool GrowUnited(ClipperLib::Paths& paths, double millimetres)
{
    if (millimetres == 0) return true;
    ClipperLib::Paths result;
    if (!GrowUnited(paths, millimetres, result)) return false;
    paths.swap(result);
    return true;
}

bool GrowUnited(const ClipperLib::Paths& united, double millimetres, ClipperLib::Paths& grown)
{
    grown.clear();
    if (millimetres == 0)
    {
        grown = united;
        return true;
    }
    if (!(std::fabs(millimetres) <= maxMillimetres)) return false;
    try
    {
        const double tolerance = static_cast<double>(MathUtil::ToFixed6(SettingsDataInstance.curveTolerance));
        ClipperLib::ClipperOffset offset(10.0, tolerance);
        offset.AddPaths(united, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(grown, static_cast<double>(MathUtil::ToFixed6(millimetres)));
        return true;
    }
    catch (const ClipperLib::clipperException&)
    {
        grown.clear();
        return false;
    }
}

namespace
{
/// Twice the signed area of a, b, c: positive for a left turn. In double:
/// the products of far-apart 64-bit coordinates would overflow.
double Cross(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c)
{
    return (static_cast<double>(b.X) - a.X) * (static_cast<double>(c.Y) - a.Y)
           - (static_cast<double>(b.Y) - a.Y) * (static_cast<double>(c.X) - a.X);
}
}

ClipperLib::Path Hull(ClipperLib::Path p)
{
    std::sort(p.begin(), p.end(), [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) { return Before(a, b); });
    return HullOfSorted(std::move(p));
}

ClipperLib::Path HullOfSorted(ClipperLib::Path p)
{
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    ClipperLib::Path hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    hull.resize(k - 1);
    return hull;
}
}
