#pragma once
// How a program dialog reaches the user interface. The interpreter is headless
// and its thread may not build windows, so it hands the dialog to the object
// published as ProgramDialogHooksInstance (InterpreterInstances.h); the GUI side
// implements it and start-up publishes it before any interpreter runs. While
// it is null a program dialog cannot be shown and the run stops at the dialog.
//
// Threads: both functions are called on the interpreter's thread and must
// return at once; what they show runs on the message thread.

#include "interpreter/InterpreterInstances.h"
#include <memory>

namespace Interpreter
{
class ProgramDialogSession;

class ProgramDialogHooks
{
public:
    virtual ~ProgramDialogHooks() = default;
    /// Arranges for the session's form to be shown on the message thread. The
    /// shown side calls session->Closed() when the window has closed, and at
    /// once instead of showing when session->IsFinished() is already true.
    virtual void Post(const std::shared_ptr<ProgramDialogSession>& session) = 0;
    /// The waiting side has given up (the run was asked to stop): close the
    /// session's window if it is open.
    virtual void Cancel(const std::shared_ptr<ProgramDialogSession>& session) = 0;
};
}
