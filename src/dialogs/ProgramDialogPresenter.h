#pragma once
// The user-interface side of program dialogs: start-up publishes one as the
// interpreter's ProgramDialogHooksInstance. On the message thread it shows the
// program-dialog form in a modal window over the main form, with the main form
// busy while it is open. When the window closes the main form is freed again,
// the command states are refreshed and the waiting interpreter is woken.
//
// Threads: Post and Cancel are called on the interpreter's thread and only
// post to the message thread; Show runs on the message thread.
#include "interpreter/ports/ProgramDialogHooks.h"
#include <memory>

class ProgramDialogPresenter final : public Interpreter::ProgramDialogHooks
{
public:
    void Post(const std::shared_ptr<Interpreter::ProgramDialogSession>& session) override;
    void Cancel(const std::shared_ptr<Interpreter::ProgramDialogSession>& session) override;

    /// Shows the form for the session (what the posted call runs). When the
    /// waiting side has already given up, or there is no main form to show it
    /// over, nothing is shown and the waiter is woken at once (not accepted).
    static void Show(const std::shared_ptr<Interpreter::ProgramDialogSession>& session);
};
