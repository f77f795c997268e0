// The library's exported entry and query functions, and the crash handler.
#include "app/VantrelloApplication.h"
#include "command/startup/CommandLineForwarder.h"
#include "core/CrashStack.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <dlfcn.h>
#include <execinfo.h>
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

juce::String SecondStartMessage(CommandLineForwarder::Result handed, const StartCommandLine::Outcome& outcome,
                                const juce::String& why)
{
    using Kind = StartCommandLine::Outcome::Kind;
    const juce::String running("Vantrello is already running");
    switch (handed)
    {
        case CommandLineForwarder::Result::NotSent:
            return running + ", but the command line could not be handed to it (" + why
                   + "); this start ends without opening anything.";
        case CommandLineForwarder::Result::NoAnswer:
            return running + "; the command line was handed to it, but " + why
                   + " whether it took it: see its window.";
        case CommandLineForwarder::Result::Answered: break;
    }
    switch (outcome.kind)
    {
        case Kind::Opened: return running + "; it opened " + outcome.detail + ".";
        case Kind::NotOpened: return running + "; it did not open " + outcome.detail + ".";
        case Kind::Handed: return running + "; the command line was handed to it.";
        case Kind::SettingsLoaded:
            return running + "; it loaded the settings from " + outcome.detail
                   + " (its profile's own settings file is left as it was).";
        case Kind::SettingsNotLoaded: return running + "; it did not load the settings from " + outcome.detail + ".";
        case Kind::Nothing: break;
    }
    return running + ".";
}
}

namespace
{
void WriteText(const char* text)
{
    WriteAll(text, std::strlen(text));
}

void WriteHex(uintptr_t value)
{
    char text[2 + 2 * sizeof value];
    size_t n = sizeof text;
    do
    {
        text[--n] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    text[--n] = 'x';
    text[--n] = '0';
    WriteAll(text + n, sizeof text - n);
}

// One frame as "module(symbol+0xoffset) [0xaddress]", written piece by piece:
// the crash may have struck inside the allocator, so nothing here allocates.
void WriteFrame(void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    Dl_info info {};
    if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr)
    {
        WriteText(info.dli_fname);
        WriteText("(");
        if (info.dli_sname != nullptr) WriteText(info.dli_sname);
        WriteText("+");
        WriteHex(at - reinterpret_cast<uintptr_t>(info.dli_sname != nullptr ? info.dli_saddr : info.dli_fbase));
        WriteText(") ");
    }
    WriteText("[");
    WriteHex(at);
    WriteText("]\r\n");
}
}

void AppCrashHandler(void*)
{
    // Should the report itself hang (a lock held by the thread that crashed),
    // the process still ends instead of hanging on the machine.
    ::alarm(10);
    static const char head[] = "CrashHandler:\n";
    WriteAll(head, sizeof(head) - 1);
    static void* frames[128];
    const int count = ::backtrace(frames, 128);
    for (int i = 0; i < count; ++i) WriteFrame(frames[i]);
    WriteAll("\n", 1);
}

VT_EXPORT int StartLib(int argc, const char* const* argv)
{
    // The first backtrace loads the unwinder, which allocates: done now, not
    // inside the crash handler.
    void* first[1];
    ::backtrace(first, 1);
    juce::SystemStats::setApplicationCrashHandler(AppCrashHandler);
    CrashStack::UseForFatalSignals();
    IsRunningFlag = 1;
    juce::JUCEApplicationBase::createInstance = &CreateApplicationInstance;
    int result = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    if (VantrelloApplication::WasSecondInstance())
    {
        // The framework handed nothing over: this start gives its command
        // line to the running instance itself, and tells what became of it.
        juce::String why;
        StartCommandLine::Outcome outcome;
        const auto handed =
            CommandLineForwarder::Forward(juce::JUCEApplicationBase::getCommandLineParameterArray(), outcome, why);
        const std::string msg = SecondStartMessage(handed, outcome, why).toStdString() + "\n";
        WriteAll(msg.data(), msg.size());
        using Kind = StartCommandLine::Outcome::Kind;
        result = handed == CommandLineForwarder::Result::Answered && outcome.kind != Kind::NotOpened
                 && outcome.kind != Kind::SettingsNotLoaded ? 0 : 1;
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
