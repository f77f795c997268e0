// vtrun import FILE [--profile DIR] [--options KEY=VALUE ...] [-o OUT]
//
// Runs the importer chosen by FILE's extension on its converter thread, as the
// import command does after its dialog, with the options built from the
// settings (DIR's, or the defaults) overridden by each KEY=VALUE (keys as the
// settings file names them). Writes the generated program to OUT, or to
// standard output, and exits 0 on end state 5. The messages a reader left in
// the program as comments (skipped lines, errors) are also written to
// standard error, one "vtrun import: <message>" each (notes on statements
// that change nothing too). An import that left part of the file out (the window's "The import is incomplete!") still
// writes its program, then says "vtrun import: FILE: the import is
// incomplete: <the window's text>" and exits 1. A program whose G43 lines
// name tools that the profile's tool table does not define is written, the
// end message says so ("vtrun import: The tool table does not define ..."),
// and the exit is 0: the file was imported whole. So it is with a warning on
// what the program leaves undone (copper the isolation leaves joined), said
// once among the messages. A run that imported
// nothing ("(no elements)", or no program line at all) writes no program and
// exits 1 with "vtrun import: FILE: nothing was imported"; a run that failed
// (end state 6: the file unreadable, a failed import script) exits 1 with
// "vtrun import: FILE: the import failed (state 6)" after the messages and,
// where none of them says it, "vtrun import: FILE: <why>"; a FILE that is
// missing or a folder
// says so and exits 1. Importers: ".csv"; ".dxf"; ".plt",
// ".plo", ".hg", ".hgl", ".hpg", ".hpgl", ".hpgl2" (HPGL); Gerber and drill
// files (ImportPcb.h).
#include "VtRun.h"
#include "ConverterSetup.h"
#include "ImportPcb.h"
#include "import/CSV2GCodeThread.h"
#include "import/Dxf2GCodeThread.h"
#include "import/HPGL2GCodeThread.h"
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/gerber/Gerber2GCodeThread.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "import/ImportInstances.h"
#include "import/ImportReport.h"
#include "interpreter/store/LineListCls.h"
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace vtrun
{
namespace
{
/// The program to OUT (through a temporary file), or to standard output.
bool WriteProgram(const char* out, const Interpreter::LineListCls& program)
{
    if (out != nullptr)
    {
        const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(out));
        return program.SaveToFile(target.getFullPathName().toWideCharPointer()) == 0;
    }
    for (int k = 0; k < program.GetBlockCount(); ++k)
    {
        int length = 0;
        const char* block = program.GetBlock(k, length);
        if (block != nullptr && length > 0 && std::fwrite(block, 1, static_cast<size_t>(length), stdout) != static_cast<size_t>(length))
            return false;
    }
    return std::fflush(stdout) == 0;
}

/// Where every import thread writes: `target`, or (null) the loaded program.
void SetImportTargets(Interpreter::LineListCls* target)
{
    if (CSV2GCodeThreadInstance != nullptr) CSV2GCodeThreadInstance->SetTarget(target);
    if (Dxf2GCodeThreadInstance != nullptr) Dxf2GCodeThreadInstance->SetTarget(target);
    if (HPGL2GCodeThreadInstance != nullptr) HPGL2GCodeThreadInstance->SetTarget(target);
    if (Gerber2GCodeThreadInstance != nullptr) Gerber2GCodeThreadInstance->SetTarget(target);
    if (NCDrill2GCodeThreadInstance != nullptr) NCDrill2GCodeThreadInstance->SetTarget(target);
}

/// Waits for the run's end state; progress is not shown.
struct StateWait final : ConverterMessages
{
    std::mutex mutex;
    std::condition_variable ended;
    int state = 0;
    std::string text;
    std::vector<std::string> notes;

    void Progress(double) override {}
    void ImportEnded(int code, const std::string& why) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        state = code;
        text = why;
        ended.notify_all();
    }
    void ImportNote(const std::string&, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back(text);
    }
    void ScriptMessage(const std::string& text) override { std::fprintf(stderr, "Script: %s\n", text.c_str()); }

    /// 0 when no state came within the time.
    int Wait(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return state != 0; });
        return state;
    }
};

struct Args
{
    const char* file = nullptr;
    const char* profile = nullptr;
    const char* out = nullptr;
    std::vector<std::string> options;
};

bool Parse(int argc, char** argv, Args& a)
{
    for (int i = 0; i < argc; ++i)
    {
        const char* s = argv[i];
        if (std::strcmp(s, "--profile") == 0 && i + 1 < argc) a.profile = argv[++i];
        else if (std::strcmp(s, "-o") == 0 && i + 1 < argc) a.out = argv[++i];
        else if (std::strcmp(s, "--options") == 0)
        {
            while (i + 1 < argc && argv[i + 1][0] != '-') a.options.push_back(argv[++i]);
        }
        else if (s[0] == '-' || a.file != nullptr) return false;
        else a.file = s;
    }
    return a.file != nullptr;
}
}

int RunImport(int argc, char** argv)
{
    Args a;
    if (!Parse(argc, argv, a))
    {
        std::fprintf(stderr, "usage: vtrun import FILE [--profile DIR] [--options KEY=VALUE ...] [-o OUT]\n");
        return 2;
    }
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(a.file));
    const PcbKind pcb = PcbFileKind(file);
    const bool dxf = file.hasFileExtension("dxf");
    const bool hpgl = file.hasFileExtension("plt;plo;hg;hgl;hpg;hpgl;hpgl2");
    if (!file.hasFileExtension("csv") && !dxf && !hpgl && pcb == PcbKind::None)
    {
        std::fprintf(stderr, "vtrun import: %s: no importer for this file type\n", a.file);
        return 1;
    }
    if (!file.existsAsFile())
    {
        std::fprintf(stderr, "vtrun import: %s: %s\n", a.file, file.isDirectory() ? "is a folder" : "no such file");
        return 1;
    }
    ConverterSetup setup;
    if (!setup.Start("import", a.profile, a.options)) return 1;
    StateWait wait;
    ConverterMessagesInstance = &wait;
    Interpreter::LineListCls program;
    ImportCADOptions cad = ImportCADOptions::From(SettingsDataInstance);
    cad.FilePath = file.getFullPathName();
    cad.FileType = dxf ? "DXF" : "HPGL/PLT";
    SetImportTargets(&program);
    const bool started = pcb != PcbKind::None ? StartPcbImport(pcb, file)
        : dxf ? StartDxfImport(cad) : hpgl ? StartHPGLImport(cad) : StartCSVImport(cad.FilePath);
    int state = started ? wait.Wait(3600) : 6;
    // A run that gave no state within the hour counts as failed.
    if (state == 0) state = 6;
    ConverterThread::StopAll(ConverterThread::stopWaitMs);
    SetImportTargets(nullptr);
    ConverterMessagesInstance = nullptr;
    program.BuildIndex();
    // The program is looked at and written block by block: a large import
    // is never held a second time as one text.
    ImportReport seen(nullptr);
    bool empty = false, said = false;
    std::set<std::string> messages;
    for (int k = 0; k < program.GetBlockCount(); ++k)
    {
        int length = 0;
        const char* block = program.GetBlock(k, length);
        const char* end = block + (block != nullptr && length > 0 ? length : 0);
        for (const char* line = block; line < end;)
        {
            const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
            const char* next = lf != nullptr ? lf + 1 : end;
            const int n = static_cast<int>((lf != nullptr ? lf : end) - line);
            seen.AddLine(line, n);
            const std::string message = ImportReport::ReaderMessage(line, static_cast<size_t>(n));
            if (!message.empty()) std::fprintf(stderr, "vtrun import: %s\n", message.c_str());
            if (!message.empty()) messages.insert(message);
            said = said || (!message.empty() && message == wait.text);
            empty = empty || (n >= 13 && std::memcmp(line, "(no elements)", 13) == 0);
            line = next;
        }
    }
    const bool nothing = empty || !seen.Imported();
    if (state != 5 && !(nothing && wait.text.rfind("Nothing was imported", 0) == 0))
    {
        // Why, unless a line of the program said it already.
        if (!wait.text.empty() && !said) std::fprintf(stderr, "vtrun import: %s: %s\n", a.file, wait.text.c_str());
        std::fprintf(stderr, "vtrun import: %s: the import failed (state %d)\n", a.file, state);
        return 1;
    }
    if (nothing)
    {
        std::fprintf(stderr, "vtrun import: %s: nothing was imported\n", a.file);
        return 1;
    }
    if (!WriteProgram(a.out, program))
    {
        std::fprintf(stderr, "vtrun import: %s: cannot be written\n", a.out);
        return 1;
    }
    // A warning the program's lines said already is not said twice.
    for (const std::string& note : wait.notes)
        if (messages.count(note) == 0) std::fprintf(stderr, "vtrun import: %s\n", note.c_str());
    if (!wait.text.empty())
    {
        // The program is written for the user to look at, but it is not the
        // whole file: no caller may take it for a finished import. The run's
        // own report says so, as the window does: it alone tells a note on a
        // statement that changes nothing from a statement left out.
        std::fprintf(stderr, "vtrun import: %s: the import is incomplete: %s\n", a.file, wait.text.c_str());
        return 1;
    }
    return 0;
}
}
