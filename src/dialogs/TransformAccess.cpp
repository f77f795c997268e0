#include "dialogs/TransformAccess.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "interpreter/state/InterpCommand.h"

namespace
{
AxisVec Unset()
{
    AxisVec v;
    v.SetAllNaN();
    return v;
}

int* Flag(Interpreter::InterpCls& interp, TransformAccess::Switch which)
{
    ModalState& m = interp.state.modal;
    return which == TransformAccess::Switch::Transform ? &m.transformEnabled : &m.warpEnabled;
}
}

ProgramTransform* TransformAccess::Transform()
{
    return Interpreter::InterpreterInstance != nullptr ? &Interpreter::InterpreterInstance->transform : nullptr;
}

bool TransformAccess::IsOn(Switch which)
{
    auto* interp = Interpreter::InterpreterInstance;
    return interp != nullptr && *Flag(*interp, which) == 1;
}

bool TransformAccess::ToggleModal(Switch which)
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return false;
    const int code = which == Switch::Transform ? CmdSetTransform : CmdSetWarp;
    InterpCommand command = InterpCommand::Make(code, interp->state.GetLineNumber());
    command.i[0] = *Flag(*interp, which) != 1 ? 1 : 0;
    return interp->exec.ExecCmd(command) == 0;
}

AxisVec TransformAccess::MachineToWork(const AxisVec& machine)
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr || !AllSet(machine)) return Unset();
    AxisVec work;
    interp->lookup.MachineToWork(machine, work, true);
    return work;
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
    auto* interp = Interpreter::InterpreterInstance;
    return interp != nullptr ? interp->state.modal.workOffset : Unset();
}

bool TransformAccess::AllSet(const AxisVec& v)
{
    for (int i = 0; i < 9; ++i)
        if (!AxisVec::IsSetValue(v.Get(i))) return false;
    return true;
}
