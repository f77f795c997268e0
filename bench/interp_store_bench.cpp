// Loading and indexing programs in the program store. Targets: load at
// 500 MB/s or better from a cached file; memory no more than the file plus
// the index (16 bytes a line).
//
// BM_LoadAndIndexArc / BM_LoadAndIndexPreview: what `vtrun gcode` and `vtrun
// preview` do before they run: the one-million-line arc program (about 22 MB)
// and preview program (about 26 MB) of bench/make_program.py, loaded from a
// cached file and indexed, every iteration into an empty store and so into
// fresh memory as in a new process. Counters: load_ms and index_ms, the
// medians of the two steps; the time is their sum.
#include "BenchPrograms.h"
#include "InterpBenchData.h"
#include "interpreter/store/LineListCls.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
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
    int64_t bytes = 0;
    int lines = 0;
    for (auto _ : state)
    {
        // A build over an index already built only drops the preview's ranges.
        state.PauseTiming();
        store.Clear();
        bytes = store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
        state.ResumeTiming();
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

/// A generated program's file, written on first use and removed at exit.
const std::string& ProgramFile(bool arc)
{
    static juce::TemporaryFile arcFile(".ngc"), previewFile(".ngc");
    static std::string paths[2];
    std::string& path = paths[arc ? 0 : 1];
    if (path.empty())
    {
        path = (arc ? arcFile : previewFile).getFile().getFullPathName().toStdString();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return path;
        if (arc) WriteArcProgram(f, 1000000);
        else WritePreviewProgram(f, 1000000);
        std::fclose(f);
    }
    return path;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void LoadAndIndex(benchmark::State& state, const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const juce::String file = juce::String::fromUTF8(path.c_str());
    std::vector<double> loads, indexes;
    int64_t bytes = 0;
    int lines = 0;
    for (auto _ : state)
    {
        Interpreter::LineListCls store;
        const auto start = Clock::now();
        bytes = store.LoadFromPath(file);
        const auto loaded = Clock::now();
        lines = store.BuildIndex();
        const auto indexed = Clock::now();
        if (bytes <= 0 || lines <= 0) { state.SkipWithError("program not loaded"); return; }
        loads.push_back(std::chrono::duration<double, std::milli>(loaded - start).count());
        indexes.push_back(std::chrono::duration<double, std::milli>(indexed - loaded).count());
        state.PauseTiming();
        store.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["lines"] = lines;
    state.counters["load_ms"] = Median(loads);
    state.counters["index_ms"] = Median(indexes);
}

void BM_LoadAndIndexArc(benchmark::State& state) { LoadAndIndex(state, ProgramFile(true)); }
void BM_LoadAndIndexPreview(benchmark::State& state) { LoadAndIndex(state, ProgramFile(false)); }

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

BENCHMARK(BM_LoadAndIndexArc)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadAndIndexPreview)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemorySample)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryGenerated1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
