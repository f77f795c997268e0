#include "view3d/SceneInputs.h"
#include "command/Command.h"
#include "command/CommandInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/MotionBufferView.h"

SceneInputs::SceneInputs()
{
    machine.Invalidate();
    workOrigin.SetZero();
    csOrigin.SetZero();
}

bool SceneInputs::AllSet(const AxisVec& v)
{
    for (int i = 0; i < AxisVec::Count; ++i)
        if (!AxisVec::IsSetValue(v.axis[i]))
            return false;
    return true;
}

SceneInputs SceneInputs::Take()
{
    SceneInputs in;
    const ControllerStateView& cs = ControllerStateView::Current();
    in.machine = cs.GetAxes(ControllerStateView::Axes::Machine);
    if (const Interpreter::InterpCls* interp = Interpreter::InterpreterInstance)
    {
        interp->lookup.GetWorkOrigin(in.workOrigin, in.workAngle);
        interp->lookup.GetCoordSystemOrigin(in.csOrigin, in.csAngle);
        in.toolNumber = interp->state.modal.currentTool;
        in.toolDiameter = in.toolNumber > 0 ? interp->lookup.GetToolDiameter(in.toolNumber) : 0.0;
    }
    if (CommandInstance != nullptr && CommandInstance->IsMachineBusy())
    {
        const int slot = (int) (int32_t) cs.GetWord(ControllerStateView::Word::SourceIndex);
        in.executingLine = MotionBufferView::LineOfIndex(slot);
    }
    return in;
}
