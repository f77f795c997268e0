// The moves the cycles are built from: where the tool stands in the cycle's
// coordinates, the drilling cycle's steps (first line, hole start, Z levels)
// and absolute XY lines and arcs for the circle and the pocket. Every move
// here is an ordinary rapid, line or arc handler call with absolute words in
// program units, so each record the cycles produce is an ordinary move.
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/exec/moves/AbsoluteMoveScope.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/exec/cycles/CycleTrack.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"

namespace Interpreter
{
namespace
{
constexpr double nan = AxisVec::Nan();

AxisVec Words(double x, double y, double z)
{
    AxisVec w;
    w.SetAllNaN();
    w.X() = x;
    w.Y() = y;
    w.Z() = z;
    return w;
}
}

AxisVec LineExecCls::CurrentProgramPosition(bool machine) const
{
    const ParamLookup& lookup = ctx.lookup;
    AxisVec p = ctx.state.MachinePosition;
    if (!machine) lookup.MachineToWork(ctx.state.MachinePosition, p, true);
    for (int i : { 0, 1, 2, 6, 7, 8 }) p.axis[i] = lookup.ToProgramUnits(p.axis[i]);
    return p;
}

int LineExecCls::Cmd_CycleFirst(int line, const double* values, CycleTrack& track)
{
    const ModalState& modal = ctx.state.modal;
    const AxisVec here = CurrentProgramPosition(track.machine);
    track.x = here.X();
    track.y = here.Y();
    track.z = here.Z();
    track.rLevel = values[CannedCycleState::R] + (modal.distanceMode == 1 ? track.z : 0.0);
    track.clearLevel = modal.cycleReturnMode == 1 && track.rLevel < track.z ? track.z : track.rLevel;
    if (track.z < track.rLevel) return Pass("Cmd_CycleFirst", Cmd_CycleLevelRapid(line, track, track.rLevel));
    return 0;
}

int LineExecCls::Cmd_CycleStart(int line, const double* values, CycleTrack& track)
{
    double x = values[CannedCycleState::X], y = values[CannedCycleState::Y];
    const bool hasX = AxisVec::IsSetValue(x), hasY = AxisVec::IsSetValue(y);
    if (!hasX && !hasY) return 0;
    if (ctx.state.modal.distanceMode == 1)
    {
        if (hasX) x += track.x;
        if (hasY) y += track.y;
    }
    AbsoluteMoveScope absolute(ctx.state.modal);
    if (const int rc = Cmd_MoveRapid(line, -1, Words(x, y, nan), track.machine, nan, nan))
        return Pass("Cmd_CycleStart", rc);
    if (hasX) track.x = x;
    if (hasY) track.y = y;
    return 0;
}

int LineExecCls::Cmd_CycleLevelRapid(int line, CycleTrack& track, double z)
{
    AbsoluteMoveScope absolute(ctx.state.modal);
    if (const int rc = Cmd_MoveRapid(line, -1, Words(nan, nan, z), track.machine, nan, nan))
        return Pass("Cmd_CycleLevelRapid", rc);
    track.z = z;
    return 0;
}

int LineExecCls::Cmd_CycleLevelMove(int line, CycleTrack& track, double z)
{
    AbsoluteMoveScope absolute(ctx.state.modal);
    if (const int rc = Cmd_MoveLine(line, -1, Words(nan, nan, z), track.machine, nan, nan, nan, nan))
        return Pass("Cmd_CycleLevelMove", rc);
    track.z = z;
    return 0;
}

int LineExecCls::CycleMoveXY(int line, bool rapid, double x, double y, double z, bool machine)
{
    AbsoluteMoveScope absolute(ctx.state.modal);
    const AxisVec words = Words(x, y, z);
    if (rapid) return Cmd_MoveRapid(line, -1, words, machine, nan, nan);
    return Cmd_MoveLine(line, -1, words, machine, nan, nan, nan, nan);
}

int LineExecCls::CycleArcXY(int line, bool clockwise, const double* start, const double* end, const double* centre,
                            bool machine)
{
    AbsoluteMoveScope absolute(ctx.state.modal);
    // The centre words follow the arc-centre mode, as a program's own would.
    const bool relative = ctx.state.modal.distanceModeIJK != 0;
    InterpCommand arc = InterpCommand::Make(CmdMoveArc, line);
    arc.i[0] = -1;
    arc.i[1] = clockwise;
    arc.i[2] = 1;
    arc.i[3] = machine;
    arc.axes = Words(end[0], end[1], nan);
    arc.p[0] = Point3{ relative ? centre[0] - start[0] : centre[0], relative ? centre[1] - start[1] : centre[1], nan };
    return CallHandler(arc);
}

int LineExecCls::CycleDwell(int line, double seconds)
{
    InterpCommand dwell = InterpCommand::Make(CmdDwell, line);
    dwell.i[0] = 0;     // not a program's own G4
    dwell.d[0] = seconds;
    return CallHandler(dwell);
}

int LineExecCls::CycleSpindle(int line, int state)
{
    InterpCommand spindle = InterpCommand::Make(CmdSpindle, line);
    spindle.i[0] = state;
    return CallHandler(spindle);
}
}
