// The "Help" menu: the manuals, the update check, the log and About windows.
#include "command/help/HelpHandlers.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "command/help/UpdateCheck.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

namespace
{
std::atomic<bool> checking { false };
}

namespace
{
// How long the opener is given to say it failed. One that runs the viewer
// itself is still running then, and the file is taken as shown.
constexpr int openerWaitMs = 8000;

void WarnManual(const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr("Warning"), text,
                                           Translation::Tr("OK"));
}

// The opener gets the path as one argument, never through a shell, and its
// answer is waited for away from the message thread.
void OpenInViewer(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    juce::Thread::launch([path] {
        juce::ChildProcess opener;
        bool opened = opener.start(juce::StringArray { "xdg-open", path }, 0);
        if (opened && opener.waitForProcessToFinish(openerWaitMs)) opened = opener.getExitCode() == 0;
        if (opened) return;
        juce::MessageManager::callAsync([path] {
            WarnManual(Translation::Tr("No program could open the file.") + "\n" + Translation::Tr("It lies here:")
                       + "\n" + path);
        });
    });
}
}

void HelpHandlers::ShowManual(const juce::String& name)
{
    const juce::File manual = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                  .getParentDirectory().getChildFile("Doc").getChildFile(name);
    if (manual.existsAsFile())
    {
        OpenInViewer(manual);
        return;
    }
    WarnManual(Translation::Tr("Help file does not exist!"));
}

bool HelpHandlers::IsCheckingForUpdates() { return checking.load(); }

void HelpHandlers::CheckForUpdates()
{
    if (checking.exchange(true)) return;
    // The settings record belongs to the message thread: read it here.
    const juce::String headers = UpdateCheck::Headers();
    const juce::String address = UpdateCheck::Address();
    juce::Thread::launch([headers, address] {
        const UpdateCheck::Outcome outcome = UpdateCheck::Ask(address, headers);
        const bool posted = juce::MessageManager::callAsync([outcome] {
            const bool ok = outcome != UpdateCheck::Outcome::Unreachable;
            juce::AlertWindow::showMessageBoxAsync(ok ? juce::MessageBoxIconType::InfoIcon
                                                      : juce::MessageBoxIconType::WarningIcon,
                                                   {}, UpdateCheck::Message(outcome), Translation::Tr("OK"));
            if (outcome == UpdateCheck::Outcome::NewVersion)
            {
                const juce::String page = UpdateCheck::DownloadPage();
                if (page.isNotEmpty()) juce::URL(page).launchInDefaultBrowser();
            }
            checking = false;
        });
        if (!posted) checking = false;
    });
}

void HelpHandlers::ShowAbout()
{
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowAbout();
}

void HelpHandlers::ShowLog()
{
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowLog();
}

void HelpHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::HelpUserManual, [](const CommandCall&) { ShowUserManual(); });
    t.Add(C::HelpGCodeManual, [](const CommandCall&) { ShowGCodeManual(); });
    t.Add(C::HelpCheckForUpdates, [](const CommandCall&) { CheckForUpdates(); });
    t.Add(C::HelpShowLog, [](const CommandCall&) { ShowLog(); });
    t.Add(C::HelpAbout, [](const CommandCall&) { ShowAbout(); });
}
