// The preview builder on a generated program of one million lines: short G1
// moves that change direction at every line (so none merge), an arc every 50
// lines (bench/make_program.py preview writes the same program as a file).
// Targets on one core: the whole build (index, interpreter run, colouring,
// ranges) under 3 s, and at most 64 bytes of memory per vertex for the path
// and the per-line ranges together.
//
// The time is the process's CPU time over the build (the builder's thread does
// the work while the caller waits), so a busy machine does not inflate it;
// wall_ms gives the elapsed time beside it.
//
// Counters: vertices; ranges (nodes on the line records); bytes_per_vertex =
// (vertex chunks + the store's blocks of ranges) / vertices; lines_per_s.
//
// BM_PreviewFile: what `vtrun preview FILE` does with the same program as a
// file (bench/make_program.py preview writes it too): read from disk into an
// empty store, indexed, previewed; the time is the elapsed time, since the
// build runs on two threads. When /usr/bin/rs274 is installed, each iteration
// also times `rs274 -g FILE /dev/null` (a reference interpreter of the same
// language) as a whole process, and rs274_ratio is the median of the preview's
// times over the median of the reference's. Goal: rs274_ratio at most 0.10,
// bytes_per_vertex at most 64.
#include "command/settings/SettingsHandOut.h"
#include "preview/GCode_Loader.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include "BenchPrograms.h"
#include "ProcessTiming.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int programLines = 1000000;

void MakeProgram(Interpreter::LineListCls& store, int lines)
{
    store.AddFormattedLine("G21 G90 G17 F1200");
    store.AddFormattedLine("G0 X0 Y0 Z1");
    store.AddFormattedLine("G1 Z-0.5");
    double x = 0.0, y = 0.0;
    for (int i = 3; i < lines - 1; ++i)
    {
        if (i % 50 == 0)
        {
            // A half circle of radius 0.5 ahead in X.
            store.AddFormattedLine("G2 X%.4f Y%.4f I0.5 J0", x + 1.0, y);
            x += 1.0;
            continue;
        }
        x += 0.1;
        y += (i % 2 == 0) ? 0.05 : -0.03;
        store.AddFormattedLine("G1 X%.4f Y%.4f", x, y);
    }
    store.AddFormattedLine("M30");
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
         + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

size_t RangeCount(const Interpreter::LineListCls& store)
{
    size_t nodes = 0;
    for (int i = 0; i < store.GetLineCount(); ++i)
        for (const LineVertexRange* r = store.GetLine(i)->attachment; r != nullptr; r = r->next) ++nodes;
    return nodes;
}

/// Builds the preview once; false (the benchmark skipped with the loader's
/// error) when it fails. Fills the vertex count and bytes a vertex.
bool BuildPreview(benchmark::State& state, GCode_Loader& loader, const Interpreter::LineListCls& store,
                  int& vertices, double& bytesPerVertex)
{
    loader.Start();
    while (!loader.waitForThreadToExit(1000)) {}
    if (!loader.IsLoaded())
    {
        state.SkipWithError(("the preview failed: " + loader.GetErrorText()).toRawUTF8());
        return false;
    }
    const juce::ScopedReadLock sl(loader.GetLock());
    vertices = loader.GetVertexCount();
    bytesPerVertex = static_cast<double>(loader.GetVertexMemorySize() + store.GetRangeMemorySize()) / vertices;
    return true;
}

void BM_PreviewBuild(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    InitCodeTables();
    Interpreter::LineListCls store;
    MakeProgram(store, programLines);
    GCode_Loader loader(&store);
    double bytesPerVertex = 0.0, wallMs = 0.0, ranges = 0.0;
    int vertices = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        const bool built = BuildPreview(state, loader, store, vertices, bytesPerVertex);
        state.SetIterationTime(CpuSeconds() - cpu);
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!built) return;
        ranges = static_cast<double>(RangeCount(store));
    }
    state.counters["vertices"] = vertices;
    state.counters["wall_ms"] = wallMs;
    state.counters["bytes_per_vertex"] = bytesPerVertex;
    state.counters["ranges"] = ranges;
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(programLines) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// The program of MakeProgram as a file; made on first use, removed at exit.
const std::string& ProgramFile()
{
    static juce::TemporaryFile file(".ngc");
    static const std::string path = [] {
        const std::string p = file.getFile().getFullPathName().toStdString();
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f == nullptr) return std::string();
        WritePreviewProgram(f, programLines);
        return std::fclose(f) == 0 ? p : std::string();
    }();
    return path;
}

void BM_PreviewFile(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    InitCodeTables();
    const std::string& file = ProgramFile();
    if (file.empty())
    {
        state.SkipWithError("the program file cannot be written");
        return;
    }
    std::vector<double> previewTimes, referenceTimes;
    double bytesPerVertex = 0.0, cpuMs = 0.0;
    int vertices = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuSeconds();
        {
            Interpreter::LineListCls store;
            if (store.LoadFromPath(juce::String::fromUTF8(file.c_str())) <= 0)
            {
                state.SkipWithError("the program file cannot be loaded");
                return;
            }
            GCode_Loader loader(&store);
            if (!BuildPreview(state, loader, store, vertices, bytesPerVertex)) return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuMs = (CpuSeconds() - cpu) * 1000.0;
        state.SetIterationTime(seconds);
        previewTimes.push_back(seconds);
        // In turn with the preview, so both see the same machine.
        const double reference = ProcessTiming::Seconds({ "/usr/bin/rs274", "-g", file, "/dev/null" });
        if (reference > 0.0) referenceTimes.push_back(reference);
    }
    state.counters["vertices"] = vertices;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["bytes_per_vertex"] = bytesPerVertex;
    if (!referenceTimes.empty())
    {
        state.counters["rs274_ms"] = ProcessTiming::Median(referenceTimes) * 1000.0;
        state.counters["rs274_ratio"] = ProcessTiming::Median(previewTimes) / ProcessTiming::Median(referenceTimes);
    }
}
BENCHMARK(BM_PreviewFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK_MAIN();
