#include "import/NearestPathIndex.h"
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <iterator>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace
{
using TreePoint = bg::model::point<double, 3, bg::cs::cartesian>;
using Entry = std::pair<TreePoint, int>;

/// Coordinates the squared distances of which stay far from overflow.
constexpr double regularLimit = 1e150;

bool HasNaN(const Point3& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

bool Regular(const Point3& p)
{
    return std::fabs(p.x) <= regularLimit && std::fabs(p.y) <= regularLimit && std::fabs(p.z) <= regularLimit;
}

TreePoint Of(const Point3& p)
{
    return TreePoint(p.x, p.y, p.z);
}

double Squared(const Point3& a, const TreePoint& b)
{
    const double dx = a.x - bg::get<0>(b), dy = a.y - bg::get<1>(b), dz = a.z - bg::get<2>(b);
    return dx * dx + dy * dy + dz * dz;
}

/// Better than the best so far in the plain search's terms.
bool Better(double d, int i, double bestD, int best)
{
    return best < 0 || d < bestD || (d == bestD && i < best);
}
}

struct NearestPathIndex::Tree
{
    // Quadratic splits: removals cost less than with the R*-tree's
    // reinsertions, and every pick removes a path.
    bgi::rtree<Entry, bgi::quadratic<16>> rtree;
    std::vector<Entry> found;
};

NearestPathIndex::NearestPathIndex(const std::vector<std::unique_ptr<ImportPath>>& paths, bool allowReverse)
    : reverse(allowReverse), tree(new Tree())
{
    const size_t n = paths.size();
    first.resize(n);
    last.resize(n);
    state.assign(n, 0);
    inTree.assign(n, 0);
    hasLast.assign(n, 0);
    std::vector<Entry> entries;
    entries.reserve(allowReverse ? 2 * n : n);
    for (size_t i = 0; i < n; ++i)
    {
        const ImportPath& p = *paths[i];
        if (p.Count() == 0)
        {
            state[i] = 1;
            continue;
        }
        const AxisVec& a = p.Vertices().front().pos;
        const AxisVec& b = p.Vertices().back().pos;
        first[i].Set(a.X(), a.Y(), a.Z());
        last[i].Set(b.X(), b.Y(), b.Z());
        const int id = static_cast<int>(i);
        // A start with a coordinate that is no number makes every distance
        // of the path no number, from any reference: the path is only ever
        // taken as the earliest free one, and needs no place in the search.
        if (HasNaN(first[i])) continue;
        // An end with such a coordinate is never the nearer one: the path is
        // judged by its start alone.
        const bool judgedByLast = reverse && p.Count() > 1 && !HasNaN(last[i]);
        if (Regular(first[i]) && (!judgedByLast || Regular(last[i])))
        {
            inTree[i] = 1;
            entries.emplace_back(Of(first[i]), id);
            if (judgedByLast)
            {
                entries.emplace_back(Of(last[i]), id);
                hasLast[i] = 1;
            }
        }
        else
            odd.push_back(id);
    }
    // The packing constructor builds a far better tree than one by one inserts.
    tree->rtree = bgi::rtree<Entry, bgi::quadratic<16>>(entries.begin(), entries.end());
}

NearestPathIndex::~NearestPathIndex() = default;

double NearestPathIndex::Measure(int i, const Point3& ref, bool& reversed) const
{
    // The same arithmetic as the plain search, so equal distances stay equal.
    const double f = first[static_cast<size_t>(i)].Distance(ref);
    const double l = reverse ? last[static_cast<size_t>(i)].Distance(ref) : f;
    reversed = reverse && l < f;
    return reversed ? l : f;
}

int NearestPathIndex::PickPlain(const Point3& ref, bool& reversed) const
{
    int best = -1;
    double bestD = 0;
    for (size_t i = 0; i < state.size(); ++i)
    {
        if (state[i] != 0) continue;
        bool r = false;
        const double d = Measure(static_cast<int>(i), ref, r);
        if (std::isnan(d))
        {
            if (best < 0) { best = static_cast<int>(i); reversed = r; bestD = d; }
            continue;
        }
        if (best < 0 || (!std::isnan(bestD) && d < bestD))
        {
            best = static_cast<int>(i);
            reversed = r;
            bestD = d;
        }
    }
    return best;
}

int NearestPathIndex::Pick(const AxisVec& refAxes, bool& reversed)
{
    Point3 ref;
    ref.Set(refAxes.X(), refAxes.Y(), refAxes.Z());
    while (nextFree < state.size() && state[nextFree] != 0) ++nextFree;
    if (nextFree >= state.size()) return -1;
    // The plain search keeps the earliest free path when its distance is no
    // number (always so from a reference that is no number, such as the end
    // of a path without heights); otherwise the nearest path with a number wins.
    bool r = false;
    const int earliest = static_cast<int>(nextFree);
    if (std::isnan(Measure(earliest, ref, r)))
    {
        reversed = r;
        return earliest;
    }
    if (!Regular(ref)) return PickPlain(ref, reversed);
    int best = -1;
    double bestD = 0;
    bool bestReversed = false;
    for (int i : odd)
    {
        const double d = Measure(i, ref, r);
        if (!std::isnan(d) && Better(d, i, bestD, best)) { best = i; bestD = d; bestReversed = r; }
    }
    // The k nearest ends, k growing until the farthest of them lies beyond
    // the best (with a margin for rounding): no end left out can then tie
    // with it. Boost's incremental query sorts all it passes; this does not.
    const TreePoint q = Of(ref);
    std::vector<Entry>& found = tree->found;
    for (size_t k = 2;; k *= 4)
    {
        found.clear();
        tree->rtree.query(bgi::nearest(q, static_cast<unsigned>(k)), std::back_inserter(found));
        double farthest = 0;
        for (const Entry& e : found)
        {
            farthest = std::max(farthest, Squared(ref, e.first));
            // The tree may still hold an end of a taken path: its removal
            // compares coordinates within a tolerance and can miss.
            if (state[static_cast<size_t>(e.second)] != 0) continue;
            const double d = Measure(e.second, ref, r);
            if (Better(d, e.second, bestD, best)) { best = e.second; bestD = d; bestReversed = r; }
        }
        if (found.size() < k || (best >= 0 && farthest > bestD * bestD * (1 + 1e-9) + 1e-300)) break;
    }
    reversed = bestReversed;
    return best;
}

void NearestPathIndex::Take(int index)
{
    const size_t i = static_cast<size_t>(index);
    if (i >= state.size() || state[i] != 0) return;
    state[i] = 1;
    if (inTree[i])
    {
        tree->rtree.remove(Entry(Of(first[i]), index));
        if (hasLast[i]) tree->rtree.remove(Entry(Of(last[i]), index));
    }
    else if (!odd.empty())
        odd.erase(std::remove(odd.begin(), odd.end(), index), odd.end());
}
