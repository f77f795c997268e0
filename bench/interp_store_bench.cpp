// Loading and indexing programs in the program store. Targets: load at
// 500 MB/s or better from a cached file; memory no more than the file plus
// the index (24 bytes a line).
#include "InterpBenchData.h"
#include "interpreter/LineListCls.h"
#include <benchmark/benchmark.h>

namespace
{
void Load(benchmark::State& state, const std::string& path)
{
    Interpreter::LineListCls store;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        store.Clear();
        bytes = store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void Index(benchmark::State& state, const std::string& path)
{
    Interpreter::LineListCls store;
    const int64_t bytes = store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
    int lines = 0;
    for (auto _ : state)
    {
        lines = store.BuildIndex();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = lines;
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["index_MB"] = lines * sizeof(LineRecord) / 1e6;
}

void BM_LoadSample(benchmark::State& state)
{
    if (!InterpBench::SampleExists()) { state.SkipWithError("sample program missing"); return; }
    Load(state, InterpBench::SamplePath());
}

void BM_IndexSample(benchmark::State& state)
{
    if (!InterpBench::SampleExists()) { state.SkipWithError("sample program missing"); return; }
    Index(state, InterpBench::SamplePath());
}

void BM_LoadGenerated1M(benchmark::State& state) { Load(state, InterpBench::GeneratedPath()); }
void BM_IndexGenerated1M(benchmark::State& state) { Index(state, InterpBench::GeneratedPath()); }
}

BENCHMARK(BM_LoadSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
