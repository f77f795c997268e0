// The library's exported entry and query functions, and the crash handler.
#include "app/VantrelloApplication.h"
#include "command/CommandLineForwarder.h"
#include "core/CrashStack.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>

#define VT_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
std::atomic<unsigned char> IsRunningFlag { 0 };

void WriteAll(const char* text, size_t n)
{
    // Unbuffered: the framework kills the process as soon as the handler returns.
    while (n > 0)
    {
        ssize_t w = ::write(STDOUT_FILENO, text, n);
        if (w <= 0) return;
        text += w;
        n -= (size_t) w;
    }
}

juce::JUCEApplicationBase* CreateApplicationInstance() { return new VantrelloApplication(); }
}

void AppCrashHandler(void*)
{
    static const char head[] = "CrashHandler:\n";
    WriteAll(head, sizeof(head) - 1);
    auto trace = juce::SystemStats::getStackBacktrace().toStdString();
    WriteAll(trace.data(), trace.size());
    WriteAll("\n", 1);
}

VT_EXPORT int StartLib(int argc, const char* const* argv)
{
    juce::SystemStats::setApplicationCrashHandler(AppCrashHandler);
    CrashStack::UseForFatalSignals();
    IsRunningFlag = 1;
    juce::JUCEApplicationBase::createInstance = &CreateApplicationInstance;
    int result = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    if (VantrelloApplication::WasSecondInstance())
    {
        // The framework handed nothing over: this start gives its command
        // line to the running instance itself, and says when it could not.
        juce::String why;
        bool sent = false;
        const bool handedOver =
            CommandLineForwarder::Forward(juce::JUCEApplicationBase::getCommandLineParameters(), sent, why);
        const std::string msg = !handedOver
            ? "Vantrello is already running, but the command line could not be handed to it (" + why.toStdString()
                  + "); this start ends without opening anything.\n"
            : sent ? std::string("Vantrello is already running; the command line was handed to it.\n")
                   : std::string("Vantrello is already running.\n");
        WriteAll(msg.data(), msg.size());
        result = handedOver ? 0 : 1;
    }
    IsRunningFlag = 0;
    return result;
}

VT_EXPORT int GetIsRunning()
{
    return IsRunningFlag.load();
}

VT_EXPORT int GetIsReady()
{
    return (IsRunningFlag.load() != 0 && MainWindow::AnyReady()) ? 1 : 0;
}

VT_EXPORT SettingsData* GetSettings()
{
    return &SettingsDataInstance;
}
