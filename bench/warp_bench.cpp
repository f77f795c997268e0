// Warp compensation speed: height lookups on a 20 x 20 grid through the index
// and, for comparison, by scanning every point; and the cutting of a long
// feed move into corrected pieces.
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/geometry/WarpGrid.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// 20 x 20 points, 10 mm apart, with a gently curved surface.
WarpGrid MakeGrid()
{
    WarpGrid g;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
        {
            AxisVec p;
            p.Set(i * 10.0, j * 10.0, 0.3 * std::sin(i * 0.4) + 0.2 * std::cos(j * 0.3), 0, 0, 0, 0, 0, 0);
            g.Add(p);
        }
    return g;
}

// Query points inside the grid and up to 20 mm around it.
std::vector<Point3> MakeQueries()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-20.0, 210.0);
    std::vector<Point3> q(4096);
    for (Point3& p : q) p = Point3{ coord(rng), coord(rng), 0.0 };
    return q;
}

void BM_WarpLookupIndexed(benchmark::State& state)
{
    const WarpGrid grid = MakeGrid();
    const std::vector<Point3> queries = MakeQueries();
    double c = 0.0;
    grid.Interpolate(queries[0], c);   // builds the index outside the timing
    size_t i = 0;
    for (auto _ : state)
    {
        grid.Interpolate(queries[i++ & 4095], c);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarpLookupIndexed);

void BM_WarpLookupFullScan(benchmark::State& state)
{
    const WarpGrid grid = MakeGrid();
    const std::vector<Point3> queries = MakeQueries();
    double c = 0.0;
    size_t i = 0;
    for (auto _ : state)
    {
        grid.InterpolateLinear(queries[i++ & 4095], c);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarpLookupFullScan);

// Through ProgramTransform, as the move handlers call it (lock included).
void BM_WarpOffsetThroughTransform(benchmark::State& state)
{
    ProgramTransform t;
    const WarpGrid grid = MakeGrid();
    for (const AxisVec& p : grid.Points()) t.AddWarpPoint(p);
    const std::vector<Point3> queries = MakeQueries();
    double c = 0.0;
    size_t i = 0;
    for (auto _ : state)
    {
        t.GetWarpOffset(queries[i++ & 4095], c);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarpOffsetThroughTransform);

// A diagonal move across the whole grid (about 269 mm) cut at the default
// resolution of 1 mm; items are the pieces produced.
void BM_WarpLineSubdivision(benchmark::State& state)
{
    const WarpGrid grid = MakeGrid();
    AxisVec start, end;
    start.Set(0, 0, 5, 0, 0, 0, 0, 0, 0);
    end.Set(190, 190, -5, 0, 0, 0, 0, 0, 0);
    std::vector<AxisVec> list;
    list.reserve(1024);
    const double resolution = 1.0 / (double)state.range(0);
    for (auto _ : state)
    {
        list.clear();
        grid.Line(list, start, end, true, resolution);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)list.size());
    state.counters["pieces"] = (double)list.size();
}
BENCHMARK(BM_WarpLineSubdivision)->Arg(1)->Arg(10);
}

BENCHMARK_MAIN();
