#pragma once
// The "Program" menu: reloading and editing the program, the G-code panel's
// navigation, searches, MDI line and bookmarks, the transformation dialogs
// with undo and reset, and the clipboard. They reach the G-code panel and the
// main form through GCodePanelControlInstance and MainWindowControlInstance
// and do nothing where those are null. Message thread.
#include "command/dispatch/CommandHandlerTable.h"

class Command;

class ProgramHandlers
{
public:
    explicit ProgramHandlers(Command& command) : command(command) {}
    /// The rows of the Program menu (185..224).
    void AddHandlers(CommandHandlerTable& table);

    /// "Program/Lines/Optional Block Enabled": toggles the setting, hands it
    /// to the interpreter and rebuilds the preview.
    void ToggleOptionalBlock();
    /// The whole program text onto the system clipboard.
    static void CopyToClipboard();
    /// The clipboard's text becomes the program; an empty clipboard changes
    /// nothing, nor does a busy machine.
    void PasteFromClipboard();

private:
    Command& command;
};
