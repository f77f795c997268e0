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
    /// "Program/Reload": the preview is built again from the loaded
    /// program. A program typed or pasted is loaded again from the file it
    /// was edited from, after the question whether to save it first; one
    /// that has no such file says why nothing was reloaded.
    void Reload();
    /// The preview built again from the loaded program (the end of a script
    /// that moved the work offsets): never a question, never the file.
    void RebuildPreview();

private:
    Command& command;
};
