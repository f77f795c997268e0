#pragma once
// Thinning of fixed-point paths (the polygon library's integer coordinates:
// millionths of a millimetre). A path is a std::vector of points with integer
// members X and Y; ClipperLib::Path fits as it is, and PathUtil::Path is the
// same layout for code that does not include the polygon library.

#include <cstdint>
#include <vector>
#include <cmath>

namespace PathUtil
{
    struct IntPoint { int64_t X; int64_t Y; };
    using Path = std::vector<IntPoint>;
    using Paths = std::vector<Path>;

    /// Removes interior points of a path in place. Walking from the last kept
    /// point K, each candidate's straight distance from K is added to a running
    /// sum; the candidate is kept (and becomes K, the sum restarting at 0) once
    /// the sum exceeds `distance`, else it is removed. The first and last point
    /// always stay; a path of fewer than three points is left as it is.
    template <class PathT>
    void ThinPath(PathT& path, int64_t distance)
    {
        if (path.size() < 3) return;
        size_t kept = 0;                     // index of K in the output
        size_t out = 1;                      // next output slot
        double sum = 0.0;
        const double limit = (double)distance;
        for (size_t i = 1; i + 1 < path.size(); ++i)
        {
            // Differences in double: int64 coordinates far apart must not overflow.
            const double dx = (double)path[i].X - (double)path[kept].X;
            const double dy = (double)path[i].Y - (double)path[kept].Y;
            sum += std::sqrt(dx * dx + dy * dy);
            if (sum > limit)
            {
                path[out] = path[i];
                kept = out++;
                sum = 0.0;
            }
        }
        path[out++] = path.back();
        path.resize(out);
    }

    /// ThinPath with the same distance on every path in order.
    template <class PathsT>
    void ThinPaths(PathsT& paths, int64_t distance)
    {
        for (auto& p : paths) ThinPath(p, distance);
    }
}
