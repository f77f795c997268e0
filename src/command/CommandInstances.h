#pragma once
// The command subsystem's program-wide objects. As everywhere
// (core/CoreInstances.h): declared here, defined in this subsystem, set and
// cleared only by the application's start-up and shut-down sequence (src/app).
//
// Threads: set and cleared on the message thread.
#include <juce_core/juce_core.h>

class Command;
struct AxisVec;

/// The program-wide command object; exists while the main window exists.
extern Command* CommandInstance;

/// What the posted pipe actions need of the main window, which lives above
/// this layer: its visibility and its MDI line.
class MainWindowControl
{
public:
    virtual ~MainWindowControl() = default;
    /// Shows or hides the top-level main window. Message thread.
    virtual void SetMainWindowVisible(bool visible) = 0;
    /// Runs a line as if typed into the MDI field (which refuses as it does
    /// for typed text). Message thread.
    virtual void ExecuteMdi(const juce::String& text) = 0;
    /// Whether a dialog of the main form is open or its busy overlay shown:
    /// the commands that need the operator's attention are then off.
    virtual bool IsUserInterfaceBlocked() const { return false; }
    /// The main form's busy overlay and its progress bar (0 to 1); a window
    /// without them answers false and ignores the calls. Message thread.
    virtual bool IsBusy() const { return false; }
    virtual void SetBusy(bool /*busy*/) {}
    virtual void SetProgress(double /*fraction*/) {}
    /// "Help/Show Log ..." and "Help/About ...": the log window and a new
    /// splash window. Message thread.
    virtual void ShowLog() {}
    /// Opens the tool table dialog. Message thread.
    virtual void ShowToolTable() {}
    virtual void ShowAbout() {}

    // ---- The coordinate value dialogs and the "Start Loop ..." prompt.
    //      Message thread. The window answers through the command object:
    //      Command::OnCoordDialogClosed and Command::OnLoopCountChosen.
    /// Opens the coordinate dialog titled `title` with the nine axis values
    /// `shown` (display units), in a modal window of its own; its closing
    /// calls Command::OnCoordDialogClosed with the modal result and `kind`.
    /// False when no dialog could be opened (then nothing will call back).
    virtual bool ShowCoordDialog(const juce::String& /*title*/, const AxisVec& /*shown*/, int /*kind*/)
    {
        return false;
    }
    /// Asks for a number of passes (1..100000, 1 offered) in a modal prompt;
    /// the answer reaches Command::OnLoopCountChosen (0 for Cancel). False
    /// when no prompt could be shown.
    virtual bool AskLoopCount() { return false; }
};

/// The main window's controls; null while there is no main window, and the
/// "show", "hide" and "mdi " actions then do nothing.
extern MainWindowControl* MainWindowControlInstance;
