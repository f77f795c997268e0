// The home moves (G28, G30) and the spindle-synchronised moves (G32, G33,
// G33.1).
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/emit/RecordSink.h"
#include "interpreter/geometry/MoveGeometry.h"
#include <cmath>
#include <cstring>

namespace Interpreter
{
namespace
{
bool Given(double v) { return AxisVec::IsSetValue(v); }

void SetEnds(MotionCmd::Data& record, const AxisVec& start, const AxisVec& end)
{
    std::memcpy(record.move.startPosition, start.axis, sizeof(record.move.startPosition));
    std::memcpy(record.move.position, end.axis, sizeof(record.move.position));
}
}

// Home positions are machine coordinates in millimetres; the move goes there
// in machine coordinates, absolute in every axis, so the axes the home does
// not name (or, after intermediate words, the axes not named) stay. No
// height-map correction: home is a machine position, not a point on the work.
int MoveExec::Cmd_Home_GoTo(int line, int which, const AxisVec& words, bool machine)
{
    InterpState& st = state;
    if (which != 1 && which != 2) return errors.SetError(1, "Cmd_Home_GoTo", true, "Unexpected");
    const AxisVec& home = which == 1 ? st.modal.home1 : st.modal.home2;
    AxisVec target = home;
    if (AxisVec::AnyFinite(&words))
    {
        if (const int rc = Cmd_MoveRapid(line, -1, words, machine, AxisVec::Nan(), AxisVec::Nan()))
            return Pass("Cmd_Home_GoTo", rc);
        target.CopyMaskedNaN(home, words);
    }
    lookup.ToProgramUnits(target);
    AxisVec machineTarget, work;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, target, AxisVec::Nan(),
                                                AxisVec::Nan(), machineTarget, work, true, true, 0, 0))
        return Pass("Cmd_Home_GoTo", rc);

    MotionCmd::Data record;
    record.type = MotionCmd::MoveTraverse;
    record.line = line;
    SetEnds(record, st.PlannedPosition, machineTarget);
    ComputeMoveGeometry(record);
    record.move.speedMode = 0;
    record.move.speed = record.move.programmedSpeed = RapidSpeed(record);
    if (const int rc = emitter.MotionCmd_Process(record)) return Pass("Cmd_Home_GoTo", rc);
    return Pass("Cmd_Home_GoTo", UpdatePositionsAfterMove(machineTarget, machineTarget, work));
}

// A thread or a rigid tap: the feed follows the spindle, so the record leaves
// at once and alone (never merged with other lines), and the preview learns
// of it here because the emission path does not draw synchronised lines.
int MoveExec::Cmd_MoveSynch(int line, int code, const AxisVec& words, double pitch, bool rigid, bool machine)
{
    InterpState& st = state;
    if (code >= 0) st.modal.motionMode = code;
    if (!Given(pitch))
        return errors.SetError(1, "Cmd_MoveSynch", true, "Synchronized move without pitch value is not valid");
    AxisVec target, work;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, AxisVec::Nan(),
                                                AxisVec::Nan(), target, work, machine, true, -1, -1))
        return Pass("Cmd_MoveSynch", rc);
    const AxisVec end = WarpCorrected(target);

    MotionCmd::Data record;
    record.type = MotionCmd::MoveLine;
    record.line = line;
    SetEnds(record, st.PlannedPosition, end);
    ComputeMoveGeometry(record);
    const double spindle = lookup.GetActualSpindleSpeed();
    MotionCmd::Data::MovePayload& m = record.move;
    m.programmedSpeed = lookup.FromProgramUnits(pitch);
    m.speedMode = rigid ? 4 : 3;
    m.speed = (rigid ? spindle : std::fabs(spindle)) * m.programmedSpeed / 60.0;
    int rc = emitter.FlushPendingMoves(false);
    if (rc == 0) rc = emitter.EmitRecord(record);
    if (rc != 0) return Pass("Cmd_MoveSynch", rc);
    if (st.EmissionEnabled)
    {
        if (!output.EmitPreviewPoint(line, &end, 5)) return Pass("Cmd_MoveSynch", emitter.RefusedPoint(line));
        if (rigid && !output.EmitPreviewPoint(line, &st.MachinePosition, 5))
            return Pass("Cmd_MoveSynch", emitter.RefusedPoint(line));
    }
    if (rigid)
    {
        // The tap returns to where it began: the positions stay.
        ++st.MoveCount;
        return 0;
    }
    return Pass("Cmd_MoveSynch", UpdatePositionsAfterMove(end, target, work));
}
}
