// The greedy path order through the spatial index must be exactly the order
// of the plain search over all paths, ties and odd coordinates included.
#include "import/ImportLayer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

namespace
{
double Tag(const ImportPath& p)
{
    return p.Vertices().front().pos.axis[3];
}

/// The plain search: every free path measured at every pick.
std::vector<std::pair<double, bool>> PlainOrder(std::vector<ImportPath> paths, bool allowReverse)
{
    std::vector<std::pair<double, bool>> order;
    std::vector<bool> taken(paths.size(), false);
    Point3 ref;
    ref.Set(0, 0, 0);
    auto at = [](const ImportVertex& v) { Point3 p; p.Set(v.pos.X(), v.pos.Y(), v.pos.Z()); return p; };
    for (size_t round = 0; round < paths.size(); ++round)
    {
        int best = -1;
        bool bestReversed = false;
        double bestDistance = 0;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            if (taken[i] || paths[i].Count() == 0) continue;
            const double f = at(*paths[i].First()).Distance(ref);
            const double l = allowReverse ? at(*paths[i].Last()).Distance(ref) : f;
            const bool reversed = allowReverse && l < f;
            const double d = reversed ? l : f;
            if (std::isnan(d))
            {
                if (best < 0) { best = static_cast<int>(i); bestReversed = reversed; bestDistance = d; }
                continue;
            }
            if (best < 0 || (!std::isnan(bestDistance) && d < bestDistance))
            {
                best = static_cast<int>(i);
                bestReversed = reversed;
                bestDistance = d;
            }
        }
        if (best < 0) break;
        taken[static_cast<size_t>(best)] = true;
        ImportPath& p = paths[static_cast<size_t>(best)];
        order.emplace_back(Tag(p), bestReversed);
        ref = at(bestReversed ? *p.First() : *p.Last());
    }
    return order;
}

/// A scattered drawing on a coarse grid, so that many ends lie at equal
/// distances; a few closed paths, single points, duplicates and paths with
/// coordinates that are no numbers or infinite.
std::vector<ImportPath> Drawing(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grid(-6, 6);
    std::vector<ImportPath> paths;
    for (int k = 0; k < count; ++k)
    {
        ImportPath p;
        const int kind = k % 11;
        const double x = grid(rng), y = grid(rng);
        if (kind == 0) p.AddPoint(x, y, 0);
        else if (kind == 1) { p.AddPoint(x, y, 0); p.AddPoint(x + 1, y, 0); p.AddPoint(x, y, 0); }
        else if (kind == 2 && k % 3 == 0) { p.AddPoint(std::nan(""), y, 0); p.AddPoint(x, y, 0); }
        else if (kind == 3 && k % 2 == 0) { p.AddPoint(x, y, 0); p.AddPoint(std::numeric_limits<double>::infinity(), y, 0); }
        else if (kind == 4 && !paths.empty()) p = paths.back();
        else if (kind == 5) { p.AddPoint(x, y, std::nan("")); p.AddPoint(x + 1, y, std::nan("")); }
        else if (kind == 6 && k % 2 == 0) { p.AddPoint(x, y, 0); p.AddPoint(x, y + 2, std::nan("")); }
        else { p.AddPoint(x, y, 0); p.AddPoint(grid(rng), grid(rng), grid(rng) % 2); }
        for (ImportVertex& v : p.Vertices()) v.pos.axis[3] = k;
        paths.push_back(p);
    }
    ImportPath empty;
    paths.insert(paths.begin() + count / 2, empty);
    return paths;
}

/// The layer's order must be the plain search's, path by path.
void ExpectPlainOrder(const std::vector<ImportPath>& paths, bool allowReverse)
{
    const auto expected = PlainOrder(paths, allowReverse);
    ImportLayer layer("L");
    for (const ImportPath& p : paths) layer.AddPath(new ImportPath(p));
    layer.OrderPaths(allowReverse);
    ASSERT_EQ(layer.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < layer.Count(); ++i)
        ASSERT_EQ(Tag(*layer.Path(i)), expected[static_cast<size_t>(i)].first) << "reverse " << allowReverse << " position " << i;
}
}

TEST(NearestPathIndex, OrderEqualsThePlainSearchOnAScatteredDrawingWithTies)
{
    for (unsigned seed : { 1u, 2u, 3u, 7u })
        for (bool allowReverse : { true, false })
        {
            SCOPED_TRACE(seed);
            ASSERT_NO_FATAL_FAILURE(ExpectPlainOrder(Drawing(seed, 400), allowReverse));
        }
}

TEST(NearestPathIndex, EarliestPathWithoutANumberDistanceIsTakenFirst)
{
    ImportLayer layer("L");
    ImportPath* odd = layer.AddPath();
    odd->AddPoint(std::nan(""), 0, 0);
    odd->AddPoint(5, 5, 0);
    ImportPath* near = layer.AddPath();
    near->AddPoint(0, 0, 0);
    near->AddPoint(1, 0, 0);
    layer.OrderPaths(true);
    ASSERT_EQ(layer.Count(), 2);
    EXPECT_TRUE(std::isnan(layer.Path(0)->First()->pos.X()));
    // From (5, 5) the end (1, 0) is nearer than the start: taken reversed.
    EXPECT_EQ(layer.Path(1)->First()->pos.X(), 1.0);
}

TEST(NearestPathIndex, PathsWithoutHeightsKeepTheirOrder)
{
    // Outlines and raster lines of a board carry no height: every distance
    // is no number, so the plain search takes them as they come, none
    // reversed. Many of them must not make the ordering quadratic.
    ImportLayer layer("L");
    const int count = 20000;
    for (int k = 0; k < count; ++k)
    {
        ImportPath* p = layer.AddPath();
        p->AddPoint((k * 7919) % 1000, k % 113, AxisVec::Nan());
        p->AddPoint((k * 7919) % 1000 + 1, k % 113, AxisVec::Nan());
    }
    layer.OrderPaths(true, true, 0, 0.5, 0, 0);
    ASSERT_EQ(layer.Count(), count);
    for (int k = 0; k < count; ++k)
    {
        ASSERT_EQ(layer.Path(k)->First()->pos.X(), (k * 7919) % 1000) << k;
        ASSERT_EQ(layer.Path(k)->First()->pos.Y(), k % 113) << k;
    }
}

// Copies of a block inserted over each other: thousands of ends at a few
// points. Each pick must still take the earliest of the tied paths.
TEST(NearestPathIndex, OrderEqualsThePlainSearchOnCopiesStackedOnEachOther)
{
    for (bool allowReverse : { true, false })
    {
        std::vector<ImportPath> paths;
        for (int k = 0; k < 3000; ++k)
        {
            const double shift = 3.0 * (k % 5 == 0 ? 0 : k % 7);
            ImportPath p;
            if (k % 4 == 0) { p.AddPoint(shift + 2, shift, 0); p.AddPoint(shift + 1, shift + 8, 0); }
            else { p.AddPoint(shift + 1, shift + 8, 0); p.AddPoint(shift + 2, shift, 0); }
            for (ImportVertex& v : p.Vertices()) v.pos.axis[3] = k;
            paths.push_back(p);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectPlainOrder(paths, allowReverse));
    }
}

// Clusters of very different sizes far apart, with lines, closed paths and
// points: the tree's boxes shrink as the clusters are used up, and the
// walk from one cluster to the next must still find the plain search's pick.
TEST(NearestPathIndex, OrderEqualsThePlainSearchOnClustersOfDifferentScales)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double scales[] = { 1e-6, 1.0, 1e6 };
    const double centres[][2] = { { 0, 0 }, { 50, -20 }, { -3e6, 4e6 }, { 1e-3, 1e-3 } };
    for (bool allowReverse : { true, false })
    {
        std::vector<ImportPath> paths;
        for (int k = 0; k < 2500; ++k)
        {
            const double s = scales[k % 3];
            const double* c = centres[(k / 3) % 4];
            const double x = c[0] + s * unit(rng), y = c[1] + s * unit(rng);
            ImportPath p;
            p.AddPoint(x, y, 0);
            if (k % 5 != 0) p.AddPoint(x + s * unit(rng) / 4, y + s * unit(rng) / 4, k % 7 == 0 ? s : 0.0);
            if (k % 9 == 0) p.AddPoint(x, y, 0);
            for (ImportVertex& v : p.Vertices()) v.pos.axis[3] = k;
            paths.push_back(p);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectPlainOrder(paths, allowReverse));
    }
}
