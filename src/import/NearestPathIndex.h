#pragma once
// Finds, for the greedy ordering of a layer's paths, the path the plain
// search over all paths would pick: the free path whose start (or, when
// reversing is allowed, whose end, if strictly nearer) lies nearest to the
// reference point; on equal distances the earlier path; a path whose
// distance is not a number only when it is the earliest free path.
//
// The ends are kept in a k-d tree whose boxes shrink to the ends of the
// paths still free, so a pick looks at the few ends around the reference
// point instead of all of them: ordering n paths costs about n log n. Ends
// at one point share one entry, so copies stacked on each other cost no more
// than one. A path whose start has a coordinate that is no number is never
// measured (only the earliest free path can be such a one), and neither is
// anything from a reference that is no number. Ends that are infinite or far
// out, and references far out, fall back to the plain search for exactly the
// same pick.
//
// Built from the layer's paths before the ordering moves them; reads nothing
// of them afterwards. One thread.
#include "import/ImportPath.h"
#include <memory>
#include <vector>

class NearestPathIndex
{
public:
    NearestPathIndex();
    NearestPathIndex(const ImportPathList& paths, bool allowReverse);
    ~NearestPathIndex();
    /// Builds the index anew for `paths`, in the memory the last build
    /// used: the layers of a drawing ordered one after the other take their
    /// room once instead of fresh pages each.
    void Build(const ImportPathList& paths, bool allowReverse);

    /// The index of the path to take from `ref`, -1 when no free path with
    /// vertices is left; `reversed` tells whether its end is the nearer one.
    int Pick(const Point3& ref, bool& reversed);
    /// Marks the path taken.
    void Take(int index);
    /// Where a path taken (reversed or not) ends: X, Y and Z of its last
    /// vertex as taken, without reading the path.
    const Point3& Exit(int index, bool reversed) const
    {
        return reversed ? first[static_cast<size_t>(index)] : last[static_cast<size_t>(index)];
    }

private:
    struct Tree;
    /// The plain measure: the distance the path is judged by, and whether
    /// it is taken reversed.
    double Measure(int i, const Point3& ref, bool& reversed) const;
    int PickPlain(const Point3& ref, bool& reversed) const;

    ImportPathArray<Point3> first, last;
    ImportPathArray<char> state;   // 0 free, 1 taken or empty
    std::vector<int> odd;          // free paths whose ends are not in the tree
    ImportPathArray<char> inTree, hasLast;
    size_t nextFree = 0;
    bool reverse = false;
    std::unique_ptr<Tree> tree;
};
