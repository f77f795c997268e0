// vtrun preview FILE [--profile DIR] [--options KEY=VALUE ...]
//
// Runs the preview builder on the program FILE with the settings of DIR (or
// the defaults) and prints its totals on one line:
//   vertices=<n> lines=<n> extents=<min x,y,z>..<max x,y,z> length=<mm> time=<s>
// vertices: path vertices kept (strip starts included); lines: program lines
// executed (repeats of loops and subroutines counted each time); extents over
// every point, in program coordinates plus the display origins. Exit 0 when
// the preview loaded (also when a limit stopped it, or a "%" line ended the
// program before its last lines: the reason goes to standard error); else
// "vtrun preview: " and the error on standard error, exit 1.
#include "VtRun.h"
#include "ConverterSetup.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/store/LineListCls.h"
#include "core/PageWarmer.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vtrun
{
namespace
{
/// Keeps the builder's end state; progress is of no interest here.
struct EndState final : PreviewMessages
{
    void Progress(double) override {}
    void State(int c, const juce::String& t) override
    {
        if (c == 1 || c == 2 || c == 3)
        {
            const std::lock_guard<std::mutex> g(mutex);
            code = c;
            text = t;
            reached.notify_all();
        }
    }
    /// Waits at most `ms` for the builder's last state; true once it came.
    bool WaitForEnd(int ms)
    {
        std::unique_lock<std::mutex> g(mutex);
        return reached.wait_for(g, std::chrono::milliseconds(ms), [this] { return code != 0; });
    }
    std::mutex mutex;
    std::condition_variable reached;
    int code = 0;   // guarded by mutex until the builder has ended
    juce::String text;
};

/// Waits until the builder's thread has ended. Its last state comes just
/// before it ends: waited for as an event, then the thread's end in short
/// steps, rather than only by the thread's own wait, which sleeps 2 ms at a
/// time.
void WaitForBuilder(GCode_Loader& loader, EndState& end)
{
    // The builder bounds itself with the time limit of the settings.
    while (!end.WaitForEnd(1000) && loader.IsRunning()) {}
    for (int i = 0; i < 200 && loader.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
    while (!loader.waitForThreadToExit(1000)) {}
}
}

int RunPreview(int argc, char** argv)
{
    const char* file = nullptr;
    const char* profile = nullptr;
    std::vector<std::string> options;
    bool ok = true;
    for (int i = 0; i < argc && ok; ++i)
    {
        const char* s = argv[i];
        if (std::strcmp(s, "--profile") == 0 && i + 1 < argc) profile = argv[++i];
        else if (std::strcmp(s, "--options") == 0)
        {
            while (i + 1 < argc && argv[i + 1][0] != '-') options.push_back(argv[++i]);
        }
        else if (s[0] == '-' || file != nullptr) ok = false;
        else file = s;
    }
    if (!ok || file == nullptr)
    {
        std::fprintf(stderr, "usage: vtrun preview FILE [--profile DIR] [--options KEY=VALUE ...]\n");
        return 2;
    }
    ConverterSetup setup;
    Interpreter::LineListCls program;
    const juce::String path =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(file)).getFullPathName();
    // The program is read while the settings are loaded and the interpreter
    // is prepared: neither needs the other, and each takes a good part of a
    // short run.
    int bytes = -1;
    std::exception_ptr loadFailure;
    std::thread reader;
    try
    {
        // On one processor the two would only take turns.
        if (PageWarmer::SpareProcessor())
            reader = std::thread([&] {
                try
                {
                    bytes = program.LoadFromPath(path);
                }
                catch (...)
                {
                    loadFailure = std::current_exception();
                }
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: read after the settings.
    }
    bool started = false;
    try
    {
        started = setup.Start("preview", profile, options);
    }
    catch (...)
    {
        if (reader.joinable()) reader.join();
        throw;
    }
    if (reader.joinable()) reader.join();
    else if (started) bytes = program.LoadFromPath(path);
    if (loadFailure) std::rethrow_exception(loadFailure);
    if (!started) return 1;
    if (bytes < 0 || (bytes == 0 && program.GetLoadError().isNotEmpty()))
    {
        std::fprintf(stderr, "vtrun preview: %s: cannot be loaded\n", file);
        return 1;
    }
    EndState end;
    PreviewMessagesInstance = &end;
    int rc = 0;
    {
        GCode_Loader loader(&program);
        loader.Start();
        WaitForBuilder(loader, end);
        if (end.code != 1 || !loader.IsLoaded())
        {
            const juce::String why = end.code == 3 ? juce::String("aborted") : end.text;
            std::fprintf(stderr, "vtrun preview: %s\n", why.replace("\n", "\\n").toRawUTF8());
            rc = 1;
        }
        else
        {
            if (end.text.isNotEmpty()) std::fprintf(stderr, "vtrun preview: %s\n", end.text.toRawUTF8());
            if (const juce::String note = loader.GetEndNote(); note.isNotEmpty())
                std::fprintf(stderr, "vtrun preview: %s\n", note.toRawUTF8());
            const juce::ScopedReadLock sl(loader.GetLock());
            const AxisVec lo = loader.GetFileMin(), hi = loader.GetFileMax();
            std::printf("vertices=%d lines=%d extents=%.4f,%.4f,%.4f..%.4f,%.4f,%.4f length=%.4f time=%.4f\n",
                        loader.GetVertexCount(), loader.GetProcessedLines(), lo.X(), lo.Y(), lo.Z(), hi.X(), hi.Y(),
                        hi.Z(), loader.GetTotalLength(), loader.GetTotalTime());
        }
    }
    PreviewMessagesInstance = nullptr;
    return rc;
}
}
