#include "import/gerber/GerberPolygons.h"
#include "import/gerber/GerberBoxes.h"
#include "core/MathUtil.h"
#include "import/ImportSettings.h"
#include <algorithm>
#include <map>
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
/// Cells of the counts of edges side by side.
constexpr size_t acrossCells = 1024;

/// The most edges that one line along x (alongY false) or along y meets,
/// counted in cells of the sets' extent: a little more where edges end
/// within one cell.
size_t EdgesAcross(std::initializer_list<const ClipperLib::Paths*> sets, const Box& box, bool alongY)
{
    const ClipperLib::cInt low = alongY ? box.x0 : box.y0, high = alongY ? box.x1 : box.y1;
    const double scale = static_cast<double>(acrossCells - 1) / std::max(1.0, static_cast<double>(high) - static_cast<double>(low));
    std::vector<long> starts(acrossCells + 1, 0);
    const auto cell = [&](const ClipperLib::IntPoint& q) {
        const double v = static_cast<double>(alongY ? q.X : q.Y) - static_cast<double>(low);
        return std::min(acrossCells - 1, static_cast<size_t>(std::max(0.0, v * scale)));
    };
    for (const ClipperLib::Paths* set : sets)
        for (const ClipperLib::Path& p : *set)
            for (size_t k = 0, j = p.size() - 1; k < p.size(); j = k++)
            {
                const size_t a = cell(p[j]), b = cell(p[k]);
                ++starts[std::min(a, b)];
                --starts[std::max(a, b) + 1];
            }
    long open = 0, most = 0;
    for (size_t c = 0; c < acrossCells; ++c) most = std::max(most, open += starts[c]);
    return static_cast<size_t>(most);
}

/// subject op clip; `release` (the clip or nothing) is freed as soon as the
/// library holds its copy.
bool CombineWith(ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::Paths* release,
                 ClipperLib::ClipType op, ClipperLib::PolyFillType fill)
{
    const bool turned = SweepAlongX({ &subject, &clip });
    bool swapped = false;
    try
    {
        ClipperLib::Clipper c;
        bool subjectEdges = false, clipEdges = false;
        if (turned)
        {
            SwapAxes(subject);
            swapped = true;
            subjectEdges = c.AddPaths(subject, ClipperLib::ptSubject, true);
            ClipperLib::Path turnedPath;
            for (const ClipperLib::Path& p : clip)
            {
                turnedPath.assign(p.rbegin(), p.rend());
                for (ClipperLib::IntPoint& q : turnedPath) std::swap(q.X, q.Y);
                clipEdges = c.AddPath(turnedPath, ClipperLib::ptClip, true) || clipEdges;
            }
        }
        else
        {
            subjectEdges = c.AddPaths(subject, ClipperLib::ptSubject, true);
            clipEdges = c.AddPaths(clip, ClipperLib::ptClip, true);
        }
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
        if (!c.Execute(op, result, fill, fill))
        {
            if (swapped) SwapAxes(subject);
            return false;
        }
        if (swapped) SwapAxes(result);
        subject.swap(result);
        return true;
    }
    catch (const ClipperLib::clipperException&)
    {
        // As it was given.
        if (swapped) SwapAxes(subject);
        return false;
    }
}
}

bool SweepAlongX(std::initializer_list<const ClipperLib::Paths*> sets)
{
    size_t edges = 0;
    Box box;
    for (const ClipperLib::Paths* set : sets)
    {
        for (const ClipperLib::Path& p : *set) edges += p.size();
        box.Add(BoxOf(*set));
    }
    // Fewer edges in all cannot lie side by side in the thousands.
    if (edges < turnFrom) return false;
    // The library's own sweep meets what a line along x meets.
    const size_t sideBySide = EdgesAcross(sets, box, false);
    return sideBySide >= turnFrom && 2 * EdgesAcross(sets, box, true) < sideBySide;
}

void SwapAxes(ClipperLib::Paths& paths)
{
    for (ClipperLib::Path& p : paths)
    {
        std::reverse(p.begin(), p.end());
        for (ClipperLib::IntPoint& q : p) std::swap(q.X, q.Y);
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

bool UniteBalanced(std::vector<ClipperLib::Paths>&& sets, ClipperLib::Paths& out)
{
    out.clear();
    if (sets.empty()) return true;
    // Each round unites neighbours, halving the count: log2(n) rounds, each
    // over outlines no larger than the copper they make.
    while (sets.size() > 1)
    {
        size_t kept = 0;
        for (size_t k = 0; k < sets.size(); k += 2, ++kept)
        {
            if (k + 1 < sets.size()
                && !Combine(sets[k], std::move(sets[k + 1]), ClipperLib::ctUnion, ClipperLib::pftNonZero))
                return false;
            if (kept != k) sets[kept].swap(sets[k]);
        }
        sets.resize(kept);
    }
    if (!Combine(sets[0], ClipperLib::Paths(), ClipperLib::ctUnion, ClipperLib::pftNonZero)) return false;
    out.swap(sets[0]);
    return true;
}

bool UniteHeaps(std::vector<ClipperLib::Paths>& sets)
{
    if (sets.size() <= heapLimit) return true;
    struct Box
    {
        ClipperLib::cInt cx = 0, cy = 0, size = 0;
        bool any = false;
    };
    std::vector<Box> boxes(sets.size());
    std::vector<ClipperLib::cInt> sizes;
    sizes.reserve(sets.size());
    for (size_t k = 0; k < sets.size(); ++k)
    {
        ClipperLib::cInt x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (const ClipperLib::Path& path : sets[k])
            for (const ClipperLib::IntPoint& q : path)
            {
                x0 = any ? std::min(x0, q.X) : q.X;
                y0 = any ? std::min(y0, q.Y) : q.Y;
                x1 = any ? std::max(x1, q.X) : q.X;
                y1 = any ? std::max(y1, q.Y) : q.Y;
                any = true;
            }
        if (!any) continue;
        // Halved before adding: coordinates lie within maxMillimetres, far
        // inside the integer range, but the sum is kept safe anyway.
        boxes[k] = { x0 / 2 + x1 / 2, y0 / 2 + y1 / 2, std::max(x1 - x0, y1 - y0), true };
        sizes.push_back(boxes[k].size);
    }
    if (sizes.empty()) return true;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    const ClipperLib::cInt cell = std::max<ClipperLib::cInt>(sizes[sizes.size() / 2], 1000);
    std::map<std::pair<ClipperLib::cInt, ClipperLib::cInt>, std::vector<size_t>> cells;
    for (size_t k = 0; k < sets.size(); ++k)
        if (boxes[k].any)
            cells[{ boxes[k].cx / cell - (boxes[k].cx < 0), boxes[k].cy / cell - (boxes[k].cy < 0) }].push_back(k);
    std::vector<bool> heaped(sets.size(), false);
    std::vector<ClipperLib::Paths> unions;
    for (auto& entry : cells)
    {
        if (entry.second.size() <= heapLimit) continue;
        std::vector<ClipperLib::Paths> heap;
        heap.reserve(entry.second.size());
        // Copied: should the library refuse, the sets stay as they were.
        for (size_t k : entry.second)
        {
            heap.push_back(sets[k]);
            heaped[k] = true;
        }
        unions.emplace_back();
        if (!UniteBalanced(std::move(heap), unions.back())) return false;
    }
    if (unions.empty()) return true;
    size_t kept = 0;
    for (size_t k = 0; k < sets.size(); ++k)
        if (!heaped[k]) sets[kept++].swap(sets[k]);
    sets.resize(kept);
    for (ClipperLib::Paths& u : unions) sets.push_back(std::move(u));
    return true;
}

namespace
{
/// Sets small enough for one run of the library.
constexpr size_t leafSets = 16;

class SpatialUnion
{
public:
    explicit SpatialUnion(std::vector<ClipperLib::Paths>& sets) : sets(sets) {}

    /// The union of items [from, to) into `out`, and its box.
    bool Unite(std::vector<Item>& items, size_t from, size_t to, int depth, ClipperLib::Paths& out, Box& box)
    {
        out.clear();
        box = Box();
        if (from == to) return true;
        if (to - from <= leafSets || depth >= maxDepth) return Run(items, from, to, out, box);
        std::vector<std::pair<size_t, size_t>> groups;
        SplitAtGaps(items, from, to, groups);
        if (groups.size() > 1)
        {
            // Apart, each group's union is a part of the whole as it is.
            for (const auto& g : groups)
            {
                ClipperLib::Paths part;
                Box partBox;
                if (!Unite(items, g.first, g.second, depth + 1, part, partBox)) return false;
                out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
                box.Add(partBox);
            }
            return true;
        }
        // Halved across the longer side at the middle set.
        Box all;
        for (size_t k = from; k < to; ++k) all.Add(items[k].box);
        const bool alongX = all.x1 - all.x0 >= all.y1 - all.y0;
        const size_t middle = from + (to - from) / 2;
        std::nth_element(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(middle),
                         items.begin() + static_cast<std::ptrdiff_t>(to), [alongX](const Item& a, const Item& b) {
                             return alongX ? a.box.x0 / 2 + a.box.x1 / 2 < b.box.x0 / 2 + b.box.x1 / 2
                                           : a.box.y0 / 2 + a.box.y1 / 2 < b.box.y0 / 2 + b.box.y1 / 2;
                         });
        ClipperLib::Paths other;
        Box otherBox;
        if (!Unite(items, from, middle, depth + 1, out, box) || !Unite(items, middle, to, depth + 1, other, otherBox))
            return false;
        const bool apart = box.Apart(otherBox);
        box.Add(otherBox);
        if (apart)
        {
            out.insert(out.end(), std::make_move_iterator(other.begin()), std::make_move_iterator(other.end()));
            return true;
        }
        return Combine(out, std::move(other), ClipperLib::ctUnion, ClipperLib::pftNonZero);
    }

private:
    bool Run(std::vector<Item>& items, size_t from, size_t to, ClipperLib::Paths& out, Box& box)
    {
        for (size_t k = from; k < to; ++k)
        {
            ClipperLib::Paths& set = sets[items[k].set];
            box.Add(items[k].box);
            out.insert(out.end(), std::make_move_iterator(set.begin()), std::make_move_iterator(set.end()));
            ClipperLib::Paths().swap(set);
        }
        ClipperLib::Paths none;
        return Combine(out, none, ClipperLib::ctUnion, ClipperLib::pftNonZero);
    }

    std::vector<ClipperLib::Paths>& sets;
};
}

namespace
{
/// The most of the spans [low, high] that hold one value.
size_t MostOverlapping(std::vector<std::pair<ClipperLib::cInt, int>>& ends)
{
    // Where a span ends at a value another begins at, both hold it.
    std::sort(ends.begin(), ends.end(),
              [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second > b.second); });
    size_t open = 0, most = 0;
    for (const auto& e : ends)
    {
        if (e.second > 0) most = std::max(most, ++open);
        else --open;
    }
    return most;
}
}

size_t MostAcross(const std::vector<ClipperLib::Paths>& sets)
{
    std::vector<std::pair<ClipperLib::cInt, int>> ends;
    ends.reserve(2 * sets.size());
    for (const ClipperLib::Paths& set : sets)
    {
        const Box b = BoxOf(set);
        if (b.Empty()) continue;
        ends.emplace_back(b.y0, 1);
        ends.emplace_back(b.y1, -1);
    }
    return MostOverlapping(ends);
}

size_t MostAcross(const ClipperLib::Paths& polygons)
{
    std::vector<std::pair<ClipperLib::cInt, int>> ends;
    ends.reserve(2 * polygons.size());
    for (const ClipperLib::Path& p : polygons)
    {
        if (p.empty()) continue;
        ClipperLib::cInt y0 = p[0].Y, y1 = p[0].Y;
        for (const ClipperLib::IntPoint& q : p) y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
        ends.emplace_back(y0, 1);
        ends.emplace_back(y1, -1);
    }
    return MostOverlapping(ends);
}

bool UniteSpatial(std::vector<ClipperLib::Paths>&& sets, ClipperLib::Paths& out)
{
    out.clear();
    std::vector<Item> items;
    items.reserve(sets.size());
    for (size_t k = 0; k < sets.size(); ++k)
    {
        const Box b = BoxOf(sets[k]);
        if (!b.Empty()) items.push_back({ k, b });
    }
    SpatialUnion u(sets);
    Box box;
    const bool united = u.Unite(items, 0, items.size(), 0, out, box);
    std::vector<ClipperLib::Paths>().swap(sets);
    return united;
}

bool GrowSpatial(const ClipperLib::Paths& united, double millimetres, ClipperLib::Paths& grown)
{
    grown.clear();
    if (!(millimetres > 0)) return GrowUnited(united, millimetres, grown);
    // Every polygon with the holes inside it stays in one group: a hole lies
    // within its outline's box.
    std::vector<Item> items;
    items.reserve(united.size());
    for (size_t k = 0; k < united.size(); ++k)
    {
        ClipperLib::Paths one(1, united[k]);
        const Box b = BoxOf(one);
        if (!b.Empty()) items.push_back({ k, b });
    }
    if (items.empty()) return true;
    std::vector<std::pair<size_t, size_t>> leaves;
    GroupsApart(items, leaves);
    if (leaves.size() == 1) return GrowUnited(united, millimetres, grown);
    std::vector<ClipperLib::Paths> parts;
    parts.reserve(leaves.size());
    for (const auto& leaf : leaves)
    {
        ClipperLib::Paths group;
        for (size_t k = leaf.first; k < leaf.second; ++k) group.push_back(united[items[k].set]);
        parts.emplace_back();
        if (!GrowUnited(group, millimetres, parts.back())) return false;
    }
    // Grown, neighbouring groups may meet: united where they do.
    return UniteSpatial(std::move(parts), grown);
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
        const double tolerance = static_cast<double>(MathUtil::ToFixed6(ImportSettings::Current().curveTolerance));
        ClipperLib::ClipperOffset offset(10.0, tolerance);
        // The grown polygons are united in one run of the library.
        const bool turned = SweepAlongX({ &united });
        if (turned)
        {
            ClipperLib::Path swapped;
            for (const ClipperLib::Path& p : united)
            {
                swapped.assign(p.rbegin(), p.rend());
                for (ClipperLib::IntPoint& q : swapped) std::swap(q.X, q.Y);
                offset.AddPath(swapped, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            }
        }
        else
            offset.AddPaths(united, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(grown, static_cast<double>(MathUtil::ToFixed6(millimetres)));
        if (turned) SwapAxes(grown);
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
