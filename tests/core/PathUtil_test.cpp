#include "core/PathUtil.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
PathUtil::Path Line(std::initializer_list<std::pair<int64_t, int64_t>> pts)
{
    PathUtil::Path p;
    for (auto& xy : pts) p.push_back({ xy.first, xy.second });
    return p;
}

bool Same(const PathUtil::Path& a, const PathUtil::Path& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
    return true;
}

// A point type of another library with the same members.
struct OtherPoint { long long X, Y; };
}

TEST(PathUtil, ThinPath)
{
    const auto square = Line({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 20, 10 }, { 20, 20 }, { 0, 20 } });
    struct { PathUtil::Path in; int64_t d; PathUtil::Path want; } cases[] = {
        { square, 0, square },
        { square, 1000000, Line({ { 0, 0 }, { 0, 20 } }) },
        { Line({ { 0, 0 }, { 5, 5 } }), 1000, Line({ { 0, 0 }, { 5, 5 } }) },
        { Line({ { 0, 0 } }), 1, Line({ { 0, 0 } }) },
        { {}, 1, {} },
        // Distances from K = (0,0): 10 (sum 10), then 20 (sum 30 > 15): keep (20,0);
        // from (20,0): 10 (sum 10), 20 (sum 30 > 15): keep (20,20); last stays.
        { square, 15, Line({ { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } }) },
        // The sum adds each candidate's distance from K: 3, then 3 + 4 = 7 > 6 keeps (4,0).
        { Line({ { 0, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 9, 0 } }), 6, Line({ { 0, 0 }, { 4, 0 }, { 9, 0 } }) },
        // Repeated points (distance 0) go even with d = 0.
        { Line({ { 1, 1 }, { 1, 1 }, { 2, 2 } }), 0, Line({ { 1, 1 }, { 2, 2 } }) },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        auto p = cases[i].in;
        PathUtil::ThinPath(p, cases[i].d);
        EXPECT_TRUE(Same(p, cases[i].want)) << "case " << i;
    }
}

TEST(PathUtil, FarApartCoordinatesDoNotOverflow)
{
    auto p = Line({ { INT64_MIN / 2 - 10, 0 }, { INT64_MAX / 2, 0 }, { INT64_MAX / 2 + 10, 0 }, { INT64_MAX, 0 } });
    PathUtil::ThinPath(p, 100);
    EXPECT_TRUE(Same(p, Line({ { INT64_MIN / 2 - 10, 0 }, { INT64_MAX / 2, 0 }, { INT64_MAX, 0 } })));
}

TEST(PathUtil, ThinPathsWorksOnEveryPathAndOtherPointTypes)
{
    std::vector<std::vector<OtherPoint>> paths = {
        { { 0, 0 }, { 1, 0 }, { 2, 0 } },
        { { 0, 0 }, { 100, 0 }, { 200, 0 } },
    };
    PathUtil::ThinPaths(paths, 50);
    ASSERT_EQ(paths[0].size(), 2u);
    ASSERT_EQ(paths[1].size(), 3u);
    EXPECT_EQ(paths[0][1].X, 2);
}

// Thinning within a deviation takes points only where the path stays within
// it: points on a line go, a corner's point close to its neighbour stays (the
// plain thinning cuts the corner by 28), and so do the corners of a fine
// circle, whose sides are shorter than the distance.
TEST(PathUtil, ThinPathWithinNeverMovesThePathByMoreThanTheDeviation)
{
    PathUtil::Path circle;
    for (int k = 0; k < 40; ++k)
        circle.push_back({ std::llround(1000 * std::cos(k * 2 * M_PI / 40)), std::llround(1000 * std::sin(k * 2 * M_PI / 40)) });
    struct { PathUtil::Path in; int64_t d, near; PathUtil::Path want; } cases[] = {
        { Line({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, { 100, 0 } }), 50, 1, Line({ { 0, 0 }, { 30, 0 }, { 100, 0 } }) },
        { Line({ { 0, 0 }, { 100, 0 }, { 140, 0 }, { 140, 40 }, { 140, 200 } }), 50, 1,
          Line({ { 0, 0 }, { 100, 0 }, { 140, 0 }, { 140, 200 } }) },
        // Within the deviation a point a little off the line goes too.
        { Line({ { 0, 0 }, { 10, 1 }, { 20, 0 }, { 200, 0 } }), 50, 1, Line({ { 0, 0 }, { 200, 0 } }) },
        { Line({ { 0, 0 }, { 10, 2 }, { 20, 0 }, { 200, 0 } }), 50, 1, Line({ { 0, 0 }, { 10, 2 }, { 20, 0 }, { 200, 0 } }) },
        { Line({ { 1, 1 }, { 1, 1 }, { 2, 2 } }), 0, 0, Line({ { 1, 1 }, { 2, 2 } }) },
        { circle, 500, 10, circle },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        auto p = cases[i].in;
        PathUtil::ThinPathWithin(p, cases[i].d, cases[i].near);
        EXPECT_TRUE(Same(p, cases[i].want)) << "case " << i;
    }
    auto corner = cases[1].in;
    PathUtil::ThinPath(corner, 50);
    EXPECT_TRUE(Same(corner, Line({ { 0, 0 }, { 100, 0 }, { 140, 40 }, { 140, 200 } })));
}
