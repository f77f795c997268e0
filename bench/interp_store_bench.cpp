// Loading and indexing programs in the program store. Targets: load at
// 500 MB/s or better from a cached file; memory no more than the file plus
// the index (24 bytes a line).
#include "InterpBenchData.h"
#include "interpreter/store/LineListCls.h"
#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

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

// Resident memory of the process in bytes (the store's text and index are the
// only large things it holds).
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What a loaded and indexed program costs in memory, against the target of
// the file's size plus its index.
void Memory(benchmark::State& state, const std::string& path)
{
    Interpreter::LineListCls store;
    double grown = 0.0, bytes = 0.0, lines = 0.0;
    for (auto _ : state)
    {
        store.Clear();
        const double before = ResidentBytes();
        bytes = store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
        lines = store.BuildIndex();
        grown = ResidentBytes() - before;
    }
    const double target = bytes + lines * sizeof(LineRecord);
    state.counters["resident_MB"] = grown / 1e6;
    state.counters["target_MB"] = target / 1e6;
    state.counters["resident_over_target"] = grown / target;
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

void BM_MemorySample(benchmark::State& state)
{
    if (!InterpBench::SampleExists()) { state.SkipWithError("sample program missing"); return; }
    Memory(state, InterpBench::SamplePath());
}

void BM_MemoryGenerated1M(benchmark::State& state) { Memory(state, InterpBench::GeneratedPath()); }
void BM_LoadGenerated1M(benchmark::State& state) { Load(state, InterpBench::GeneratedPath()); }
void BM_IndexGenerated1M(benchmark::State& state) { Index(state, InterpBench::GeneratedPath()); }
}

BENCHMARK(BM_LoadSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemorySample)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryGenerated1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
