// Running whole programs through the interpreter as "vtrun gcode --quiet"
// does: parse, execute, merge and emit every record to a consumer that only
// counts them. Targets on one core: 700,000 lines per second or better, memory
// bounded by the program's size.
//
// BM_RunOffsetsAndTransformation: one million G1 lines under a coordinate
// system with an offset, a G92 offset and a program transformation (set by the
// program's own G10 L3, so "vtrun gcode --quiet" can run the same file); rows
// of collinear moves merge, every tenth point leaves its row and ends a merge.
// Each pass reads the program from its file and indexes it, as the runner
// does, so the figure is the runner's lines per second.
// BM_RunStraightRun/N: one straight run of N feed lines with decimal
// coordinates, which all merge into one record; the time per line stays the
// same as N grows (the merge test does not walk the run).
#include "command/settings/SettingsHandOut.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "InterpBenchRun.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
using InterpBench::Add;

/// The offsets-and-transformation program, written once to a temporary file
/// (removed at exit); the transformation turns the program by 15 degrees and
/// shifts it by (3, 4).
const juce::File& OffsetProgramFile(int lines)
{
    static juce::TemporaryFile file(".nc");
    static const bool written = [&] {
        FILE* f = std::fopen(file.getFile().getFullPathName().toRawUTF8(), "wb");
        if (f == nullptr) return false;
        std::fputs("G21 G90 G17\nG10 L2 P1 X12.5 Y-7.25 Z3\nG54 G92 X1 Y1\n"
                   "G10 L3 D0.96592583 E-0.25881905 F3 I0.25881905 J0.96592583 K4\nF1200\n", f);
        for (int i = 0; i < lines - 6; ++i)
        {
            const double x = (i % 2000) * 0.125, y = (i / 2000) * 0.25 + (i % 10 == 9 ? 0.05 : 0.0);
            std::fprintf(f, "G1 X%.4f Y%.4f Z-0.5000\n", x, y);
        }
        std::fputs("M30\n", f);
        return std::fclose(f) == 0;
    }();
    (void)written;
    return file.getFile();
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

/// Runs `store` once per pass; with `file`, each pass first loads and indexes
/// the program from it.
void Run(benchmark::State& state, Interpreter::LineListCls& store, const juce::File* file = nullptr)
{
    static const bool settings = (SettingsData::Load(), SettingsHandOut::HandOut(), true);
    (void)settings;
    InitCodeTables();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    long records = 0;
    for (auto _ : state)
    {
        if (file != nullptr) store.Clear();
        if (file != nullptr && (store.LoadFromPath(file->getFullPathName()) <= 0 || store.BuildIndex() <= 0))
        {
            state.SkipWithError("the program file cannot be read");
            return;
        }
        if (!InterpBench::RunPass(state, *interp, store, records)) return;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    InterpBench::LineCounters(state, store, records);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RunOffsetsAndTransformation(benchmark::State& state)
{
    const juce::File& file = OffsetProgramFile(1000000);
    Interpreter::LineListCls store;
    Run(state, store, &file);
}

void BM_RunStraightRun(benchmark::State& state)
{
    Interpreter::LineListCls store;
    MakeStraightRun(store, static_cast<int>(state.range(0)));
    Run(state, store);
}
}

BENCHMARK(BM_RunOffsetsAndTransformation)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RunStraightRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
