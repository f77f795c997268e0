// vtshot: snapshots of the program's forms for looking at them from outside.
//   vtshot settings --list
//   vtshot settings <page caption> -o FILE.png [--profile DIR]
//   vtshot dialog --list | <name> -o FILE.png [--profile DIR]
// It needs a display: run it under Xvfb (xvfb-run -a vtshot ...).
#include "VtShot.h"
#include "gui/lookandfeel/MyLookAndFeel.h"
#include <clocale>
#include <cstdio>
#include <cstring>

const std::vector<vtshot::Command>& vtshot::Commands()
{
    static const std::vector<Command> table = {
        { "settings", &RunSettings },
        { "dialog", &RunDialog },
    };
    return table;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    // With an application factory JUCE installs its X error handlers, so a
    // harmless X error cannot end the program.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: vtshot <command> [arguments]\ncommands:");
        for (const auto& c : vtshot::Commands()) std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    // The program's own look, as the main window makes it the default.
    MyLookAndFeel look;
    look.setUsingNativeAlertWindows(false);
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    struct Restore { ~Restore() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); } } restore;
    for (const auto& c : vtshot::Commands())
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "vtshot: unknown command '%s'\n", argv[1]);
    return 2;
}
