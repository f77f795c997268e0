#include "import/gerber/GerberJoins.h"
#include "import/gerber/GerberBoxes.h"
#include "import/gerber/GerberPolygons.h"
#include "core/MathUtil.h"
#include <algorithm>
#include <cmath>

namespace GerberJoins
{
namespace
{
size_t Outlines(const ClipperLib::Paths& paths)
{
    size_t n = 0;
    for (const ClipperLib::Path& p : paths)
        if (ClipperLib::Area(p) > 0) ++n;
    return n;
}

/// One polygon's part of the count: an outline grown (winding +1 inside), or
/// a hole shrunk (winding -1 inside). Alone, a hole would be taken for an
/// outline and grown: it is turned round, shrunk and turned back.
bool Part(const ClipperLib::Path& polygon, bool outline, double radius, ClipperLib::Paths& out)
{
    ClipperLib::Paths one(1, polygon);
    if (!outline) ClipperLib::ReversePath(one[0]);
    if (!GerberPolygons::GrowUnited(one, outline ? radius : -radius, out)) return false;
    if (!outline)
        for (ClipperLib::Path& p : out) ClipperLib::ReversePath(p);
    return true;
}

/// A hole of the regions where pieces meet, and its box.
struct Hole
{
    const ClipperLib::Path* path;
    GerberPolygons::Box box;
};

/// The middle of the polygon's box where the polygon holds it outside its
/// holes (`holes`: all of the regions'), else the point of the polygon's
/// edge nearest to it.
Place Middle(const ClipperLib::Path& polygon, const std::vector<Hole>& holes)
{
    ClipperLib::Paths one(1, polygon);
    const GerberPolygons::Box box = GerberPolygons::BoxOf(one);
    const ClipperLib::IntPoint middle(box.x0 / 2 + box.x1 / 2, box.y0 / 2 + box.y1 / 2);
    bool inside = ClipperLib::PointInPolygon(middle, polygon) != 0;
    for (size_t k = 0; inside && k < holes.size(); ++k)
    {
        const GerberPolygons::Box& b = holes[k].box;
        if (middle.X >= b.x0 && middle.X <= b.x1 && middle.Y >= b.y0 && middle.Y <= b.y1)
            inside = ClipperLib::PointInPolygon(middle, *holes[k].path) == 0;
    }
    if (inside) return { MathUtil::FromFixed6(middle.X), MathUtil::FromFixed6(middle.Y) };
    const double cx = static_cast<double>(middle.X), cy = static_cast<double>(middle.Y);
    double bestX = static_cast<double>(polygon[0].X), bestY = static_cast<double>(polygon[0].Y), nearest = HUGE_VAL;
    for (size_t k = 0, j = polygon.size() - 1; k < polygon.size(); j = k++)
    {
        const double ax = static_cast<double>(polygon[j].X), ay = static_cast<double>(polygon[j].Y);
        const double dx = static_cast<double>(polygon[k].X) - ax, dy = static_cast<double>(polygon[k].Y) - ay;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / length, 0.0, 1.0) : 0.0;
        const double x = ax + t * dx, y = ay + t * dy;
        const double d = std::hypot(x - cx, y - cy);
        if (d < nearest) nearest = d, bestX = x, bestY = y;
    }
    return { std::round(bestX) / 1e6, std::round(bestY) / 1e6 };
}
}

bool AnyMet(const ClipperLib::Paths& copper, const ClipperLib::Paths& grown) { return Outlines(grown) < Outlines(copper); }

bool Find(const ClipperLib::Paths& copper, double radius, std::vector<Place>& places)
{
    places.clear();
    if (!(radius > 0)) return true;
    std::vector<ClipperLib::Paths> parts(copper.size());
    std::vector<bool> outline(copper.size(), false);
    std::vector<GerberPolygons::Item> items;
    for (size_t k = 0; k < copper.size(); ++k)
    {
        const double area = ClipperLib::Area(copper[k]);
        if (area == 0) continue;
        outline[k] = area > 0;
        if (!Part(copper[k], outline[k], radius, parts[k])) return false;
        const GerberPolygons::Box box = GerberPolygons::BoxOf(parts[k]);
        if (!box.Empty()) items.push_back({ k, box });
    }
    std::vector<std::pair<size_t, size_t>> groups;
    GerberPolygons::GroupsApart(items, groups);
    try
    {
        for (const auto& g : groups)
        {
            size_t outlines = 0;
            GerberPolygons::Box box;
            for (size_t k = g.first; k < g.second; ++k)
            {
                outlines += outline[items[k].set] ? 1 : 0;
                box.Add(items[k].box);
            }
            // One outline with its holes meets nothing.
            if (outlines < 2) continue;
            // A frame round the group turned the other way takes one from
            // every winding number inside it: what is left positive lies in
            // two pieces' growths at least.
            ClipperLib::Paths group;
            for (size_t k = g.first; k < g.second; ++k)
                for (ClipperLib::Path& p : parts[items[k].set]) group.push_back(std::move(p));
            ClipperLib::Paths frame{ { { box.x0 - 1, box.y0 - 1 }, { box.x0 - 1, box.y1 + 1 }, { box.x1 + 1, box.y1 + 1 },
                                       { box.x1 + 1, box.y0 - 1 } } };
            // A long row of pieces is counted along it (GerberPolygons::SweepAlongX).
            const bool turned = GerberPolygons::SweepAlongX({ &group });
            if (turned)
            {
                GerberPolygons::SwapAxes(group);
                GerberPolygons::SwapAxes(frame);
            }
            ClipperLib::Clipper c;
            c.AddPaths(group, ClipperLib::ptSubject, true);
            ClipperLib::Paths().swap(group);
            c.AddPaths(frame, ClipperLib::ptSubject, true);
            ClipperLib::Paths met;
            if (!c.Execute(ClipperLib::ctUnion, met, ClipperLib::pftPositive, ClipperLib::pftPositive)) return false;
            if (turned) GerberPolygons::SwapAxes(met);
            std::vector<Hole> holes;
            for (const ClipperLib::Path& p : met)
                if (ClipperLib::Area(p) < 0) holes.push_back({ &p, GerberPolygons::BoxOf(ClipperLib::Paths(1, p)) });
            for (const ClipperLib::Path& p : met)
                if (ClipperLib::Area(p) > 0) places.push_back(Middle(p, holes));
        }
    }
    catch (const ClipperLib::clipperException&)
    {
        return false;
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return true;
}
}
