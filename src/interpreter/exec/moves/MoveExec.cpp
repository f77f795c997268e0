// The rapid and straight feed moves: the machine target from the program
// words, the height-map correction, the records, and the position record that
// the next move starts from.
//
// Positions after a move: PlannedPosition is the end of the last emitted
// record (warp correction included; the next record starts there),
// MachinePosition the uncorrected machine target and WorkPosition the target
// in program coordinates.
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "interpreter/state/InterpSettings.h"
#include "core/Tolerance.h"
#include <cmath>
#include <cstring>
#include <vector>

namespace Interpreter
{
namespace
{
bool NearZero(double v) { return std::fabs(v) <= Tolerance::SamePosition; }
}

MoveExec::MoveExec(InterpState& state, ParamLookup& lookup, const InterpSetup& setup, ProgramTransform& transform,
                   ErrorRecorder& errors, RecordSink& output, RecordEmitter& emitter, HandlerCaller& handlers)
    : state(state), lookup(lookup), setup(setup), transform(transform), errors(errors), output(output),
      emitter(emitter), handlers(handlers)
{
}

int MoveExec::PassOn(const char* function, int code)
{
    return ExecResult::Pass(errors, function, code);
}

int MoveExec::UpdatePositionsAfterMove(const AxisVec& planned, const AxisVec& machine, const AxisVec& work)
{
    InterpState& st = state;
    st.PlannedPosition = planned;
    st.MachinePosition = machine;
    st.WorkPosition = work;
    // The first move of a program is never held back for merging.
    if (++st.MoveCount == 1) return emitter.FlushPendingMoves(true);
    return 0;
}

double MoveExec::RapidSpeed(const MotionCmd::Data& record) const
{
    const double* d = record.move.delta;
    bool onlyRotary = !(NearZero(d[3]) && NearZero(d[4]) && NearZero(d[5]));
    for (int i : { 0, 1, 2, 6, 7, 8 }) onlyRotary = onlyRotary && NearZero(d[i]);
    const InterpSettings& s = InterpSettings::Current();
    return (onlyRotary ? s.speedTraverseABC : s.speedTraverse) / 60.0;
}

int MoveExec::Cmd_MotionMode(int, int code)
{
    if (code >= 0) state.modal.motionMode = code;
    return 0;
}

int MoveExec::Cmd_MoveRapid(int line, int code, const AxisVec& words, bool machine, double polarAngle,
                               double polarDistance)
{
    InterpState& st = state;
    if (code >= 0) st.modal.motionMode = code;
    AxisVec target, work;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, polarAngle,
                                                       polarDistance, target, work, machine, true, -1, -1))
        return Pass("Cmd_MoveRapid", rc);
    const AxisVec end = WarpCorrected(target);
    MotionCmd::Data record;
    record.type = MotionCmd::MoveTraverse;
    record.line = line;
    std::memcpy(record.move.startPosition, st.PlannedPosition.axis, sizeof(record.move.startPosition));
    std::memcpy(record.move.position, end.axis, sizeof(record.move.position));
    ComputeMoveGeometry(record);
    record.move.speedMode = 0;
    record.move.speed = record.move.programmedSpeed = RapidSpeed(record);
    // A Z the line names is a height the program chose, also where the
    // machine already stands at it.
    st.rapidNamesZ = AxisVec::IsSetValue(words.Z());
    const int rc = emitter.MotionCmd_Process(record);
    st.rapidNamesZ = false;
    if (rc != 0) return Pass("Cmd_MoveRapid", rc);
    return Pass("Cmd_MoveRapid", UpdatePositionsAfterMove(end, target, work));
}

AxisVec MoveExec::WarpCorrected(const AxisVec& machine) const
{
    AxisVec end = machine;
    if (transform.IsWarpInForce(state.OutOfProgramFlag, state.modal.warpEnabled))
    {
        double correction = 0.0;
        transform.GetWarpOffset(Point3{ end.X(), end.Y(), end.Z() }, correction);
        end.Z() += correction;
    }
    return end;
}

int MoveExec::Cmd_MoveLine(int line, int code, const AxisVec& words, bool machine, double polarAngle,
                              double polarDistance, double explicitSpeed, double F)
{
    InterpState& st = state;
    if (code >= 0) st.modal.motionMode = code;
    if (!AxisVec::IsSetValue(explicitSpeed) && !AxisVec::IsSetValue(F) && st.modal.feedMode == 1)
        return errors.SetError(1, "Cmd_MoveLine", true, "Inverse time move without %s word is not valid", "F");
    AxisVec target, work;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, polarAngle,
                                                       polarDistance, target, work, machine, true, -1, -1))
        return Pass("Cmd_MoveLine", rc);

    if (!transform.IsWarpInForce(st.OutOfProgramFlag, st.modal.warpEnabled))
    {
        if (const int rc = emitter.MotionCmd_MoveLine(line, st.PlannedPosition, target, explicitSpeed, F))
            return Pass("Cmd_MoveLine", rc);
        return Pass("Cmd_MoveLine", UpdatePositionsAfterMove(target, target, work));
    }
    // Cut to the height map: each piece ends corrected; an inverse-time feed
    // is multiplied by the number of pieces so that the move keeps its time.
    std::vector<AxisVec> pieces;
    transform.WarpLine(pieces, st.MachinePosition, target, true, InterpSettings::Current().transWarpRes);
    const double n = static_cast<double>(pieces.size());
    for (const AxisVec& end : pieces)
    {
        if (const int rc = emitter.MotionCmd_MoveLine(line, st.PlannedPosition, end, explicitSpeed, F * n))
            return Pass("Cmd_MoveLine", rc);
        st.PlannedPosition = end;
    }
    return Pass("Cmd_MoveLine", UpdatePositionsAfterMove(st.PlannedPosition, target, work));
}
}
