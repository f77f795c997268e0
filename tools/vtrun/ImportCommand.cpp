// vtrun import FILE [--profile DIR] [--options KEY=VALUE ...] [-o OUT]
//
// Runs the importer chosen by FILE's extension on its converter thread, as the
// import command does after its dialog, with the options built from the
// settings (DIR's, or the defaults) overridden by each KEY=VALUE (keys as the
// settings file names them). Writes the generated program to OUT, or to
// standard output. Exit 0 on end state 5; on any other end "vtrun import:
// state N" on standard error and exit 1. Importers: ".csv", Gerber and drill
// files (ImportPcb.h).
#include "VtRun.h"
#include "ConverterSetup.h"
#include "ImportPcb.h"
#include "import/CSV2GCodeThread.h"
#include "import/ImportInstances.h"
#include "interpreter/store/LineListCls.h"
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vtrun
{
namespace
{
/// Waits for the run's end state; progress is not shown.
struct StateWait final : ConverterMessages
{
    std::mutex mutex;
    std::condition_variable ended;
    int state = 0;

    void Progress(double) override {}
    void State(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        state = code;
        ended.notify_all();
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
    if (!file.hasFileExtension("csv") && pcb == PcbKind::None)
    {
        std::fprintf(stderr, "vtrun import: %s: no importer for this file type\n", a.file);
        return 1;
    }
    ConverterSetup setup;
    if (!setup.Start("import", a.profile, a.options)) return 1;
    StateWait wait;
    ConverterMessagesInstance = &wait;
    Interpreter::LineListCls program;
    CSV2GCodeThread& thread = CSV2GCodeThread::Instance();
    if (pcb == PcbKind::None) thread.SetTarget(&program);
    const bool started = pcb == PcbKind::None ? StartCSVImport(file.getFullPathName()) : StartPcbImport(pcb, file, &program);
    int state = started ? wait.Wait(3600) : 6;
    // A run that gave no state within the hour counts as failed.
    if (state == 0) state = 6;
    ConverterThread::StopAll(ConverterThread::stopWaitMs);
    thread.SetTarget(nullptr);
    EndPcbImport(pcb);
    ConverterMessagesInstance = nullptr;
    if (state != 5)
    {
        std::fprintf(stderr, "vtrun import: state %d\n", state);
        return 1;
    }
    program.BuildIndex();
    std::string text;
    for (int k = 0; k < program.GetBlockCount(); ++k)
    {
        int length = 0;
        const char* block = program.GetBlock(k, length);
        if (block != nullptr && length > 0) text.append(block, static_cast<size_t>(length));
    }
    if (!WriteOutput(a.out, text))
    {
        std::fprintf(stderr, "vtrun import: %s: cannot be written\n", a.out);
        return 1;
    }
    return 0;
}
}
