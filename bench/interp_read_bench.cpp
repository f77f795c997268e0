// Reading every line of a program with the line reader. Target: 2,000,000
// lines per second or better on one core, and no allocation per line. The
// "allocs_per_line" counter counts operator new; the only other heap users of
// the reader are the strings of comments, scripts and O-word names, which
// plain move lines do not have.
#include "InterpBenchData.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include <benchmark/benchmark.h>
#include <memory>
#include "CountingAllocator.h"

namespace
{
void Read(benchmark::State& state, const std::string& path)
{
    InitCodeTables();
    Interpreter::LineListCls store;
    store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
    const int lines = store.BuildIndex();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(&store, nullptr, nullptr);
    char line[Interpreter::InterpCls::lineBufferSize];
    long failures = 0;
    long allocated = 0;
    for (auto _ : state)
    {
        const long before = CountingAllocator::Count();
        for (int i = 0; i < lines; ++i)
        {
            store.CopyLine(i, line, sizeof(line));
            if (interp->ReadLine(line) != 0) ++failures;
        }
        allocated += CountingAllocator::Count() - before;
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = lines;
    state.counters["failed_lines"] = static_cast<double>(failures) / static_cast<double>(state.iterations());
    state.counters["allocs_per_line"] = static_cast<double>(allocated) / static_cast<double>(state.iterations() * lines);
}

void BM_ReadSample(benchmark::State& state)
{
    if (!InterpBench::SampleExists()) { state.SkipWithError("sample program missing"); return; }
    Read(state, InterpBench::SamplePath());
}

void BM_ReadGenerated1M(benchmark::State& state) { Read(state, InterpBench::GeneratedPath()); }
}

BENCHMARK(BM_ReadSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGenerated1M)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
