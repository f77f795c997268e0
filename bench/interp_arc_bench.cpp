// Running a program of feed lines with arcs through the interpreter as the
// motion engine does, every record handed to a consumer that only counts it.
// Target on one core: 700,000 lines per second or better without warp.
//
// The program: one million lines, rows of short G1 moves that zigzag by 0.01
// mm (so no two merge) with one half circle in fifty lines (G2 and G3 in
// turn), and a long G1 back at the end of each row.
// BM_RunLinesAndArcs: as is (each arc leaves as one MoveArc record).
// BM_RunLinesAndArcsWarped: the same under a 20 x 20 warp grid: every end
// point is corrected through the grid's index, arcs are cut into corrected
// segments and the long lines into 1 mm pieces.
// BM_LoadAndRunFile: what `vtrun gcode --quiet` does with a program file: the
// generated one-million-line program (G1 with Z, a G2 in ten lines, about 31
// MB; bench/make_program.py circles writes the same file) read from disk,
// indexed and run, every iteration from an empty store. Counters: lines_per_s,
// program_mb, and rss_growth_mb: how much the process's resident memory grew
// from before the load to the end of the run, the store still loaded.
// BM_LoadAndRunArcFile: the same with the arc program above as its file (what
// `vtrun gcode --quiet` is timed on against the reference interpreter; bench/
// make_program.py arc writes the same file). The goal there: at least 12 times
// the reference's speed on the whole command, and a resident memory of at most
// the program's size plus 30 MB (rss_growth_mb beside program_mb). With
// /usr/bin/rs274 installed each iteration also times it on the same file, and
// `vtrun gcode --quiet` on it when vtrun is built beside this program:
// rs274_ratio is the median of this pass over the reference's median,
// vtrun_rs274_ratio the whole command's (the goal: at most 0.083).
#include "command/settings/SettingsHandOut.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "InterpBenchRun.h"
#include "ProcessTiming.h"
#include "InterpBenchData.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int programLines = 1000000;

using InterpBench::Add;

Interpreter::LineListCls& Program()
{
    static Interpreter::LineListCls store;
    if (store.GetLineCount() > 0) return store;
    Add(store, "G21 G90 G17 G64");
    Add(store, "G0 X0 Y0 Z0");
    Add(store, "F1200");
    char line[96];
    double x = 0.0, y = 0.0;
    for (int i = 0; i < programLines - 4; ++i)
    {
        if (x > 200.0)
        {
            x = 0.0;
            y += 0.25;
            std::snprintf(line, sizeof(line), "G1 X0 Y%.4f", y);
        }
        else if (i % 50 == 49)
        {
            // A half circle of radius 0.5 over the row (G2) or under it (G3),
            // ending 1 mm further on.
            std::snprintf(line, sizeof(line), "G%d X%.4f Y%.4f I0.5 J0", i % 100 == 49 ? 2 : 3, x + 1.0, y);
            x += 1.0;
        }
        else
        {
            x += 0.125;
            std::snprintf(line, sizeof(line), "G1 X%.4f Y%.4f", x, y + (i % 2) * 0.01);
        }
        Add(store, line);
    }
    Add(store, "M30");
    store.BuildIndex();
    return store;
}

/// 20 x 20 points over the program's area, heights of a gently tilted and
/// curved surface.
void AddGrid(ProgramTransform& transform)
{
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
        {
            const double x = -10.0 + i * 230.0 / 19.0, y = -10.0 + j * 190.0 / 19.0;
            AxisVec p;
            p.Clear();
            p.Set(x, y, 0.002 * x - 0.001 * y + 0.05 * std::sin(x / 30.0), 0, 0, 0, 0, 0, 0);
            transform.AddWarpPoint(p);
        }
}

void Run(benchmark::State& state, bool warped)
{
    static const bool settings = (SettingsData::Load(), SettingsHandOut::HandOut(), true);
    (void)settings;
    InitCodeTables();
    Interpreter::LineListCls& store = Program();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    if (warped) AddGrid(interp->transform);
    long records = 0;
    for (auto _ : state)
    {
        if (!InterpBench::RunPass(state, *interp, store, records)) return;
    }
    InterpBench::LineCounters(state, store, records);
}

/// Resident memory of this process now, from /proc/self/status (MB).
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            double kb = 0.0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0.0;
}

/// The arc program of BM_RunLinesAndArcs as a file (bench/make_program.py arc
/// writes the same text); made on first use, removed at exit.
const std::string& ArcProgramPath()
{
    static juce::TemporaryFile file(".ngc");
    static const std::string path = [] {
        const std::string p = file.getFile().getFullPathName().toStdString();
        Interpreter::LineListCls& store = Program();
        FILE* f = std::fopen(p.c_str(), "wb");
        char line[Interpreter::InterpCls::lineBufferSize];
        for (int i = 0; f != nullptr && i < store.GetLineCount(); ++i)
        {
            store.CopyLine(i, line, sizeof(line));
            std::fputs(line, f);
            std::fputc('\n', f);
        }
        if (f != nullptr) std::fclose(f);
        return p;
    }();
    return path;
}


/// `vtrun` beside this benchmark's own program (both are built into one
/// folder); empty when it is not there.
std::string VtrunPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    std::string path(self);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path = path.substr(0, slash + 1) + "vtrun";
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

void LoadAndRunFile(benchmark::State& state, const std::string& path, bool reference = false)
{
    static const bool settings = (SettingsData::Load(), SettingsHandOut::HandOut(), true);
    (void)settings;
    InitCodeTables();
    long records = 0;
    double residentMb = 0.0, programMb = 0.0;
    int lines = 0;
    std::vector<double> ownTimes, referenceTimes, commandTimes;
    const std::string vtrun = reference ? VtrunPath() : std::string();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double before = ResidentMb();
        Interpreter::LineListCls store;
        const int bytes = store.LoadFromPath(juce::String::fromUTF8(path.c_str()));
        lines = store.BuildIndex();
        if (bytes <= 0 || lines <= 0)
        {
            state.SkipWithError("the generated program cannot be loaded");
            return;
        }
        auto interp = std::make_unique<Interpreter::InterpCls>();
        if (!InterpBench::RunPass(state, *interp, store, records)) return;
        programMb = bytes / (1024.0 * 1024.0);
        residentMb = ResidentMb() - before;
        ownTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!reference) continue;
        // The reference interpreter and the whole command on the same file,
        // timed in turn with this pass, outside the measured time.
        state.PauseTiming();
        const double theirs = ProcessTiming::Seconds({ "/usr/bin/rs274", "-g", path, "/dev/null" });
        if (theirs > 0.0) referenceTimes.push_back(theirs);
        const double command = vtrun.empty() ? -1.0 : ProcessTiming::Seconds({ vtrun, "gcode", "--quiet", path });
        if (command > 0.0) commandTimes.push_back(command);
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = static_cast<double>(records);
    state.counters["program_mb"] = programMb;
    state.counters["rss_growth_mb"] = residentMb;
    // With /usr/bin/rs274 installed: the medians of this pass (load, index,
    // run) and of the whole `vtrun gcode --quiet` command (start-up
    // included, the figure the goal is about) over the reference's.
    if (!referenceTimes.empty())
    {
        state.counters["rs274_ms"] = ProcessTiming::Median(referenceTimes) * 1000.0;
        state.counters["rs274_ratio"] = ProcessTiming::Median(ownTimes) / ProcessTiming::Median(referenceTimes);
        if (!commandTimes.empty())
        {
            state.counters["vtrun_ms"] = ProcessTiming::Median(commandTimes) * 1000.0;
            state.counters["vtrun_rs274_ratio"] = ProcessTiming::Median(commandTimes) / ProcessTiming::Median(referenceTimes);
        }
    }
}

void BM_LoadAndRunFile(benchmark::State& state) { LoadAndRunFile(state, InterpBench::GeneratedPath()); }
void BM_LoadAndRunArcFile(benchmark::State& state) { LoadAndRunFile(state, ArcProgramPath(), true); }
void BM_RunLinesAndArcs(benchmark::State& state) { Run(state, false); }
void BM_RunLinesAndArcsWarped(benchmark::State& state) { Run(state, true); }
}

BENCHMARK(BM_RunLinesAndArcs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RunLinesAndArcsWarped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadAndRunFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndRunArcFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
