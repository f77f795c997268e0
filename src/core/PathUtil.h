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

    /// ThinPath that never moves the path by more than `deviation`: a
    /// candidate is removed only when it and every point removed since K lie
    /// within `deviation` of the straight segment from K to the point after
    /// the candidate (a run of removed points is at most 64 long). Where
    /// points close together turn a corner or follow a curve, they stay.
    template <class PathT>
    void ThinPathWithin(PathT& path, int64_t distance, int64_t deviation)
    {
        if (path.size() < 3) return;
        constexpr size_t maxRun = 64;
        const double limit = (double)distance, near = (double)deviation;
        // Distances in double: int64 coordinates far apart must not overflow.
        auto within = [near](const auto& p, const auto& a, const auto& b) {
            const double dx = (double)b.X - (double)a.X, dy = (double)b.Y - (double)a.Y;
            const double px = (double)p.X - (double)a.X, py = (double)p.Y - (double)a.Y;
            const double length = dx * dx + dy * dy;
            double t = length > 0 ? (px * dx + py * dy) / length : 0.0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            const double ex = px - t * dx, ey = py - t * dy;
            return ex * ex + ey * ey <= near * near;
        };
        auto k = path[0];                    // the last kept point, K
        size_t out = 1;                      // next output slot
        size_t run = 1;                      // first removed point since K (input index)
        double sum = 0.0;
        for (size_t i = 1; i + 1 < path.size(); ++i)
        {
            const double dx = (double)path[i].X - (double)k.X;
            const double dy = (double)path[i].Y - (double)k.Y;
            sum += std::sqrt(dx * dx + dy * dy);
            bool removed = sum <= limit && i - run < maxRun;
            // The removed points lie at input indices run .. i, never yet
            // overwritten: the output has not passed K.
            for (size_t j = run; removed && j <= i; ++j) removed = within(path[j], k, path[i + 1]);
            if (removed) continue;
            path[out++] = path[i];
            k = path[i];
            run = i + 1;
            sum = 0.0;
        }
        path[out++] = path.back();
        path.resize(out);
    }

    /// ThinPathWithin on every path in order.
    template <class PathsT>
    void ThinPathsWithin(PathsT& paths, int64_t distance, int64_t deviation)
    {
        for (auto& p : paths) ThinPathWithin(p, distance, deviation);
    }
}
