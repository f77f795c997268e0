// Showing the pending program dialog. With dialogs off (preview, exporters,
// syntax check) the fields' values or defaults go straight into their named
// parameters. With dialogs on the interpreter's thread hands a copy of the
// dialog to the user interface (ProgramDialogHooks) and waits until the
// operator closes the form, checking every 100 ms whether its thread has been
// asked to stop or the run is being stopped (a stop closes the form
// unanswered); the wait and the form share one ProgramDialogSession, so
// neither can outlive what it signals or writes into.
#include "interpreter/exec/comments/CommentExec.h"
#include "core/Units.h"
#include "interpreter/state/ErrorLineScope.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/ports/ProgramDialogHooks.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "core/SList.h"
#include "record/MotionCtrl.h"
#include <functional>
#include <memory>

namespace Interpreter
{
namespace
{
constexpr int stopPollMs = 100;
}

int CommentExec::ShowRequestedDialog()
{
    LineBlock& b = block;
    b.dialogRequested = false;
    ErrorLineScope scope(&errors, b.text);   // its errors carry the line it stopped
    const int rc = ShowDlg();
    // Shown once: whatever the operator did, the declaration is used up.
    state.pendingDialog.reset();
    return rc;
}

int CommentExec::ShowDlg()
{
    InterpState& st = state;
    const GCodeDialog* dialog = st.pendingDialog.get();
    if (dialog == nullptr) return 0;
    if (!setup.dialogsEnabled)
    {
        SList* node = dialog->GetFirstField();
        while (const GCodeDialogField* field = dialog->NextField(node))
            st.globals.Set(field->paramName, 0, 0, field->ValueOrDefault());
        return 0;
    }
    ProgramDialogHooks* hooks = ProgramDialogHooksInstance;
    if (hooks == nullptr) return errors.SetError(2, "ShowDlg", true, "Program dialogs can not be shown here");

    // The wait holds the engine's thread, which alone acts on a stop: the
    // machine's control word ends it as well as the thread's exit request.
    // It reads the controller meanwhile, as its own turns would: the
    // speed and the position the window and the pipe show are those of a
    // machine that stands, and the controller's emergency stop ends the wait.
    const std::function<bool()> stopping = [] {
        MotionCtrl* ctrl = MotionCtrlInstance;
        if (ctrl != nullptr) ctrl->WhileLineWaits();
        return juce::Thread::currentThreadShouldExit()
            || (ctrl != nullptr && ctrl->GetCtrl() >= MotionCmd::CtrlStopSoftBegin);
    };
    // A run stopped before its dialog came up asks nothing more.
    if (stopping()) return 2;
    auto session = std::make_shared<ProgramDialogSession>(*dialog, st.globals, Units::IsInch(st.modal.units));
    hooks->Post(session);
    if (!session->Wait(stopPollMs, stopping))
    {
        // The run stops; the window may still be open and must neither write
        // into this run nor wait for anyone.
        session->Abandon();
        hooks->Cancel(session);
        return 2;
    }
    session->Finish();
    return session->IsAccepted() ? 0 : 2;
}
}
