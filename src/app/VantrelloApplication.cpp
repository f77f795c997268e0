#include "app/VantrelloApplication.h"
#include "core/StdoutLine.h"
#include "core/CommandLine.h"
#include "command/dispatch/Command.h"
#include "command/startup/StartCommandLine.h"
#include "command/file/FileHandlers.h"
#include "command/startup/InstanceLock.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "core/AppServices.h"
#include "app/AppStartup.h"
#include "gui/Splash.h"

namespace { bool secondInstance = false; }

bool VantrelloApplication::WasSecondInstance() { return secondInstance; }

VantrelloApplication::VantrelloApplication() = default;
VantrelloApplication::~VantrelloApplication() = default;

void VantrelloApplication::initialise(const juce::String& commandLine)
{
    instanceLock = std::make_unique<InstanceLock>(CommandPipe::DefaultFolder());
    juce::String lockWhy;
    const auto lock = instanceLock->Acquire(lockWhy);
    if (lock == InstanceLock::Result::AlreadyRunning)
    {
        // Left uninitialised: shutdown saves nothing, StartLib hands the
        // command line over.
        instanceLock.reset();
        secondInstance = true;
        quit();
        return;
    }

    initialised = true;
    AppStartup::StartMachine();

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        StdoutLine::Write("Vantrello needs a graphical display (set DISPLAY, or run it under xvfb-run).");
        setApplicationReturnValue(1);
        quit();
        return;
    }

    juce::Desktop::setScreenSaverEnabled(false);

    // The framework deletes the splash after its delay or at a click.
    (new Splash())->DeleteAfterDelay(3.0);

    AppStartup::StartWindow(commandLine == "hide");
    if (lock == InstanceLock::Result::Unlocked)
        AppServices::LogAdd(("Another instance of this user cannot be told apart: " + lockWhy).toStdString(), false);

    // The profile switches have chosen the profile; what is left is handled
    // as a second start's command line would be.
    anotherInstanceStarted(CommandLine::Join(CommandLine::WithoutProfileSwitches(getCommandLineParameterArray())));
}

void VantrelloApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    if (CommandInstance != nullptr) StartCommandLine::Handle(*CommandInstance, commandLine, true);
}

void VantrelloApplication::shutdown()
{
    if (! initialised)
    {
        // A second start ends without initialising: StartLib hands its
        // command line over through the running instance's pipe.
        secondInstance = true;
        return;
    }
    AppStartup::Stop();
    // Only after the pipe is gone: a start from now on is the first again.
    instanceLock.reset();
}

void VantrelloApplication::systemRequestedQuit()
{
    quit();
}
