// vtrun gcode [--profile DIR] [--preview] [--check] [--quiet] FILE
//
// Runs FILE through a private interpreter as the motion engine runs a program
// (dialogs off, no controller: the machine stands at 0 at program begin) and
// prints one line per motion record, then "ok" (exit 0) or "error: " and the
// interpreter's error text with its line breaks written as "\n" (exit 1).
// Settings are the defaults, or with --profile those of DIR/Settings.settings,
// with the tool table, coordinate systems and parameter file of DIR (written
// back at program end when they changed).
//   --preview  run as the preview builder does and print its preview points
//   --check    print the result of the syntax check instead
//   --quiet    print only "records=<n> lines=<n>" (errors go to stderr)
#include "VtRun.h"
#include "RecordPrinter.h"
#include "interpreter/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/RunProgram.h"
#include "core/AppServices.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace vtrun
{
namespace
{
struct Options
{
    const char* profile = nullptr;
    const char* file = nullptr;
    bool preview = false, check = false, quiet = false;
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

/// The settings record and, with a profile, the interpreter's files, as the
/// application prepares the program-wide interpreter at start-up.
bool Prepare(const Options& o, Interpreter::InterpCls& global, std::unique_ptr<MySettings>& store)
{
    if (o.profile != nullptr)
    {
        const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(o.profile));
        store = std::make_unique<MySettings>(folder.getChildFile("Settings.settings"), "Settings");
        if (!store->loadedOk)
        {
            std::fprintf(stderr, "vtrun gcode: %s: the settings file cannot be read\n", o.profile);
            return false;
        }
        store->saveDelay = -1;
        MySettingsInstance = store.get();
    }
    SettingsData::Load();
    MySettingsInstance = nullptr;
    global.Init(nullptr, nullptr, nullptr);
    std::wstring parameters;
    if (o.profile != nullptr)
    {
        const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(o.profile));
        global.setup.coordSystems.Load(Wide(folder.getChildFile("CoordinateSystem.txt")).c_str());
        global.setup.tools.Load(Wide(folder.getChildFile("ToolTable.txt")).c_str());
        parameters = Wide(folder.getChildFile("Parameters.txt"));
    }
    // Declares the system parameters; without a profile there is no file.
    global.LoadParameters(parameters.c_str());
    return true;
}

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
        std::fprintf(stderr, "usage: vtrun gcode [--profile DIR] [--preview] [--check] [--quiet] FILE\n");
        return 2;
    }
    InitCodeTables();
    AppServices::Get().setStatusText = [](const std::string&) {};
    std::unique_ptr<MySettings> store;
    auto global = std::make_unique<Interpreter::InterpCls>();
    if (!Prepare(o, *global, store)) return 1;
    Interpreter::InterpreterInstance = global.get();
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(o.file);
    Output out;
    out.quiet = o.quiet;
    if (o.check)
    {
        const juce::String result = Interpreter::CheckGCode(1, {}, Wide(file).c_str(), nullptr);
        Interpreter::InterpreterInstance = nullptr;
        return Report(result, out, 0, false);
    }

    Interpreter::LineListCls program;
    const int bytes = program.LoadFromPath(file.getFullPathName());
    if (bytes < 0 || (bytes == 0 && program.GetLoadError().isNotEmpty()))
    {
        Interpreter::InterpreterInstance = nullptr;
        return Report(bytes < 0 ? juce::String("Unable to open file") : program.GetLoadError(), out, 0, o.quiet);
    }
    const int lines = program.BuildIndex();
    std::unique_ptr<Interpreter::InterpCls> preview;
    Interpreter::InterpCls* interp = global.get();
    if (o.preview)
    {
        preview = std::make_unique<Interpreter::InterpCls>();
        interp = preview.get();
        interp->Init(&program, &global->setup, global.get());
        interp->transform.CopyFrom(global->transform);
        interp->SetPreviewCallback(&out, PrintPoint, SettingsDataInstance.displayResolution);
    }
    else
    {
        interp->Init(&program, &global->setup, global.get());
        interp->SetMotionCallback(&out, PrintRecord);
    }
    SetRunOptions(interp->setup, o.preview);
    const int rc = Interpreter::RunProgram(*interp);
    juce::String error = rc == -1 ? juce::String() : interp->GetErrorText();
    if (rc != -1 && error.isEmpty()) error = "Unknown error!";
    Interpreter::InterpreterInstance = nullptr;
    return Report(error, out, lines, o.quiet);
}
}
