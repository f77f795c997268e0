// Every reader of a user's file on files of 1, 4 and 16 MB: the time must
// grow about linearly with the size (bounded work per input byte). Each file
// is written once per size before the timing, of lines as real files hold
// them; the reader then takes it from the disk as the program does. The
// Complexity line of each reader (oN) gives its time per byte; bytes_per_second
// per size shows the same at a glance: about equal over the sizes when the
// reader is linear. Keys.txt and a panel file are read twice: many lines,
// and one line as long as the file (the MDI text of one binding, the caption
// of one label).
#include "InterpBenchRun.h"
#include "command/settings/SettingsHandOut.h"
#include "core/SettingsData.h"
#include "core/MySettings.h"
#include "core/TranslationTable.h"
#include "command/file/KeysFile.h"
#include "dialogs/Form_DlgWarp.h"
#include "gui/panels/PanelFile.h"
#include "import/CSV2GCodeThread.h"
#include "import/Dxf2GCodeThread.h"
#include "import/GCodeImportWriter.h"
#include "import/HPGL2GCodeThread.h"
#include "import/ImportLineSink.h"
#include "import/ImportLayer.h"
#include "import/ImportPath.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/Gerber2GCode.h"
#include "interpreter/InterpCls.h"
#include "interpreter/geometry/WarpGrid.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/tables/ToolTable.h"
#include "view3d/ModelFileReader.h"
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
/// A file of `bytes` or a little more: `head`, then `line(i)` for i = 0, 1,
/// ... as long as it is shorter, then `tail`.
std::string Repeat(size_t bytes, const std::string& head, const std::function<std::string(long)>& line,
                   const std::string& tail = {})
{
    std::string text = head;
    text.reserve(bytes + 4096);
    for (long i = 0; text.size() + tail.size() < bytes; ++i) text += line(i);
    return text + tail;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char b[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof(b), format, args);
    va_end(args);
    return b;
}

/// Coordinates that wander over a 1 m square, so that no two lines are alike.
double At(long i, int axis)
{
    return static_cast<double>((i * (axis == 0 ? 7919 : 104729)) % 1000000) / 1000.0;
}

using Make = std::string (*)(size_t bytes);
using Read = void (*)(const juce::File& file);

std::string Program(size_t n)
{
    return Repeat(n, "G21 G90 G17 F2000\n",
                  [](long i) { return Format("G1 X%.3f Y%.3f Z%.3f\n", At(i, 0), At(i, 1), -(i % 50) / 10.0); },
                  "M2\n");
}

void ReadProgram(const juce::File& file)
{
    static Interpreter::InterpCls* interp = new Interpreter::InterpCls();
    Interpreter::LineListCls store;
    store.LoadFromPath(file.getFullPathName());
    store.BuildIndex();
    interp->Init(&store, nullptr, nullptr);
    long records = 0;
    interp->SetMotionCallback(&records, InterpBench::Count);
    interp->setup.saveOnEnd = false;
    interp->setup.machineMode = true;
    interp->setup.runMode = true;
    if (Interpreter::RunProgram(*interp) != -1) std::fprintf(stderr, "program: %s\n", interp->GetErrorText().toRawUTF8());
}

std::string Dxf(size_t n)
{
    return Repeat(n, "  0\nSECTION\n  2\nENTITIES\n", [](long i) {
        const double x = At(i, 0), y = At(i, 1);
        return Format("  0\nLINE\n  8\nCut%ld\n 10\n%.4f\n 20\n%.4f\n 30\n0.0\n 11\n%.4f\n 21\n%.4f\n 31\n0.0\n", i % 3, x,
                      y, x + 3.5, y + 1.25);
    }, "  0\nENDSEC\n  0\nEOF\n");
}

ImportCADOptions CadOptions(const juce::File& file)
{
    ImportCADOptions o = ImportCADOptions::From(SettingsDataInstance);
    o.FilePath = file.getFullPathName();
    return o;
}

void ReadDxf(const juce::File& file)
{
    StringLinesSink out;
    Dxf2GCodeThread::ConvertFile(CadOptions(file), out, nullptr);
}

std::string Hpgl(size_t n)
{
    return Repeat(n, "IN;SP1;\n", [](long i) {
        const long x = static_cast<long>(At(i, 0) * 40), y = static_cast<long>(At(i, 1) * 40);
        return Format("PU%ld,%ld;PD%ld,%ld,%ld,%ld;\n", x, y, x + 400, y, x + 400, y + 200);
    }, "PU0,0;SP0;\n");
}

void ReadHpgl(const juce::File& file)
{
    StringLinesSink out;
    HPGL2GCodeThread::ConvertFile(CadOptions(file), out, nullptr);
}

/// Pads on a grid at 2.54 mm, each joined to its neighbour by a track: a board
/// that grows by rows.
std::string Gerber(size_t n)
{
    return Repeat(n, "G04 board*\n%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,1.6*%\n%ADD11R,1.5X1.5*%\n%ADD13C,0.3*%\n", [](long i) {
        const long pitch = 2540000, x = (i % 200) * pitch, y = (i / 200) * pitch;
        return Format("D1%ld*X%ldY%ldD03*\nD13*X%ldY%ldD02*X%ldY%ldD01*\n", i % 2, x, y, x, y, x + pitch, y);
    }, "M02*\n");
}

std::string Bytes(const juce::File& file)
{
    juce::MemoryBlock m;
    file.loadFileAsData(m);
    return std::string(static_cast<const char*>(m.getData()), m.getSize());
}

void ReadGerber(const juce::File& file)
{
    const std::string text = Bytes(file);
    ImportGerberOptions o;
    o.FileName = file.getFileName();
    Gerber2GCode g;
    StringLinesSink out;
    g.SetOutput(&out);
    g.ConvertText(o, text.data(), text.size());
}

std::string Drill(size_t n)
{
    return Repeat(n, "M48\nMETRIC,TZ\nT1C0.800\nT2C1.000\n%\nG90\nG05\n", [](long i) {
        std::string s = i % 5000 == 0 ? (i / 5000 % 2 ? "T2\n" : "T1\n") : "";
        return s + Format("X%ldY%ld\n", static_cast<long>(At(i, 0) * 1000), static_cast<long>(At(i, 1) * 1000));
    }, "T0\nM30\n");
}

void ReadDrill(const juce::File& file)
{
    const std::string text = Bytes(file);
    NCDrill2GCode detect;
    detect.SetDetectOnly(true);
    detect.ConvertText("bench.drl", text.data(), text.size(), nullptr);
    ImportNCDrillOptions o;
    o.FileName = "bench.drl";
    o.Metric = detect.IsMetric();
    o.KeepLeadingZeros = detect.GetKeepLeadingZeros();
    o.KeepTrailingZeros = detect.GetKeepTrailingZeros();
    o.IntegerDigits = detect.GetIntegerDigits();
    o.DecimalDigits = detect.GetDecimalDigits();
    NCDrill2GCode import(o);
    StringLinesSink out;
    import.ConvertText("bench.drl", text.data(), text.size(), &out);
}

std::string Csv(size_t n)
{
    return Repeat(n, "", [](long i) { return Format("%.3f,%.3f,%.3f\n", At(i, 0), At(i, 1), -(i % 20) / 10.0); });
}

void ReadCsv(const juce::File& file)
{
    StringLinesSink out;
    CSV2GCodeThread::Convert(file.getFullPathName(), out, nullptr);
}

/// Hooks, and behind them a table of functions the hooks do not call: the
/// whole text is compiled for every import.
std::string Script(size_t n)
{
    return Repeat(n, "function onImportHeader(name) { addGCodeLine('(' + name + ')'); }\n"
                     "function onImportMoveFeed(x, y) { return helper7(x) > -1e9; }\n",
                  [](long i) { return Format("function helper%ld(x) { var t = [%ld, %ld, 3]; return x * t[0] + t[1]; }\n", i, i, i * 2); });
}

void ReadScript(const juce::File& file)
{
    GCodeImportWriter w;
    StringLinesSink out;
    w.scriptFile = file;
    w.ScriptEnabled = true;
    // The time of the run, not its cut-off, is measured.
    w.scriptTimeLimitMs = 600000;
    w.SetOutput(&out);
    ImportPath* p = w.GetLayer("L")->AddPath();
    p->AddPoint(0, 0, 0);
    p->AddPoint(10, 0, 0);
    w.Write();
    w.WriteLayer("L", 0);
    w.End();
}

std::string Tools(size_t n)
{
    return Repeat(n, "; shop tools\n", [](long i) {
        return Format("T%ld D%.3f Z%.3f Q%ld;End mill number %ld of the rack\n", i % 300 + 1, 1 + (i % 20) / 2.0, -(i % 90) / 3.0,
                      i % 4, i);
    });
}

void ReadTools(const juce::File& file)
{
    static ToolTable* table = new ToolTable();
    table->Clear();
    table->Load(file.getFullPathName().toWideCharPointer());
}

std::string Systems(size_t n)
{
    return Repeat(n, "", [](long i) {
        return Format("N%ld X%.3f Y%.3f Z%.3f A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R%ld\n", i % CoordSystemTable::systemCount + 1,
                      At(i, 0), At(i, 1), -(i % 40) / 4.0, i % 360);
    });
}

void ReadSystems(const juce::File& file)
{
    static CoordSystemTable* table = new CoordSystemTable();
    table->Clear();
    table->Load(file.getFullPathName().toWideCharPointer());
}

std::string Parameters(size_t n)
{
    static const char* const names[] = { "_workoff_x", "_workoff_y", "_workoff_z", "_home1_x", "_home1_y", "_home2_z", "_home2_a" };
    return Repeat(n, "; parameters\n", [](long i) { return Format("%s %.4f\n", names[i % 7], At(i, 0)); });
}

void ReadParameters(const juce::File& file)
{
    static Interpreter::InterpCls* interp = new Interpreter::InterpCls();
    interp->Init(nullptr, nullptr, nullptr);
    interp->LoadParameters(file.getFullPathName().toWideCharPointer());
}

std::string Language(size_t n)
{
    return Repeat(n, "; Texte\n(name, Bench)\n",
                  [](long i) { return Format("Menu/Entry number %ld ...=Eintrag Nummer %ld ...\n", i, i); });
}

void ReadLanguage(const juce::File& file)
{
    TranslationTable table(file.getParentDirectory());
    table.LoadLanguage(file.getFileName());
}

std::string Warp(size_t n)
{
    return Repeat(n, "; probed\n", [](long i) { return Format("X%.3f Y%.3f Z%.4f\n", At(i, 0), At(i, 1), (i % 17) / 100.0); });
}

/// As the warp dialog loads a grid: every line, then one lookup (which builds
/// the index).
void ReadWarp(const juce::File& file)
{
    juce::StringArray lines;
    file.readLines(lines);
    WarpGrid grid;
    for (const juce::String& line : lines)
    {
        AxisVec p;
        if (Form_DlgWarp::ParseLine(line.toStdString(), p) == Form_DlgWarp::GridLine::point) grid.Add(p);
    }
    double correction = 0.0;
    grid.Offset(Point3{ 500.0, 500.0, 0.0 }, correction);
}

std::string Keys(size_t n)
{
    return Repeat(n, "", [](long i) { return Format("Macros/Macro %ld=%ld/\"G0 X%ld (go)\"/%ld\n", i, 65 + i % 26, i, i % 8); });
}

/// One binding whose MDI text fills the file.
std::string KeysLongLine(size_t n)
{
    return Repeat(n, "Machine/MDI=77/\"", [](long i) { return Format("G1 X%ld Y%ld / \\\"a=b\\\" ", i % 100, i % 7); }, "\"/3\n");
}

void ReadKeys(const juce::File& file)
{
    KeysFile::KeyMap map;
    KeysFile::Load(file, map);
}

std::string Settings(size_t n)
{
    return Repeat(n, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n",
                  [](long i) { return Format("  <pluginValue%ld>%ld &amp; text</pluginValue%ld>\n", i, i, i); }, "</Settings>\n");
}

void ReadSettings(const juce::File& file)
{
    MySettings store(juce::File(), "Settings");
    store.saveDelay = -1;
    store.LoadFromFile(file);
}

std::string Stl(size_t n)
{
    std::string text(80, ' ');
    const uint32_t count = static_cast<uint32_t>((n - 84) / 50);
    text.append(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        float v[12] = { 0, 0, 1 };
        for (int k = 3; k < 12; ++k) v[k] = static_cast<float>(At(i * 3 + k, k % 2));
        text.append(reinterpret_cast<const char*>(v), sizeof(v));
        text.append(2, '\0');
    }
    return text;
}

void ReadStl(const juce::File& file)
{
    MeshFacetList facets;
    ModelFileReader::ReadSTL(file.getFullPathName().toStdString(), facets);
}

std::string Off(size_t n)
{
    // Vertices then triangles: a strip of about a third of the file's lines
    // each; counted first, written after.
    const long vertices = static_cast<long>(n / 60), faces = vertices - 2;
    std::string text = Format("OFF\n%ld %ld 0\n", vertices, faces);
    text.reserve(n + 4096);
    for (long i = 0; i < vertices; ++i) text += Format("%.3f %.3f %.3f\n", At(i, 0), At(i, 1), (i % 9) / 3.0);
    for (long i = 0; i < faces; ++i) text += Format("3 %ld %ld %ld\n", i, i + 1, i + 2);
    return text;
}

void ReadOff(const juce::File& file)
{
    MeshFacetList facets;
    ModelFileReader::ReadOFF(file.getFullPathName().toStdString(), facets);
}

std::string Panel(size_t n)
{
    return Repeat(n, "name \"Spindle\"\npanel gcodes\n", [](long i) {
        return i % 3 == 0 ? Format("label \"Values %ld\"\n", i) : Format("named _x%ld 3 \"X%ld:\"\n", i, i);
    });
}

/// One label whose caption fills the file.
std::string PanelLongLine(size_t n)
{
    return Repeat(n, "name \"Spindle\"\nlabel \"", [](long i) { return Format("Value %ld \xc3\xa9 ", i % 100); }, "\"\n");
}

void ReadPanel(const juce::File& file)
{
    PanelFile panel;
    panel.Read(file);
}

struct Reader
{
    const char* name;
    const char* file;
    Make make;
    Read read;
};

const Reader readers[] = {
    { "program", "bench.nc", Program, ReadProgram },
    { "dxf", "bench.dxf", Dxf, ReadDxf },
    { "gerber", "bench.gbr", Gerber, ReadGerber },
    { "drill", "bench.drl", Drill, ReadDrill },
    { "hpgl", "bench.plt", Hpgl, ReadHpgl },
    { "csv", "bench.csv", Csv, ReadCsv },
    { "importscript", "Scripts.txt", Script, ReadScript },
    { "tooltable", "ToolTable.txt", Tools, ReadTools },
    { "coordsystem", "CoordinateSystem.txt", Systems, ReadSystems },
    { "parameters", "Parameters.txt", Parameters, ReadParameters },
    { "language", "Bench.txt", Language, ReadLanguage },
    { "warpgrid", "grid.txt", Warp, ReadWarp },
    { "keys", "Keys.txt", Keys, ReadKeys },
    { "keys_long_line", "Keys.txt", KeysLongLine, ReadKeys },
    { "settings", "Settings.xml", Settings, ReadSettings },
    { "model_stl", "model.stl", Stl, ReadStl },
    { "model_off", "model.off", Off, ReadOff },
    { "panelfile", "State1.txt", Panel, ReadPanel },
    { "panelfile_long_line", "State1.txt", PanelLongLine, ReadPanel },
};

void BM_Reader(benchmark::State& state, const Reader* reader)
{
    static const bool once = [] {
        InitCodeTables();
        SettingsData::Load();
        // The readers take their settings from the value handed in: before
        // that every tolerance is zero, and the copper outlines are never thinned.
        SettingsHandOut::HandOut();
        return true;
    }();
    (void) once;
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    juce::TemporaryFile folder;
    const juce::File dir = folder.getFile();
    dir.createDirectory();
    const juce::File file = dir.getChildFile(reader->file);
    const std::string text = reader->make(bytes);
    file.replaceWithData(text.data(), text.size());
    for (auto _ : state) reader->read(file);
    dir.deleteRecursively();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}
}

int main(int argc, char** argv)
{
    for (const Reader& r : readers)
        benchmark::RegisterBenchmark((std::string("BM_Reader/") + r.name).c_str(), BM_Reader, &r)
            ->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)
            ->Complexity(benchmark::oN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
