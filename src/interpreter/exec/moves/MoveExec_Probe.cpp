// G31 and G38.1 .. G38.5: a feed move during which the controller watches the
// probe input. Where the move really ends is known only to the controller, so
// the planner is told that a probe follows (Probe record), the move itself is
// sent on its own, never merged, ending at rest, and the line closes with a
// synchronisation that brings the true position back before the next line.
// The position record therefore stays as it was before the probe.
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/HandlerCaller.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/emit/RecordSink.h"
#include "interpreter/geometry/MoveGeometry.h"
#include <cmath>

namespace Interpreter
{
namespace
{
// G38.1 runs "until it trips": the words give only the direction.
constexpr double unboundedProbeTravel = 100000.0;
// How far the preview draws a probe's direction (mm).
constexpr double previewProbeLength = 25.0;
// The value of the limit-check field that marks a probe move for the planner.
constexpr int probeLimitCheck = 3;
}

int MoveExec::Cmd_MoveProbe(int line, int code, const AxisVec& words, int kind, int input, bool machine,
                               double F)
{
    InterpState& st = state;
    if (st.modal.feedMode == 1 && !AxisVec::IsSetValue(F))
        return errors.SetError(1, "Cmd_MoveProbe", true, "Inverse time move without %s word is not valid", "F");
    if (code >= 0) st.modal.motionMode = code;

    AxisVec target, work;
    if (kind == 1)
    {
        AxisVec none;
        none.SetAllNaN();
        if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, none, AxisVec::Nan(),
                                                           AxisVec::Nan(), target, work, machine, true, -1, -1))
            return Pass("Cmd_MoveProbe", rc);
        for (int i = 0; i < 9; ++i)
        {
            const double w = words.axis[i];
            if (!AxisVec::IsSetValue(w) || w == 0.0) continue;
            target.axis[i] += w > 0.0 ? unboundedProbeTravel : -unboundedProbeTravel;
        }
    }
    else if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words,
                                                            AxisVec::Nan(), AxisVec::Nan(), target, work, machine,
                                                            true, -1, -1))
        return Pass("Cmd_MoveProbe", rc);

    MotionCmd::Data announce;
    announce.type = MotionCmd::Probe;
    announce.line = -1;
    announce.probe.probeKind = kind;
    announce.probe.probeArg = input;
    if (const int rc = emitter.MotionCmd_Process(announce)) return Pass("Cmd_MoveProbe", rc);

    if (kind != 1 && transform.IsWarpInForce(st.OutOfProgramFlag, st.modal.warpEnabled))
    {
        double correction = 0.0;
        transform.GetWarpOffset(Point3{ target.X(), target.Y(), target.Z() }, correction);
        target.Z() += correction;
    }
    MotionCmd::Data move;
    MakeLineRecord(move, line, st.PlannedPosition, target);
    move.expectSignal = 1;
    move.move.stopAtEnd = 1;
    move.move.controllerFlags = kind;
    move.move.limitCheck = probeLimitCheck;
    int rc = emitter.MotionCmd_MoveLineSetSpeed(move, F);
    if (rc == 0) rc = emitter.FlushPendingMoves(false);
    if (rc == 0) rc = emitter.EmitRecord(move);
    if (rc != 0) return Pass("Cmd_MoveProbe", rc);

    // The preview cannot know where the probe stops: it shows the direction.
    AxisVec towards = st.MachinePosition;
    for (int i = 0; i < 9; ++i)
    {
        const double d = move.move.delta[i];
        if (std::fabs(d) >= 1e-13) towards.axis[i] += d > 0.0 ? previewProbeLength : -previewProbeLength;
    }
    if (!output.EmitPreviewPoint(line, &towards, 6) || !output.EmitPreviewPoint(line, &st.MachinePosition, 6))
        return emitter.RefusedPoint(line);

    if (const int sync = handlers.CallHandler(InterpCommand::Make(CmdStopAndSync, line)))
        return Pass("Cmd_MoveProbe", sync);
    ++st.MoveCount;
    return 0;
}
}
