// Running whole programs through the interpreter as "vtrun gcode --quiet"
// does: parse, execute, merge and emit every record to a consumer that only
// counts them. Targets on one core: 700,000 lines per second or better, memory
// bounded by the program's size.
//
// BM_RunOffsetsAndTransformation: one million G1 lines under a coordinate
// system with an offset, a G92 offset and a program transformation; rows of
// collinear moves merge, every tenth point leaves its row and ends a merge.
// BM_RunStraightRun/N: one straight run of N feed lines with decimal
// coordinates, which all merge into one record; the time per line stays the
// same as N grows (the merge test does not walk the run).
#include "interpreter/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/RunProgram.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
void Add(Interpreter::LineListCls& store, const char* text)
{
    store.AddLine(static_cast<int>(std::strlen(text)), text);
}

bool Count(void* user, MotionCmd::Data*)
{
    ++*static_cast<long*>(user);
    return true;
}

void MakeOffsetProgram(Interpreter::LineListCls& store, int lines)
{
    Add(store, "G21 G90 G17");
    Add(store, "G10 L2 P1 X12.5 Y-7.25 Z3");
    Add(store, "G54 G92 X1 Y1");
    Add(store, "F1200");
    char line[96];
    for (int i = 0; i < lines - 5; ++i)
    {
        const double x = (i % 2000) * 0.125, y = (i / 2000) * 0.25 + (i % 10 == 9 ? 0.05 : 0.0);
        std::snprintf(line, sizeof(line), "G1 X%.4f Y%.4f Z-0.5000", x, y);
        Add(store, line);
    }
    Add(store, "M30");
    store.BuildIndex();
}

void MakeStraightRun(Interpreter::LineListCls& store, int lines)
{
    Add(store, "G0 X0 Y0 Z0");
    Add(store, "G1 X0.013 Y0.0071 Z-0.0003 F600");
    char line[96];
    for (int i = 2; i < lines - 1; ++i)
    {
        std::snprintf(line, sizeof(line), "G1 X%.4f Y%.4f Z%.4f", i * 0.013, i * 0.0071, -i * 0.0003);
        Add(store, line);
    }
    Add(store, "M30");
    store.BuildIndex();
}

void Run(benchmark::State& state, Interpreter::LineListCls& store, bool transformed)
{
    static const bool settings = (SettingsData::Load(), true);
    (void)settings;
    InitCodeTables();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    if (transformed)
    {
        interp->transform.Shift(3, 4, 0);
        interp->transform.Rotate(0, 0, 15);
    }
    long records = 0;
    for (auto _ : state)
    {
        records = 0;
        interp->Init(&store, nullptr, nullptr);
        interp->SetMotionCallback(&records, Count);
        interp->setup.saveOnEnd = true;
        interp->setup.machineMode = true;
        interp->setup.runMode = true;
        if (Interpreter::RunProgram(*interp) != -1)
        {
            state.SkipWithError(interp->GetErrorText().toRawUTF8());
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.SetItemsProcessed(state.iterations() * store.GetLineCount());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(store.GetLineCount()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = static_cast<double>(records);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RunOffsetsAndTransformation(benchmark::State& state)
{
    static Interpreter::LineListCls store;
    if (store.GetLineCount() == 0) MakeOffsetProgram(store, 1000000);
    Run(state, store, true);
}

void BM_RunStraightRun(benchmark::State& state)
{
    Interpreter::LineListCls store;
    MakeStraightRun(store, static_cast<int>(state.range(0)));
    Run(state, store, false);
}
}

BENCHMARK(BM_RunOffsetsAndTransformation)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RunStraightRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
