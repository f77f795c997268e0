/*
 * Takes a snapshot, by value, of what a frame draws with. The constructor copies the display
 * settings and sets neutral machine values; Take then overwrites those whose sources exist. The
 * interpreter, the modal state and the command object are each tested first, so a program that is
 * only partly started still gives a complete snapshot.
 */
#include "view3d/SceneInputs.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/MotionBufferView.h"

SceneInputs::SceneInputs() : display(Display::FromSettings())
{
    // The position starts unset, while the origins start at zero and so shift nothing until real
    // ones are read.
    machine.Invalidate();
    workOrigin.SetZero();
    csOrigin.SetZero();
}

SceneInputs::Display SceneInputs::Display::FromSettings()
{
    const SettingsData& s = SettingsDataInstance;
    Display d;
    d.followPosition = s.displayFollowPosition;
    d.grid = s.displayGrid;
    d.limits = s.displayLimits;
    d.axesLines = s.displayAxesLines;
    d.extents = s.displayExtents;
    d.axesCenter = s.displayAxesCenter;
    d.objects = s.displayObjects;
    d.toolpathHistory = s.displayToolpathHistory;
    d.hover = s.displayHoover;
    d.completed = s.displayCompleted;
    d.depthTest = s.displayDepthTest;
    d.multisample = s.displayMultisample;
    d.axisLink = s.displayAxisLink;
    d.gauges = s.displayGauges;
    for (int i = 0; i < 9; ++i)
    {
        d.axisEnabled[i] = s.displayAxisEnabled[i];
        d.axisOrigin[i] = s.displayAxisOrigin[i];
        d.axisOrder[i] = s.displayAxisOrder[i];
        d.motorLimitNeg[i] = s.motorLimitNeg[i];
        d.motorLimitPos[i] = s.motorLimitPos[i];
    }
    d.back = s.color3DBack;
    d.wire = s.color3DWire;
    d.wireSkin = s.color3DWireSkin;
    d.gaugeColour = s.color3DGauges;
    return d;
}

SceneInputs SceneInputs::Take()
{
    SceneInputs in;
    const ControllerStateView& cs = ControllerStateView::Current();
    in.machine = cs.GetAxes(ControllerStateView::Axes::Machine);
    // The engine's copy of the modal state: its thread changes the
    // interpreter's own while it runs.
    ModalState modal;
    const Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    // When either test fails, the origins, angles and tool keep their initial values; the modal
    // state is not asked for without an interpreter.
    if (interp != nullptr && Command::ReadModalState(modal))
    {
        ParamLookup::WorkOriginOf(modal, in.workOrigin, in.workAngle);
        in.csOrigin = modal.coordSystemOffset;
        in.csAngle = modal.coordSystemRotation;
        in.toolNumber = modal.currentTool;
        // Tool numbers of 0 or less are not looked up and count as diameter 0.
        in.toolDiameter = in.toolNumber > 0 ? interp->lookup.GetToolDiameter(in.toolNumber) : 0.0;
    }
    if (CommandInstance != nullptr && CommandInstance->IsMachineBusy())
    {
        // Going through int32_t lets a 32-bit pattern with the top bit set come out as a negative
        // index.
        const int slot = (int) (int32_t) cs.GetWord(ControllerStateView::Word::SourceIndex);
        in.executingLine = MotionBufferView::LineOfIndex(slot);
    }
    return in;
}
