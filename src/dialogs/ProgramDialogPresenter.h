#pragma once
// The user-interface side of program dialogs: installs the interpreter's
// program-dialog hooks, and on the message thread shows the program-dialog
// form in a modal window over the main form, with the main form busy while
// it is open. When the window closes the main form is freed again, the
// command states are refreshed and the waiting interpreter is woken.
//
// Threads: Register and Show run on the message thread; the hooks they install
// are called on the interpreter's thread and only post to the message thread.
#include <memory>

namespace Interpreter { class ProgramDialogSession; }

namespace ProgramDialogPresenter
{
    /// Installs the hooks; once at start-up, before any interpreter runs.
    void Register();

    /// Shows the form for the session (what the posted call runs). When the
    /// waiting side has already given up, or there is no main form to show it
    /// over, nothing is shown and the waiter is woken at once (not accepted).
    void Show(const std::shared_ptr<Interpreter::ProgramDialogSession>& session);
}
