// vtrun export FILE --to csv|dxf -o OUT [--profile DIR] [--options KEY=VALUE ...]
//
// Loads the program FILE and runs an exporter on it as the export command
// does, with the settings of DIR (or the defaults) and the overrides. "csv":
// one row of tab-separated axis words per toolpath point; "dxf": an R12
// drawing with one 3D polyline per run of feed moves. Exit 0 when OUT was
// written; else "vtrun export: " and the reason on standard error, exit 1.
#include "VtRun.h"
#include "ConverterSetup.h"
#include "import/GCode2CSV.h"
#include "import/GCode2Dxf.h"
#include "interpreter/store/LineListCls.h"
#include <cstdio>
#include <cstring>

namespace vtrun
{
int RunExport(int argc, char** argv)
{
    const char* file = nullptr;
    const char* to = nullptr;
    const char* out = nullptr;
    const char* profile = nullptr;
    std::vector<std::string> options;
    bool ok = true;
    for (int i = 0; i < argc && ok; ++i)
    {
        const char* s = argv[i];
        if (std::strcmp(s, "--to") == 0 && i + 1 < argc) to = argv[++i];
        else if (std::strcmp(s, "-o") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(s, "--profile") == 0 && i + 1 < argc) profile = argv[++i];
        else if (std::strcmp(s, "--options") == 0)
        {
            while (i + 1 < argc && argv[i + 1][0] != '-') options.push_back(argv[++i]);
        }
        else if (s[0] == '-' || file != nullptr) ok = false;
        else file = s;
    }
    if (!ok || file == nullptr || to == nullptr || out == nullptr)
    {
        std::fprintf(stderr, "usage: vtrun export FILE --to csv|dxf -o OUT [--profile DIR] [--options KEY=VALUE ...]\n");
        return 2;
    }
    const bool dxf = std::strcmp(to, "dxf") == 0;
    if (!dxf && std::strcmp(to, "csv") != 0)
    {
        std::fprintf(stderr, "vtrun export: unknown format '%s' (csv or dxf)\n", to);
        return 2;
    }
    ConverterSetup setup;
    if (!setup.Start("export", profile, options)) return 1;
    Interpreter::LineListCls program;
    const juce::File source = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(file));
    const int bytes = program.LoadFromPath(source.getFullPathName());
    if (bytes < 0 || (bytes == 0 && program.GetLoadError().isNotEmpty()))
    {
        std::fprintf(stderr, "vtrun export: %s: cannot be loaded\n", file);
        return 1;
    }
    if (program.BuildIndex() == 0)
    {
        std::fprintf(stderr, "vtrun export: %s: the program is empty\n", file);
        return 1;
    }
    juce::String error;
    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(out));
    if (!(dxf ? GCode2Dxf::Export(program, target, nullptr, error) : GCode2CSV::Export(program, target, nullptr, error)))
    {
        std::fprintf(stderr, "vtrun export: %s\n", error.replace("\n", "\\n").toRawUTF8());
        return 1;
    }
    return 0;
}
}
