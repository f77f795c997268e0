// vtrun gcode [--profile DIR] [--preview] [--check] [--quiet] [--param NAME]...
//             [--start-line N] [--warp FILE] FILE
//
// Runs FILE through a private interpreter as the motion engine runs a program
// (dialogs off, no controller: the machine stands at 0 at program begin) and
// prints one line per motion record, then "ok" (exit 0) or "error: " and the
// interpreter's error text with its line breaks written as "\n" (exit 1).
// A program that an early "%" ended says before "ok" which lines were not
// run ("The program ends at line 2; the 3 lines after it are not run: ...";
// on standard error with --quiet): the program ran as written, so exit 0.
// Settings are the defaults, or with --profile those of DIR/Settings.settings,
// with the tool table, coordinate systems and parameter file of DIR (written
// back at program end when they changed). Subroutine and M-code script files
// are looked for in the folders of the setting "gcodeSubprocedureFolders" and
// in DIR/Scripts. Log and probe files of comment commands may only be named
// inside DIR/Logs (without a profile there is no such folder).
//   --preview  run as the preview builder does and print its preview points
//   --check    print the result of the syntax check instead
//   --quiet    print only "records=<n> lines=<n>" (errors go to stderr)
//   --param NAME   after the run print "NAME=<value>" ("%.6f") of a numbered
//              (#n or n) or named parameter, before "ok" or "error: ..."
//   --start-line N run from line N (1 = the first): the lines before it run
//              without output, then the machine catches up with them
//   --warp FILE  load the height-map grid from FILE as the warp dialog does:
//              one point per line as axis words ("X10 Y0 Z0.05"); empty lines
//              and lines beginning with "/" or ";" are skipped
#include "VtRun.h"
#include "RecordPrinter.h"
#include "interpreter/reader/GCodeTables.h"
#include "motion/engine/MotionEngine.h"
#include "HeadlessMachine.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/DelimiterEnd.h"
#include "interpreter/RunProgram.h"
#include "app/startup/MachineStartup.h"
#include "core/CoreInstances.h"
#include "core/AppServices.h"
#include "core/Axis.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vtrun
{
namespace
{
struct Options
{
    const char* profile = nullptr;
    const char* file = nullptr;
    const char* warp = nullptr;
    bool preview = false, check = false, quiet = false;
    std::vector<std::string> params;
    int startLine = 0;
};

struct Output
{
    bool quiet = false;
    long count = 0;
};

bool PrintRecord(void* user, MotionCmd::Data* record)
{
    auto* out = static_cast<Output*>(user);
    ++out->count;
    if (!out->quiet) std::printf("%s\n", RecordPrinter::Format(*record).c_str());
    return true;
}

bool PrintPoint(void* user, int line, const AxisVec* point, int kind, double feed)
{
    auto* out = static_cast<Output*>(user);
    ++out->count;
    if (!out->quiet) std::printf("%s\n", RecordPrinter::FormatPoint(line, point->axis, kind, feed).c_str());
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 0; i < argc; ++i)
    {
        const char* a = argv[i];
        if (std::strcmp(a, "--profile") == 0 && i + 1 < argc) o.profile = argv[++i];
        else if (std::strcmp(a, "--preview") == 0) o.preview = true;
        else if (std::strcmp(a, "--check") == 0) o.check = true;
        else if (std::strcmp(a, "--quiet") == 0) o.quiet = true;
        else if (std::strcmp(a, "--param") == 0 && i + 1 < argc) o.params.push_back(argv[++i]);
        else if (std::strcmp(a, "--warp") == 0 && i + 1 < argc) o.warp = argv[++i];
        else if (std::strcmp(a, "--start-line") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || n < 1 || n > 1000000000) return false;
            o.startLine = static_cast<int>(n);
        }
        else if (a[0] == '-' || o.file != nullptr) return false;
        else o.file = a;
    }
    return o.file != nullptr;
}

std::wstring Wide(const juce::File& f)
{
    const juce::String path = f.getFullPathName();
    return std::wstring(reinterpret_cast<const wchar_t*>(path.toUTF32().getAddress()));
}

/// The axis words of one grid line into `point` (unnamed axes 0); false when
/// the line names no axis or holds anything else.
bool ParseWarpPoint(const std::string& line, AxisVec& point)
{
    point.Clear();
    bool any = false;
    const char* p = line.c_str();
    while (*p != 0)
    {
        if (*p == ' ' || *p == '\t' || *p == '\r') { ++p; continue; }
        const char* axis = std::strchr(Axis::Letters, std::toupper(static_cast<unsigned char>(*p)));
        if (axis == nullptr) return false;
        char* end = nullptr;
        const double v = std::strtod(p + 1, &end);
        if (end == p + 1 || !std::isfinite(v)) return false;
        point.axis[axis - Axis::Letters] = v;
        any = true;
        p = end;
    }
    return any;
}

bool LoadWarp(const char* path, ProgramTransform& transform)
{
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr)
    {
        std::fprintf(stderr, "vtrun gcode: %s: the warp file cannot be read\n", path);
        return false;
    }
    transform.BeginWarp();
    char text[1024];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(text, sizeof(text), f) != nullptr)
    {
        ++number;
        std::string line(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '/' || line[0] == ';') continue;
        AxisVec point;
        if (ParseWarpPoint(line, point)) transform.AddWarpPoint(point);
        else
        {
            std::fprintf(stderr, "vtrun gcode: %s:%d: not a grid point\n", path, number);
            ok = false;
        }
    }
    std::fclose(f);
    return ok;
}

/// The machine side as the application builds it at start-up, with the
/// settings record and, with a profile, the interpreter's files.
bool Prepare(const Options& o, std::unique_ptr<MySettings>& store)
{
    MachineStartup::Start();
    if (!LoadSettings(o.profile, store, "vtrun gcode")) return false;
    const juce::File folder = ProfileFolder(o.profile);
    MachineStartup::PrepareInterpreter(folder);
    if (o.warp != nullptr && !LoadWarp(o.warp, Interpreter::InterpreterInstance->transform)) return false;
    return true;
}

/// Log lines go to standard output as without a main form; status lines are
/// left out, they would only repeat what the records show.
struct NoStatusLine final : LogSink
{
    void AddLogLine(const std::string& text, bool) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    void ShowStatusText(const std::string&) override {}
};

/// Takes the machine side down on every way out of a run.
struct MachineScope
{
    NoStatusLine log;
    MachineScope() { LogSinkInstance = &log; }
    ~MachineScope()
    {
        MachineStartup::Stop();
        LogSinkInstance = nullptr;
    }
};

void SetRunOptions(InterpSetup& s, bool preview)
{
    s.saveOnEnd = !preview;
    s.machineMode = !preview;
    s.dialogsEnabled = false;
    s.messagesEnabled = !preview;
    s.scriptsEnabled = !preview;
    s.scriptKinematics = false;
    s.endRequired = false;
    s.loopLimit = preview ? SettingsDataInstance.displayLoopLimit : 0;
    s.firstLine = 0;
    s.lastLine = 0;
    s.runMode = !preview;
    // A machine run takes its options from the settings record, as the start
    // command gives them (a line beginning with "/" runs unless the setting
    // gcodeOptionalBlock is off).
    if (!preview) MotionEngine::SetMachineRunOptions(s);
}

/// A numbered parameter ("#12" or "12") or a named one ("_name" or "#<_name>":
/// a global; any other name: a local of the main program).
double ParamValue(Interpreter::InterpCls& interp, std::string name)
{
    if (!name.empty() && name[0] == '#') name.erase(0, 1);
    if (name.size() >= 2 && name.front() == '<' && name.back() == '>') name = name.substr(1, name.size() - 2);
    char* end = nullptr;
    const long n = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0) return n >= 0 && n < InterpState::paramCount ? interp.state.params[n] : std::nan("");
    if (name[0] == '_') return interp.state.globals.GetValue(name.c_str());
    return interp.state.levels[0].locals.GetValue(name.c_str());
}

void PrintParams(Interpreter::InterpCls& interp, const Options& o)
{
    for (const std::string& name : o.params)
    {
        const double v = ParamValue(interp, name);
        if (std::isnan(v)) std::printf("%s=nan\n", name.c_str());
        else std::printf("%s=%.6f\n", name.c_str(), v);
    }
}

int Report(const juce::String& error, const Output& out, int lines, bool quiet)
{
    if (quiet) std::printf("records=%ld lines=%d\n", out.count, lines);
    if (error.isEmpty())
    {
        if (!quiet) std::printf("ok\n");
        return 0;
    }
    const std::string text = error.replace("\n", "\\n").toStdString();
    std::fprintf(quiet ? stderr : stdout, "error: %s\n", text.c_str());
    return 1;
}
}

int RunGcode(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
    {
        std::fprintf(stderr, "usage: vtrun gcode [--profile DIR] [--preview] [--check] [--quiet] [--param NAME]... "
                             "[--start-line N] [--warp FILE] FILE\n");
        return 2;
    }
    InitCodeTables();
    MachineScope machine;
    std::unique_ptr<MySettings> store;
    if (!Prepare(o, store)) return 1;
    Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(o.file);
    Output out;
    out.quiet = o.quiet;
    if (o.check)
    {
        const juce::String result = Interpreter::CheckGCode(1, {}, Wide(file).c_str(), nullptr);
        return Report(result, out, 0, false);
    }

    Interpreter::LineListCls program;
    const int bytes = program.LoadFromPath(file.getFullPathName());
    if (bytes < 0 || (bytes == 0 && program.GetLoadError().isNotEmpty()))
        return Report(bytes < 0 ? juce::String("Unable to open file") : program.GetLoadError(), out, 0, o.quiet);
    const int lines = program.BuildIndex();
    std::unique_ptr<Interpreter::InterpCls> preview;
    Interpreter::InterpCls* interp = global;
    if (o.preview)
    {
        preview = std::make_unique<Interpreter::InterpCls>();
        interp = preview.get();
        interp->Init(&program, &global->setup, global);
        interp->transform.CopyFrom(global->transform);
        interp->SetPreviewCallback(&out, PrintPoint, SettingsDataInstance.displayResolution);
    }
    else
    {
        interp->Init(&program, &global->setup, global);
        interp->SetMotionCallback(&out, PrintRecord);
    }
    SetRunOptions(interp->setup, o.preview);
    if (o.startLine > 1)
    {
        // As the motion engine starts a partial run.
        interp->setup.firstLine = o.startLine - 1;
        interp->state.globals.Set("_start_firstline", 0, 0, o.startLine);
    }
    const int rc = Interpreter::RunProgram(*interp);
    // The lines an early "%" left unrun, which the window's status line
    // says (and this tool's output leaves out).
    if (rc == -1 && interp->state.delimiterEndRow >= 0)
    {
        const juce::String note = Interpreter::DelimiterEndNote(program, interp->state.delimiterEndRow);
        if (note.isNotEmpty()) std::fprintf(o.quiet ? stderr : stdout, "%s\n", note.toRawUTF8());
    }
    PrintParams(*interp, o);
    juce::String error = rc == -1 ? juce::String() : interp->GetErrorText();
    if (rc != -1 && error.isEmpty()) error = "Unknown error!";
    return Report(error, out, lines, o.quiet);
}
}
