// The memory of import paths: pieces that never overlap while paths grow,
// shrink and go, the blocks given back once the last path is, and large
// arrays that hold what is written into them.
#include "import/ImportPath.h"
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace
{
double Mark(size_t path, size_t vertex)
{
    return static_cast<double>(path) * 1000.0 + static_cast<double>(vertex);
}

TEST(ImportPathMemory, PathsKeepTheirOwnVerticesAndTheBlocksGoWithTheLast)
{
    // Enough pieces of mixed sizes for several blocks, freed in a scattered
    // order while others are still made: a piece handed out twice or cut
    // across another shows up as a vertex of the wrong path.
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<ImportPath>> paths;
    for (size_t k = 0; k < 40000; ++k)
    {
        paths.emplace_back(new ImportPath());
        const size_t n = 1 + rng() % 12;
        for (size_t v = 0; v < n; ++v) paths.back()->AddPoint(Mark(k, v), 0, 0, static_cast<double>(k));
        if (k % 3 == 0)
        {
            const size_t gone = rng() % paths.size();
            if (paths[gone]) paths[gone]->Vertices().shrink_to_fit();
            if (k % 6 == 0) paths[gone].reset();
        }
    }
    for (size_t k = 0; k < paths.size(); ++k)
    {
        if (!paths[k]) continue;
        const ImportPath::VertexList& v = paths[k]->Vertices();
        for (size_t i = 0; i < v.size(); ++i)
        {
            ASSERT_EQ(v[i].pos.X(), Mark(k, i)) << "path " << k;
            ASSERT_EQ(v[i].bulge, static_cast<double>(k)) << "path " << k;
        }
    }
    paths.clear();
    EXPECT_EQ(ImportPathMemory::LivePieces(), 0u);
    // One empty block stays for the next import; sanitizer builds keep none.
    EXPECT_LE(ImportPathMemory::BlocksHeld(), 1u);
}

TEST(ImportPathMemory, AGivenBackPieceIsTheNextOfItsSize)
{
    std::unique_ptr<ImportPath> keep(new ImportPath());
    if (ImportPathMemory::BlocksHeld() == 0) GTEST_SKIP() << "paths come from the heap in sanitizer builds";
    ImportPath* first = new ImportPath();
    delete first;
    std::unique_ptr<ImportPath> again(new ImportPath());
    EXPECT_EQ(again.get(), first);
}

TEST(ImportPathMemory, LargeArraysHoldTheirValues)
{
    for (size_t n : { size_t(1000), size_t(300000), size_t(3000000) })
    {
        ImportPathArray<int> a(n);
        for (size_t k = 0; k < n; ++k) a[k] = static_cast<int>(k * 7);
        a.resize(n + n / 2, -1);   // moved into a larger array
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(a[k], static_cast<int>(k * 7));
        EXPECT_EQ(a.back(), -1);
    }
}
}
