/*
 * Answers the dialogs' questions about the interpreter's modal switches and about positions held
 * by other views. While a motion engine exists, the switches are read from the engine's copy of
 * the modal state and flipped on the engine's thread; without one, both go straight to the
 * interpreter. The position getters pass on the current view's vector.
 */
#include "dialogs/TransformAccess.h"
#include "command/dispatch/Command.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "interpreter/state/InterpCommand.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/WorkReadout.h"

namespace
{
// NaN is the mark for an axis without a value, so this vector reads as unset on each axis.
AxisVec Unset()
{
    AxisVec v;
    v.SetAllNaN();
    return v;
}

// Points into the live modal state, not a copy, so call it only where the interpreter may be
// touched, as the toggle below does.
int* Flag(Interpreter::InterpCls& interp, TransformAccess::Switch which)
{
    ModalState& m = interp.state.modal;
    return which == TransformAccess::Switch::Transform ? &m.transformEnabled : &m.warpEnabled;
}
}

ProgramTransform* TransformAccess::Transform()
{
    return ProgramTransformInstance;
}

bool TransformAccess::IsOn(Switch which)
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return false;
    // The engine's copy: its thread changes the interpreter while it runs.
    ModalState m;
    if (MotionEngineInstance == nullptr) m = interp->state.modal;
    else if (!MotionEngineInstance->GetModalState(m)) return false;
    // Exactly 1 counts as on, the same test ToggleModal uses to pick the new state.
    return (which == Switch::Transform ? m.transformEnabled : m.warpEnabled) == 1;
}

bool TransformAccess::ToggleModal(Switch which)
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return false;
    const int code = which == Switch::Transform ? CmdSetTransform : CmdSetWarp;
    bool done = false;
    auto toggle = [interp, which, code, &done] {
        InterpCommand command = InterpCommand::Make(code, interp->state.GetLineNumber());
        // Read when the toggle runs, not when it was requested, so a change made meanwhile is
        // respected: 1 becomes 0, anything else becomes 1.
        command.i[0] = *Flag(*interp, which) != 1 ? 1 : 0;
        done = interp->exec.ExecCmd(command) == 0;
    };
    // The interpreter is the engine thread's, which also copies the new state
    // for the menu's tick. A toggle the engine has not begun in time is taken
    // back, so the answer is true only for a toggle that was made.
    constexpr int engineWaitMs = 5000;
    // The toggle writes to `done` in this stack frame, so it must not run once this function has
    // returned.
    if (MotionEngineInstance == nullptr) toggle();
    else if (!MotionEngineInstance->RunOnEngineThread(toggle, engineWaitMs, true)) return false;
    return done;
}

AxisVec TransformAccess::MachineToWork(const AxisVec& machine)
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr || !AxisVec::IsFinite(&machine)) return Unset();
    return WorkReadout::FromMachine(machine);
}

AxisVec TransformAccess::MachinePosition()
{
    return ControllerStateView::Current().GetAxes(ControllerStateView::Axes::Machine);
}

AxisVec TransformAccess::SelectedPosition()
{
    return GCodePanelView::Current().GetSelectedPosition();
}

AxisVec TransformAccess::FeedMin()
{
    return PreviewTotalsView::Current().GetExtent(PreviewTotalsView::Extent::FeedMin);
}

AxisVec TransformAccess::FeedMax()
{
    return PreviewTotalsView::Current().GetExtent(PreviewTotalsView::Extent::FeedMax);
}

AxisVec TransformAccess::WorkOffset()
{
    ModalState m;
    return Command::ReadModalState(m) ? m.workOffset : Unset();
}

