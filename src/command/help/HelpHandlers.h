#pragma once
// The "Help" menu: the manuals, the update check, the log and About windows.
// They keep no state of their own but whether an update check is under way.
// Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class HelpHandlers
{
public:
    /// The rows of "Help/...".
    static void AddHandlers(CommandHandlerTable& table);

    /// Opens "Doc/<name>" beside the executable in the desktop's viewer, or
    /// warns "Help file does not exist!". The desktop's opener ("xdg-open")
    /// runs on a worker thread; when it cannot be started or reports that
    /// nothing opened the file, a warning says so and names the file's place.
    static void ShowManual(const juce::String& name);
    static void ShowUserManual() { ShowManual("Vantrello_Orvex.pdf"); }
    static void ShowGCodeManual() { ShowManual("Vantrello_Orvex_GCode.pdf"); }
    /// Asks the update address on a worker thread, so the machine's controls
    /// stay live; the outcome is shown when the exchange ends. A check asked
    /// for while one is under way is ignored.
    static void CheckForUpdates();
    static bool IsCheckingForUpdates();
    static void ShowAbout();
    static void ShowLog();
};
