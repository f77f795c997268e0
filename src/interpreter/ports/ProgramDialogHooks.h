#pragma once
// How a program dialog reaches the user interface. The interpreter is headless
// and its thread may not build windows, so it hands the dialog to these hooks;
// the GUI side installs them once at start-up (before any interpreter runs)
// and nothing changes them while interpreters run. Without a `post` hook a
// program dialog cannot be shown and the run stops at the dialog.
//
// Threads: both hooks are called on the interpreter's thread and must return
// at once; what they show runs on the message thread.

#include <memory>

namespace Interpreter
{
class ProgramDialogSession;

struct ProgramDialogHooks
{
    /// Arranges for the session's form to be shown on the message thread. The
    /// shown side calls session->Closed() when the window has closed, and at
    /// once instead of showing when session->IsFinished() is already true.
    void (*post)(const std::shared_ptr<ProgramDialogSession>& session) = nullptr;
    /// The waiting side has given up (the run was asked to stop): close the
    /// session's window if it is open. May be null.
    void (*cancel)(const std::shared_ptr<ProgramDialogSession>& session) = nullptr;
};

/// The installed hooks (both null until the GUI installs them).
const ProgramDialogHooks& GetProgramDialogHooks();
void SetProgramDialogHooks(const ProgramDialogHooks& hooks);
}
