// The Gerber importer on a generated board of 20,000 flashes and tracks: a
// 100 x 100 grid of pads (round, rectangular, oval, in turn) at 2.54 mm pitch,
// each joined to its right-hand neighbour by a track, and a copper region.
// FileToProgram times the whole import from the file's text to the program's
// lines (one isolation pass, and three); Passes times the geometry of the
// passes alone. Wall-clock times: the outlines, the passes and the
// formatting of the program's long layers are shared with more threads
// when the machine has processors to spare (pass_helpers: how
// many it had at the end; on a busy machine none, and the passes share one
// thread's memory); the second argument, when not -1, sets the helpers
// whatever the load (2: as on a machine with three idle processors).
// page_faults: the minor page faults of one run; the polygon work takes its
// heap room at once, in large pages where the system gives them.
#include "command/settings/SettingsHandOut.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/ImportLineSink.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string Board()
{
    std::string t = "G04 generated board*\n%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,1.6X0.8*%\n%ADD11R,1.5X1.5*%\n%ADD12O,2X1.2*%\n"
                    "%ADD13C,0.3*%\n";
    const long pitch = 2540000;
    int count = 0;
    for (int row = 0; row < 100; ++row)
        for (int col = 0; col < 100; ++col)
        {
            t += "D1" + std::to_string(col % 3) + "*X" + std::to_string(col * pitch) + "Y" + std::to_string(row * pitch) + "D03*\n";
            ++count;
        }
    for (int row = 0; row < 100; ++row)
        for (int col = 0; col < 100; ++col)
        {
            const long x = col * pitch, y = row * pitch;
            t += "D13*X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*X" + std::to_string(x + pitch) + "Y" +
                 std::to_string(y + (col % 2 ? pitch / 2 : 0)) + "D01*\n";
            ++count;
        }
    t += "G36*X-5000000Y-5000000D02*X-2000000Y-5000000D01*Y-2000000D01*X-5000000D01*Y-5000000D01*G37*\nM02*\n";
    return t;
}

const std::string& Text()
{
    static const std::string text = Board();
    return text;
}

/// The program's line count for `text`, converted on a thread of its own as
/// the application converts: such a thread allocates from a heap of its
/// own, not the main one.
size_t ConvertOnThread(const std::string& text, const ImportGerberOptions& o, int passHelpers)
{
    size_t lines = 0;
    std::thread convert([&] {
        Gerber2GCode g;
        StringLinesSink out;
        g.SetOutput(&out);
        g.passHelpers = passHelpers;
        g.ConvertText(o, text.data(), text.size());
        lines = out.lines.size();
    });
    convert.join();
    return lines;
}

void BM_GerberFileToProgram(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const std::string& text = Text();
    size_t lines = 0;
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    for (auto _ : state)
    {
        ImportGerberOptions o;
        o.CutModePasses = static_cast<int>(state.range(0));
        lines = ConvertOnThread(text, o, static_cast<int>(state.range(1)));
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["program_lines"] = static_cast<double>(lines);
    state.counters["file_bytes"] = static_cast<double>(text.size());
    state.counters["peak_RSS_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    state.counters["page_faults"] =
        static_cast<double>(use.ru_minflt - start.ru_minflt) / static_cast<double>(state.iterations());
    state.counters["pass_helpers"] =
        state.range(1) >= 0 ? static_cast<double>(state.range(1))
                            : static_cast<double>(Gerber2GCode::PassHelpers(std::max<size_t>(static_cast<size_t>(state.range(0)), 2)));
}
// One isolation pass, and three (the passes grow the same copper side by
// side): helpers as the load allows, none, and two.
BENCHMARK(BM_GerberFileToProgram)
    ->Args({ 1, -1 })
    ->Args({ 3, -1 })
    ->Args({ 3, 0 })
    ->Args({ 3, 2 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_GerberPasses(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const std::string& text = Text();
    ImportGerberOptions o;
    o.CutModePasses = static_cast<int>(state.range(0));
    o.ClearCopperEnabled = state.range(1) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Gerber2GCode g;
        StringLinesSink out;
        g.SetOutput(&out);
        g.Read(o, text.data(), text.size());
        state.ResumeTiming();
        g.BuildLayers();
        benchmark::DoNotOptimize(g.GetElementCount());
    }
}
BENCHMARK(BM_GerberPasses)->Args({ 1, 0 })->Args({ 3, 0 })->Args({ 1, 1 })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// Copper heaped on one spot: N flashes of a 0.3 mm pad within 0.5 mm
/// (macro 0), or one flash of a macro of N such circles (macro 1).
std::string Heap(int count, bool macro)
{
    std::string t = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.3*%\n";
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % 500000);   // up to 0.5 mm
    };
    if (macro)
    {
        t += "%AMHEAP*\n";
        for (int k = 0; k < count; ++k)
            t += "1,1,0.3," + std::to_string(next() / 1e6) + "," + std::to_string(next() / 1e6) + "*\n";
        t += "%\n%ADD20HEAP*%\nD20*\nX0Y0D03*\n";
    }
    else
    {
        t += "D10*\n";
        for (int k = 0; k < count; ++k) t += "X" + std::to_string(next()) + "Y" + std::to_string(next()) + "D03*\n";
    }
    return t + "M02*\n";
}

// Time and memory follow the copper made, not the square of the shapes
// heaped: 1,000 to 10,000 flashes on one spot, and macros of as many circles.
void BM_GerberHeapedCopper(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const std::string text = Heap(static_cast<int>(state.range(0)), state.range(1) != 0);
    size_t lines = 0;
    for (auto _ : state) lines = ConvertOnThread(text, ImportGerberOptions(), -1);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["program_lines"] = static_cast<double>(lines);
    state.counters["peak_RSS_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_GerberHeapedCopper)
    ->Args({ 1000, 0 })
    ->Args({ 3000, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 3000, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

/// N strokes of 1 mm drawn with a 0.5 mm round aperture, laid out as
/// `layout` says: 0, overlapping in one row, each 0.1 mm on from the one
/// before (as older tools fill with strokes); 1, apart on a grid of
/// 2.54 mm; 2, apart in one long row, 2 mm from one to the next; 3, an area
/// filled, the strokes 0.1 mm apart along their rows and the rows 0.1 mm
/// apart.
std::string Strokes(int count, int layout)
{
    std::string t = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n";
    const bool row = layout == 0 || layout == 2;
    const int perRow = row ? count : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const long pitch = layout == 1 ? 2540000 : layout == 2 ? 2000000 : 100000;
    for (int k = 0; k < count; ++k)
    {
        const long x = (k % perRow) * pitch, y = row ? 0 : (k / perRow) * pitch;
        t += "X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*X" + std::to_string(x + 1000000) + "Y" +
             std::to_string(y) + "D01*\n";
    }
    return t + "M02*\n";
}

// Overlapping strokes against the same count set apart: the time follows
// the count of strokes, not its square, however they lie.
void BM_GerberStrokes(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const std::string text = Strokes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    size_t lines = 0;
    for (auto _ : state) lines = ConvertOnThread(text, ImportGerberOptions(), -1);
    state.counters["program_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_GerberStrokes)
    ->ArgNames({ "strokes", "layout" })
    ->Args({ 2500, 0 })
    ->Args({ 5000, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 20000, 0 })
    ->Args({ 20000, 1 })
    ->Args({ 20000, 2 })
    ->Args({ 20000, 3 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

/// N round pads of 0.1 mm at 0.3 mm pitch, `perRow` to a row (a BGA field
/// when the rows are as many as the pads of one): the isolation tool of
/// 0.2 mm grows each pad to meet its neighbours.
std::string ClosePads(int count, int perRow)
{
    std::string t = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
    for (int k = 0; k < count; ++k)
        t += "X" + std::to_string((k % perRow) * 300000L) + "Y" + std::to_string((k / perRow) * 300000L) + "D03*\n";
    return t + "M02*\n";
}

// A board's worth of close pads imports in time that follows their count:
// 10,000 and 40,000 pads in a square field, in rows of 1,000 and in one row
// (layout 0, 1, 2). Each import runs in a process of its own, so that
// peak_RSS_MB is its own peak (with the few megabytes the benchmark itself
// holds).
void BM_GerberClosePads(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const int count = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    const int perRow = layout == 0 ? static_cast<int>(std::lround(std::sqrt(count))) : layout == 1 ? 1000 : count;
    const std::string text = ClosePads(count, perRow);
    long peakKB = 0;
    double cpu = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(ConvertOnThread(text, ImportGerberOptions(), -1) > 0 ? 0 : 1);
        int status = 0;
        rusage use{};
        if (pid < 0 || ::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the import failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakKB = std::max(peakKB, use.ru_maxrss);
        cpu += static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
               + static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    }
    // The processor time of all its threads: on a busy machine the wall
    // clock says more of the others' work than of this.
    state.counters["cpu_s"] = state.iterations() > 0 ? cpu / static_cast<double>(state.iterations()) : 0.0;
    state.counters["pads"] = count;
    state.counters["peak_RSS_MB"] = static_cast<double>(peakKB) / 1024.0;
}
BENCHMARK(BM_GerberClosePads)
    ->ArgNames({ "pads", "layout" })
    ->Args({ 10000, 0 })
    ->Args({ 40000, 0 })
    ->Args({ 10000, 1 })
    ->Args({ 40000, 1 })
    ->Args({ 10000, 2 })
    ->Args({ 40000, 2 })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
}

BENCHMARK_MAIN();
