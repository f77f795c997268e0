#include "app/VantrelloApplication.h"
#include "core/CommandLine.h"
#include "command/Command.h"
#include "app/AppStartup.h"
#include "gui/Splash.h"
#include <cstdio>

namespace { bool secondInstance = false; }

bool VantrelloApplication::WasSecondInstance() { return secondInstance; }

VantrelloApplication::~VantrelloApplication() = default;

void VantrelloApplication::initialise(const juce::String& commandLine)
{
    initialised = true;
    AppStartup::StartMachine();

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs("Vantrello needs a graphical display (set DISPLAY, or run it under xvfb-run).\n", stdout);
        std::fflush(stdout);
        setApplicationReturnValue(1);
        quit();
        return;
    }

    juce::Desktop::setScreenSaverEnabled(false);

    // The framework deletes the splash after its delay or at a click.
    (new Splash())->DeleteAfterDelay(3.0);

    AppStartup::StartWindow(commandLine == "hide");

    anotherInstanceStarted(commandLine);
}

void VantrelloApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    int end = CommandLine::FindSettingsReference(commandLine);
    if (end >= 0)
    {
        if (CommandInstance != nullptr)
            CommandInstance->ProcessCommandLine(commandLine.substring(end + 1), false);
        return;
    }

    auto path = commandLine.unquoted();
    juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path)
                                                       : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (path.isNotEmpty() && file.existsAsFile())
    {
        auto* item = CommandInstance != nullptr ? CommandInstance->GetItem(Command::IdFileOpen) : nullptr;
        if (item != nullptr && item->enabled)
            juce::MessageManager::callAsync([file] {
                if (CommandInstance != nullptr) CommandInstance->OpenFile(file);
            });
        return;
    }

    if (CommandInstance != nullptr)
        CommandInstance->ProcessCommandLine(commandLine, false);
}

void VantrelloApplication::shutdown()
{
    if (! initialised)
    {
        // The framework ends a second start without initialising it and,
        // on this platform, without handing its command line over: StartLib
        // does that through the running instance's pipe.
        secondInstance = true;
        return;
    }
    AppStartup::Stop();
}

void VantrelloApplication::systemRequestedQuit()
{
    quit();
}
