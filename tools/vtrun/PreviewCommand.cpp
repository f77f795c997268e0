// vtrun preview FILE [--profile DIR] [--options KEY=VALUE ...]
//
// Runs the preview builder on the program FILE with the settings of DIR (or
// the defaults) and prints its totals on one line:
//   vertices=<n> lines=<n> extents=<min x,y,z>..<max x,y,z> length=<mm> time=<s>
// vertices: path vertices kept (strip starts included); lines: program lines
// executed (repeats of loops and subroutines counted each time); extents over
// every point, in program coordinates plus the display origins. Exit 0 when
// the preview loaded (also when a limit stopped it: the reason goes to
// standard error); else "vtrun preview: " and the error on standard error,
// exit 1.
#include "VtRun.h"
#include "ConverterSetup.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/store/LineListCls.h"
#include <cstdio>
#include <cstring>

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
            code = c;
            text = t;
        }
    }
    int code = 0;
    juce::String text;
};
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
    if (!setup.Start("preview", profile, options)) return 1;
    Interpreter::LineListCls program;
    const juce::File source = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(file));
    const int bytes = program.LoadFromPath(source.getFullPathName());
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
        // The builder bounds itself with the time limit of the settings.
        while (!loader.waitForThreadToExit(1000)) {}
        if (end.code != 1 || !loader.IsLoaded())
        {
            const juce::String why = end.code == 3 ? juce::String("aborted") : end.text;
            std::fprintf(stderr, "vtrun preview: %s\n", why.replace("\n", "\\n").toRawUTF8());
            rc = 1;
        }
        else
        {
            if (end.text.isNotEmpty()) std::fprintf(stderr, "vtrun preview: %s\n", end.text.toRawUTF8());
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
