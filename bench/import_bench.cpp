// The DXF import from file to program store on generated drawings of 1,000,
// 10,000 and 100,000 entities: lines, arcs, circles, polylines with bulges
// and cubic splines, scattered over a 1 m square so that the path order has
// real work to do. Reports the time per drawing, the file size and the
// process's peak resident memory after the run. The same for drawings of
// lines, arcs and circles only (the bulk of real drawings, 12 MB for
// 100,000 entities), and the path order alone from 10,000 to 1,000,000 paths.
//
// BM_DxfImportVsReference: the plain drawing of 100,000 entities as a file,
// imported as `vtrun import` imports it (read, ordered, written into a
// program store; elapsed time), and in turn with each import, as whole
// processes: python3-ezdxf reading the same file (the reference) and, when
// it lies beside this program, `vtrun import FILE -o OUT`. Counters:
// ezdxf_ms, ezdxf_ratio (the import's median over the reference's) and
// vtrun_ratio (the whole command's median over the reference's; the goal is
// at most 0.15), peak_RSS_MB of this process.
#include "command/settings/SettingsHandOut.h"
#include "ProcessTiming.h"
#include <benchmark/benchmark.h>
#include "core/SettingsData.h"
#include "import/Dxf2GCodeThread.h"
#include "import/ImportLayer.h"
#include "import/ImportLineSink.h"
#include "interpreter/store/LineListCls.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Writer
{
    std::string text;
    void G(int code, double v)
    {
        char b[48];
        std::snprintf(b, sizeof(b), "%3d\n%.6f\n", code, v);
        text += b;
    }
    void G(int code, const char* v)
    {
        char b[16];
        std::snprintf(b, sizeof(b), "%3d\n", code);
        text += b;
        text += v;
        text += '\n';
    }
};

std::string Drawing(int entities)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> at(0.0, 1000.0), off(-10.0, 10.0), r(0.5, 8.0), angle(0.0, 360.0);
    Writer w;
    w.text.reserve(static_cast<size_t>(entities) * 160);
    w.G(0, "SECTION");
    w.G(2, "ENTITIES");
    const char* layers[] = { "Cut1", "Cut2", "Engrave" };
    for (int k = 0; k < entities; ++k)
    {
        const double x = at(rng), y = at(rng);
        const char* layer = layers[k % 3];
        switch (k % 10)
        {
            case 0: case 1: case 2: case 3:
                w.G(0, "LINE"); w.G(8, layer);
                w.G(10, x); w.G(20, y); w.G(30, 0.0); w.G(11, x + off(rng)); w.G(21, y + off(rng)); w.G(31, 0.0);
                break;
            case 4: case 5:
                w.G(0, "ARC"); w.G(8, layer);
                w.G(10, x); w.G(20, y); w.G(30, 0.0); w.G(40, r(rng)); w.G(50, angle(rng)); w.G(51, angle(rng));
                break;
            case 6:
                w.G(0, "CIRCLE"); w.G(8, layer); w.G(10, x); w.G(20, y); w.G(30, 0.0); w.G(40, r(rng));
                break;
            case 7: case 8:
                w.G(0, "LWPOLYLINE"); w.G(8, layer); w.G(90, 4.0); w.G(70, static_cast<double>(k & 1));
                for (int v = 0; v < 4; ++v)
                {
                    w.G(10, x + off(rng)); w.G(20, y + off(rng));
                    if (v % 2 == 0) w.G(42, 0.4);
                }
                break;
            default:
                w.G(0, "SPLINE"); w.G(8, layer); w.G(70, 8.0); w.G(71, 3.0); w.G(72, 10.0); w.G(73, 6.0); w.G(74, 0.0);
                for (double kn : { 0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0 }) w.G(40, kn);
                for (int v = 0; v < 6; ++v) { w.G(10, x + 2 * v); w.G(20, y + off(rng) / 4); w.G(30, 0.0); }
                break;
        }
    }
    w.G(0, "ENDSEC");
    w.G(0, "EOF");
    return w.text;
}

void RunImport(benchmark::State& state, const std::string& dxf)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    juce::TemporaryFile temp(".dxf");
    temp.getFile().replaceWithData(dxf.data(), dxf.size());
    ImportCADOptions o = ImportCADOptions::From(SettingsDataInstance);
    o.FilePath = temp.getFile().getFullPathName();
    Interpreter::LineListCls store;
    for (auto _ : state)
    {
        store.Clear();
        ProgramStoreSink sink(store);
        if (!Dxf2GCodeThread::ConvertFile(o, sink, nullptr)) state.SkipWithError("the import failed");
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["file_MB"] = static_cast<double>(dxf.size()) / 1e6;
    state.counters["lines"] = store.BuildIndex();
    state.counters["peak_RSS_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    state.SetComplexityN(state.range(0));
}

void BM_DxfImport(benchmark::State& state)
{
    RunImport(state, Drawing(static_cast<int>(state.range(0))));
}

/// Lines, arcs and circles only, as CAD programs of today write them (handles,
/// subclass markers): bench/make_import_files.py writes the same kind of
/// file for timing the whole import command.
std::string PlainDrawing(int entities)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> at(0.0, 1000.0), off(-10.0, 10.0), r(0.5, 8.0), angle(0.0, 360.0);
    Writer w;
    w.text.reserve(static_cast<size_t>(entities) * 130);
    w.G(0, "SECTION");
    w.G(2, "ENTITIES");
    const char* layers[] = { "0", "Cut1", "Cut2" };
    char handle[16];
    for (int k = 0; k < entities; ++k)
    {
        const double x = at(rng), y = at(rng);
        const int kind = k % 10;
        w.G(0, kind < 4 ? "LINE" : kind < 7 ? "ARC" : "CIRCLE");
        std::snprintf(handle, sizeof(handle), "%X", 0x100 + k);
        w.G(5, handle);
        w.G(100, "AcDbEntity");
        w.G(8, layers[k % 3]);
        if (kind < 4)
        {
            w.G(100, "AcDbLine");
            w.G(10, x); w.G(20, y); w.G(30, 0.0); w.G(11, x + off(rng)); w.G(21, y + off(rng)); w.G(31, 0.0);
            continue;
        }
        w.G(100, "AcDbCircle");
        w.G(10, x); w.G(20, y); w.G(30, 0.0); w.G(40, r(rng));
        if (kind < 7) { w.G(100, "AcDbArc"); w.G(50, angle(rng)); w.G(51, angle(rng)); }
    }
    w.G(0, "ENDSEC");
    w.G(0, "EOF");
    return w.text;
}

void BM_DxfImportPlain(benchmark::State& state)
{
    RunImport(state, PlainDrawing(static_cast<int>(state.range(0))));
}

void BM_DxfImportVsReference(benchmark::State& state)
{
    SettingsData::Load();
    SettingsHandOut::HandOut();
    const std::string dxf = PlainDrawing(static_cast<int>(state.range(0)));
    juce::TemporaryFile temp(".dxf"), out(".nc");
    temp.getFile().replaceWithData(dxf.data(), dxf.size());
    const std::string file = temp.getFile().getFullPathName().toStdString();
    const std::string vtrun =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("vtrun").getFullPathName().toStdString();
    ImportCADOptions o = ImportCADOptions::From(SettingsDataInstance);
    o.FilePath = temp.getFile().getFullPathName();
    std::vector<double> imports, references, commands;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            Interpreter::LineListCls store;
            ProgramStoreSink sink(store);
            if (!Dxf2GCodeThread::ConvertFile(o, sink, nullptr)) state.SkipWithError("the import failed");
            store.BuildIndex();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        imports.push_back(seconds);
        // In turn with the import, so that all see the same machine.
        const double reference = ProcessTiming::Seconds({ "/usr/bin/python3", "-c", "import ezdxf,sys; ezdxf.readfile(sys.argv[1])", file });
        if (reference > 0.0) references.push_back(reference);
        const double command = ProcessTiming::Seconds({ vtrun, "import", file, "-o", out.getFile().getFullPathName().toStdString() });
        if (command > 0.0) commands.push_back(command);
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["file_MB"] = static_cast<double>(dxf.size()) / 1e6;
    state.counters["peak_RSS_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    if (references.empty()) return;
    state.counters["ezdxf_ms"] = ProcessTiming::Median(references) * 1000.0;
    state.counters["ezdxf_ratio"] = ProcessTiming::Median(imports) / ProcessTiming::Median(references);
    if (!commands.empty()) state.counters["vtrun_ratio"] = ProcessTiming::Median(commands) / ProcessTiming::Median(references);
}

/// The greedy path order alone (reversing allowed) on scattered lines: the
/// figure per path must stay near constant as the drawing grows (n log n).
void BM_OrderPaths(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> at(0.0, 1000.0), off(-5.0, 5.0);
    std::vector<std::pair<Point3, Point3>> lines;
    for (int k = 0; k < n; ++k)
    {
        Point3 a, b;
        a.Set(at(rng), at(rng), 0);
        b.Set(a.x + off(rng), a.y + off(rng), 0);
        lines.emplace_back(a, b);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        ImportLayer layer("L");
        for (const auto& l : lines)
        {
            ImportPath* p = layer.AddPath();
            p->AddPoint(l.first);
            p->AddPoint(l.second);
        }
        state.ResumeTiming();
        layer.OrderPaths(true);
        benchmark::DoNotOptimize(layer.Path(0));
    }
    state.SetComplexityN(n);
}
}

BENCHMARK(BM_DxfImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfImportPlain)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_DxfImportVsReference)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrderPaths)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
