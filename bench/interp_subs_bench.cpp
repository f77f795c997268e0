// A program of N subroutine definitions (each three lines: sub, a move,
// endsub) followed by calls to the first, middle and last of them, run through
// the interpreter as the motion engine runs a program: the pre-scan registers
// every definition, the run passes over each one and then calls three.
//
// Time and the memory the subroutine table holds must grow in step with N:
// the report gives the definitions per second and the bytes each one keeps
// (heap in use at the end of the run, before the next Init frees the table,
// less the heap in use before the pass).
#include "command/settings/SettingsHandOut.h"
#include "interpreter/reader/GCodeTables.h"
#include "InterpBenchRun.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cstdio>
#include <memory>

namespace
{
void MakeProgram(Interpreter::LineListCls& store, int n)
{
    char line[64];
    InterpBench::Add(store, "G21 G90");
    for (int i = 0; i < n; ++i)
    {
        std::snprintf(line, sizeof line, "O<s%d> sub", i);
        InterpBench::Add(store, line);
        InterpBench::Add(store, "  G0 X[#1] Y2");
        std::snprintf(line, sizeof line, "O<s%d> endsub", i);
        InterpBench::Add(store, line);
    }
    for (int i : { 0, n / 2, n - 1 })
    {
        std::snprintf(line, sizeof line, "O<s%d> call [%d]", i, i);
        InterpBench::Add(store, line);
    }
    InterpBench::Add(store, "M30");
    store.BuildIndex();
}

void BM_SubroutineDefinitions(benchmark::State& state)
{
    static const bool settings = (SettingsData::Load(), SettingsHandOut::HandOut(), true);
    (void)settings;
    InitCodeTables();
    const int n = static_cast<int>(state.range(0));
    Interpreter::LineListCls store;
    MakeProgram(store, n);
    auto interp = std::make_unique<Interpreter::InterpCls>();
    long records = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        // The previous pass's table goes with this Init, before the count.
        interp->Init(nullptr, nullptr, nullptr);
        const size_t before = mallinfo2().uordblks;
        if (!InterpBench::RunPass(state, *interp, store, records)) return;
        bytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        if (interp->state.oword.subs.Count() != n)
        {
            state.SkipWithError("the table does not hold every definition");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["subs_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_sub"] = bytes / n;
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SubroutineDefinitions)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK_MAIN();
