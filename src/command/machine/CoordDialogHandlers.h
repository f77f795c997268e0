#pragma once
// The "To ..." commands of the machine's position and offset groups, which
// ask for axis values before their script runs, and "Start Loop ...", which
// runs the loaded program a given number of times. The dialogs are the main
// window's (MainWindowControlInstance); their answers come back here.
// Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include "core/AxisVec.h"

class Command;

class CoordDialogHandlers
{
public:
    explicit CoordDialogHandlers(Command& command) : command(command) {}
    /// The rows of the six "To ..." entries and "Start Loop ...".
    void AddHandlers(CommandHandlerTable& table);

    /// The dialog kinds 1..6 and the command each one belongs to (881, 904,
    /// 925, 945, 961, 990); 0 for any other kind.
    static int CoordDialogCommand(int kind);
    /// The kind whose dialog command is `id`; 0 for any other id.
    static int CoordDialogKind(int id);
    /// The nine values the dialog of `kind` offers, in display units (inch
    /// mode: linear axes / 25.4). Unknown axes are NaN.
    static AxisVec CoordDialogValues(int kind);
    /// Opens the dialog of `kind` behind the busy overlay, unless its command
    /// is missing or disabled, or Ctrl+Alt opened its script file instead.
    void ShowCoordDialog(int kind);
    /// The dialog's closing: removes the overlay; OK (result 2) runs the
    /// kind's script, which tests again whether it may run.
    void OnCoordDialogClosed(int result, int kind);
    /// "Machine/Advanced/Start Loop ...": asks for a pass count when the
    /// controller is ready, the machine at rest and a program loaded.
    void StartLoop();
    /// The pass count prompt's answer (0: cancelled): runs the loaded program
    /// that many times, when it still may start.
    void OnLoopCountChosen(int passes);

private:
    Command& command;
};
