// vtrun script ID [--profile DIR]: the built-in script of command ID exactly
// as it is written into the profile's script file (UTF-8, CR LF). Exit 1 for
// an id without a built-in script.
#include "VtRun.h"
#include "HeadlessMachine.h"
#include "app/startup/MachineStartup.h"
#include "command/scripts/DefaultScripts.h"
#include "command/scripts/ScriptFiles.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtrun
{
int RunScript(int argc, char** argv)
{
    const char* profile = nullptr;
    const char* idText = nullptr;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) profile = argv[++i];
        else if (idText == nullptr) idText = argv[i];
        else idText = "";
    }
    char* end = nullptr;
    const long id = idText != nullptr ? std::strtol(idText, &end, 10) : 0;
    if (idText == nullptr || *idText == 0 || *end != 0)
    {
        std::fprintf(stderr, "usage: vtrun script ID [--profile DIR]\n");
        return 2;
    }
    if (!LoadProfileSettings("script", profile)) return 1;
    const std::string text = id >= 0 && id <= CommandId::LastId ? DefaultScripts::TextOf((int) id) : std::string();
    MachineStartup::Stop();
    if (text.empty())
    {
        std::fprintf(stderr, "vtrun script: command %ld has no built-in script\n", id);
        return 1;
    }
    const std::string bytes = ScriptFiles::Encode(juce::String::fromUTF8(text.c_str()));
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}
}
