#include "import/NearestPathIndex.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/// Coordinates the squared distances of which stay far from overflow.
constexpr double regularLimit = 1e150;
/// A leaf of the tree holds at most this many spots.
constexpr int leafSize = 8;

bool HasNaN(const Point3& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

bool Regular(const Point3& p)
{
    return std::fabs(p.x) <= regularLimit && std::fabs(p.y) <= regularLimit && std::fabs(p.z) <= regularLimit;
}

/// Better than the best so far in the plain search's terms.
bool Better(double d, int i, double bestD, int best)
{
    return best < 0 || d < bestD || (d == bestD && i < best);
}
}

/// The ends as a k-d tree: split at the median of the widest side, built
/// once. Each node keeps the box of the places in it that still have free
/// paths and how many such places it holds; a take shrinks the boxes on the
/// way up from its leaf. A pick so never walks into a part of the drawing
/// that is used up, and removing costs one walk up the tree (the R-tree's
/// removal and k-nearest query cost most of the ordering).
struct NearestPathIndex::Tree
{
    /// The free paths with an end at one place. Copies of a block inserted
    /// over each other put thousands of ends at one point; one entry for all
    /// of them keeps a pick from walking every tied end, which made ordering
    /// such a layer quadratic.
    struct Spot
    {
        double at[3];
        int begin, end;   // its ends: ends[begin, end), paths ascending
        int next;         // no free path before it
        int live;         // ends of free paths
    };
    struct Node
    {
        double lo[3], hi[3];   // box of the spots with free paths
        int from, to;          // its spots: spots[from, to)
        int right;             // the second child (the first is the next node); -1 for a leaf
        int parent;
        int live;              // spots with free paths
    };
    ImportPathArray<Spot> spots;
    /// Per spot, its ends: 2 * path, plus 1 for a path's end (not its start).
    ImportPathArray<int> ends;
    ImportPathArray<Node> nodes;
    ImportPathArray<int> leafOf;
    /// Per path, the spot of its start and of its end (-1: none).
    ImportPathArray<int> firstSpot, lastSpot;

    // the pick in progress
    Point3 ref;
    int best = -1;
    double bestD = 0;
    bool bestReversed = false;
    double limit = 0;

    int Build(int from, int to, int parent);
    void Box(Node& n) const;
    double Squared(const Node& n) const;
    void Leave(int spot);
    void Search(const NearestPathIndex& index, int node);
    void Consider(const NearestPathIndex& index, int id);
};

void NearestPathIndex::Tree::Box(Node& n) const
{
    for (int a = 0; a < 3; ++a)
    {
        n.lo[a] = std::numeric_limits<double>::infinity();
        n.hi[a] = -std::numeric_limits<double>::infinity();
    }
    if (n.right < 0)
    {
        for (int k = n.from; k < n.to; ++k)
        {
            const Spot& s = spots[static_cast<size_t>(k)];
            if (s.live == 0) continue;
            for (int a = 0; a < 3; ++a)
            {
                n.lo[a] = std::min(n.lo[a], s.at[a]);
                n.hi[a] = std::max(n.hi[a], s.at[a]);
            }
        }
        return;
    }
    for (const Node* c : { &nodes[static_cast<size_t>(&n - nodes.data()) + 1], &nodes[static_cast<size_t>(n.right)] })
    {
        if (c->live == 0) continue;
        for (int a = 0; a < 3; ++a)
        {
            n.lo[a] = std::min(n.lo[a], c->lo[a]);
            n.hi[a] = std::max(n.hi[a], c->hi[a]);
        }
    }
}

int NearestPathIndex::Tree::Build(int from, int to, int parent)
{
    const int self = static_cast<int>(nodes.size());
    nodes.push_back(Node{ {}, {}, from, to, -1, parent, to - from });
    if (to - from > leafSize)
    {
        // The box of all spots (every spot has free paths at first).
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::numeric_limits<double>::infinity();
            hi[a] = -std::numeric_limits<double>::infinity();
        }
        for (int k = from; k < to; ++k)
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], spots[static_cast<size_t>(k)].at[a]);
                hi[a] = std::max(hi[a], spots[static_cast<size_t>(k)].at[a]);
            }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
        const int mid = from + (to - from) / 2;
        std::nth_element(spots.begin() + from, spots.begin() + mid, spots.begin() + to,
                         [axis](const Spot& a, const Spot& b) { return a.at[axis] < b.at[axis]; });
        Build(from, mid, self);
        const int right = Build(mid, to, self);
        nodes[static_cast<size_t>(self)].right = right;
    }
    else
        for (int k = from; k < to; ++k) leafOf[static_cast<size_t>(k)] = self;
    Box(nodes[static_cast<size_t>(self)]);
    return self;
}

double NearestPathIndex::Tree::Squared(const Node& n) const
{
    // The same arithmetic as a distance to a point in the box, in the same
    // order: never more than the squared distance to any spot inside.
    const double p[3] = { ref.x, ref.y, ref.z };
    double gap[3];
    for (int a = 0; a < 3; ++a) gap[a] = p[a] < n.lo[a] ? n.lo[a] - p[a] : (p[a] > n.hi[a] ? p[a] - n.hi[a] : 0.0);
    return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
}

void NearestPathIndex::Tree::Leave(int spot)
{
    if (spot < 0) return;
    Spot& s = spots[static_cast<size_t>(spot)];
    if (--s.live != 0) return;
    // A box that stays as it was leaves every box above it as it was.
    bool changed = true;
    for (int k = leafOf[static_cast<size_t>(spot)]; k >= 0; k = nodes[static_cast<size_t>(k)].parent)
    {
        Node& n = nodes[static_cast<size_t>(k)];
        --n.live;
        if (!changed) continue;
        const Node before = n;
        Box(n);
        changed = false;
        for (int a = 0; a < 3; ++a) changed = changed || n.lo[a] != before.lo[a] || n.hi[a] != before.hi[a];
    }
}

void NearestPathIndex::Tree::Consider(const NearestPathIndex& index, int id)
{
    bool r = false;
    const double d = index.Measure(id, ref, r);
    if (!Better(d, id, bestD, best)) return;
    best = id;
    bestD = d;
    bestReversed = r;
    // Nothing beyond the best (with a margin for rounding) can tie with it.
    limit = bestD * bestD * (1 + 1e-9) + 1e-300;
}

void NearestPathIndex::Tree::Search(const NearestPathIndex& index, int node)
{
    const Node& n = nodes[static_cast<size_t>(node)];
    if (n.right < 0)
    {
        for (int k = n.from; k < n.to; ++k)
        {
            Spot& s = spots[static_cast<size_t>(k)];
            if (s.live == 0) continue;
            const double dx = ref.x - s.at[0], dy = ref.y - s.at[1], dz = ref.z - s.at[2];
            if (dx * dx + dy * dy + dz * dz > limit) continue;
            // Of the paths with an end here the earliest free one is the only
            // one that can win: the others are no nearer and come later.
            while (s.next < s.end && index.state[static_cast<size_t>(ends[static_cast<size_t>(s.next)] / 2)] != 0) ++s.next;
            if (s.next < s.end) Consider(index, ends[static_cast<size_t>(s.next)] / 2);
        }
        return;
    }
    int near = node + 1, far = n.right;
    double dNear = nodes[static_cast<size_t>(near)].live > 0 ? Squared(nodes[static_cast<size_t>(near)]) : -1;
    double dFar = nodes[static_cast<size_t>(far)].live > 0 ? Squared(nodes[static_cast<size_t>(far)]) : -1;
    if (dFar >= 0 && (dNear < 0 || dFar < dNear))
    {
        std::swap(near, far);
        std::swap(dNear, dFar);
    }
    if (dNear >= 0 && dNear <= limit) Search(index, near);
    if (dFar >= 0 && dFar <= limit) Search(index, far);
}

NearestPathIndex::NearestPathIndex() : tree(new Tree()) {}

NearestPathIndex::NearestPathIndex(const ImportPathList& paths, bool allowReverse)
    : tree(new Tree())
{
    Build(paths, allowReverse);
}

void NearestPathIndex::Build(const ImportPathList& paths, bool allowReverse)
{
    reverse = allowReverse;
    const size_t n = paths.size();
    nextFree = 0;
    odd.clear();
    Tree& t = *tree;
    t.spots.clear();
    t.ends.clear();
    t.nodes.clear();
    first.resize(n);
    last.resize(n);
    state.assign(n, 0);
    inTree.assign(n, 0);
    hasLast.assign(n, 0);
    tree->firstSpot.assign(n, -1);
    tree->lastSpot.assign(n, -1);
    // Every end that goes into the tree is a spot of its own at first, its
    // `begin` the order met (a path's start before its end): 2 * path, plus
    // 1 for an end. Spots at one place are merged below.
    ImportPathArray<Tree::Spot>& ends = t.spots;
    ends.reserve(2 * n);
    auto met = [&ends](const Point3& at, int seq) { ends.push_back(Tree::Spot{ { at.x, at.y, at.z }, seq, 0, 0, 0 }); };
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
            met(first[i], 2 * id);
            if (judgedByLast)
            {
                met(last[i], 2 * id + 1);
                hasLast[i] = 1;
            }
        }
        else
            odd.push_back(id);
    }
    // Ends at one place (as the coordinates compare: 0 and -0 are one place)
    // become one spot: sorted by place, then in the order met, so that a
    // spot's paths are ascending. No coordinate here is a NaN, so the order
    // is strict.
    std::sort(ends.begin(), ends.end(), [](const Tree::Spot& a, const Tree::Spot& b) {
        if (a.at[0] != b.at[0]) return a.at[0] < b.at[0];
        if (a.at[1] != b.at[1]) return a.at[1] < b.at[1];
        if (a.at[2] != b.at[2]) return a.at[2] < b.at[2];
        return a.begin < b.begin;
    });
    // Merged in place: the spot written is never after the end read.
    t.ends.resize(ends.size());
    size_t places = 0;
    for (size_t k = 0; k < ends.size(); ++k)
    {
        const Tree::Spot e = ends[k];
        t.ends[k] = e.begin;
        const Tree::Spot* previous = places > 0 ? &ends[places - 1] : nullptr;
        if (previous == nullptr || e.at[0] != previous->at[0] || e.at[1] != previous->at[1] || e.at[2] != previous->at[2])
        {
            const int at = static_cast<int>(k);
            ends[places++] = Tree::Spot{ { e.at[0], e.at[1], e.at[2] }, at, at, at, 0 };
        }
        ++ends[places - 1].end;
        ++ends[places - 1].live;
    }
    ends.resize(places);
    if (t.spots.empty()) return;
    t.leafOf.resize(t.spots.size());
    t.nodes.reserve(4 * (t.spots.size() / leafSize + 1));
    t.Build(0, static_cast<int>(t.spots.size()), -1);
    for (size_t g = 0; g < t.spots.size(); ++g)
        for (int k = t.spots[g].begin; k < t.spots[g].end; ++k)
        {
            const int seq = t.ends[static_cast<size_t>(k)];
            (seq % 2 == 0 ? t.firstSpot : t.lastSpot)[static_cast<size_t>(seq / 2)] = static_cast<int>(g);
        }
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

int NearestPathIndex::Pick(const Point3& ref, bool& reversed)
{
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
    Tree& t = *tree;
    t.ref = ref;
    t.best = -1;
    t.bestD = 0;
    t.bestReversed = false;
    t.limit = std::numeric_limits<double>::infinity();
    for (int i : odd)
    {
        const double d = Measure(i, ref, r);
        if (!std::isnan(d) && Better(d, i, t.bestD, t.best)) t.Consider(*this, i);
    }
    if (!t.nodes.empty() && t.nodes[0].live > 0) t.Search(*this, 0);
    reversed = t.bestReversed;
    return t.best;
}

void NearestPathIndex::Take(int index)
{
    const size_t i = static_cast<size_t>(index);
    if (i >= state.size() || state[i] != 0) return;
    state[i] = 1;
    if (inTree[i])
    {
        tree->Leave(tree->firstSpot[i]);
        tree->Leave(tree->lastSpot[i]);
    }
    else if (!odd.empty())
        odd.erase(std::remove(odd.begin(), odd.end(), index), odd.end());
}
