#include "core/ArcWalk.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
const double Pi = 3.141592653589793;
}

// The two faces of the walk differ only in the limits they pass; each limit
// must act on its own.
TEST(ArcWalk, LimitsAreTheCallers)
{
    AxisVec start, end;
    start.Set(10, 0, 0, 0, 0, 0, 0, 0, 0);
    end.Set(0, 10, 0, 0, 0, 0, 0, 0, 0);
    const Point3 centre{ 0, 0, 0 }, none{ 0, 0, 0 }, up{ 0, 0, 1 };
    struct { double radius, tolerance; ArcWalk::Limits limits; int pieces; } cases[] = {
        { 10, 0.01, { 0.0001, 1000 }, (int)std::ceil((Pi / 2) / std::acos(1 - 0.01 / 10)) },
        { 10, 0, { 0.0001, 1000000 }, (int)std::ceil((Pi / 2) / std::acos(1 - 0.0001 / 10)) },
        { 10, 0.01, { 0.5, 1000 }, (int)std::ceil((Pi / 2) / std::acos(1 - 0.5 / 10)) },
        { 10, 0, { 0, 77 }, 77 },          // no tolerance at all: only the cap ends it
        { 1e12, 0.0001, { 0.0001, 5 }, 5 },
        { 0.4, 0.01, { 0.5, 1000 }, 0 },   // radius within the raised tolerance: not cut
    };
    for (const auto& c : cases)
    {
        ArcWalk walk;
        EXPECT_EQ(walk.Setup(start, end, centre, none, up, Pi / 2, c.radius, c.tolerance, c.limits), c.pieces)
            << c.radius << " " << c.tolerance << " " << c.limits.minTolerance << " " << c.limits.maxPieces;
        AxisVec p;
        int points = 1;
        while (walk.Next(p) == 0) ++points;
        EXPECT_EQ(points, std::max(c.pieces, 1));
        EXPECT_EQ(p.X(), 0.0);
        EXPECT_EQ(p.Y(), 10.0);
    }
}
