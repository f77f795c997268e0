// The moves the cycles are built from: where the tool stands in the cycle's
// coordinates, the drilling cycle's steps (first line, hole start, Z levels)
// and absolute XY lines and arcs for the circle and the pocket. Every move
// here is an ordinary rapid, line or arc handler call with absolute words in
// program units, so each record the cycles produce is an ordinary move.
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/HandlerCaller.h"
#include "interpreter/exec/moves/AbsoluteMoveScope.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/exec/cycles/CycleTrack.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"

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

// A rapid or feed line without polar words or an explicit speed: the handler
// takes the modal feed.
InterpCommand AbsoluteMove(int code, int line, const AxisVec& words, bool machine)
{
    InterpCommand move = InterpCommand::Make(code, line);
    move.i[0] = -1;
    move.i[1] = machine;
    move.axes = words;
    return move;
}
}

CycleExec::CycleExec(InterpState& state, const ParamLookup& lookup, ErrorRecorder& errors, HandlerCaller& handlers)
    : state(state), lookup(lookup), errors(errors), handlers(handlers)
{
}

int CycleExec::Pass(const char* function, int code)
{
    return ExecResult::Pass(errors, function, code);
}

// Values given once stay in force for later cycle lines; G76 and the spiral
// pockets start from nothing.
int CycleExec::ExecCannedCycle(const InterpCommand& command)
{
    CannedCycleState& cycle = state.cycle;
    const int code = command.i[0];
    if (code != cycle.code && (code == 760 || code == 121 || code == 131))
        for (double& v : cycle.values) v = AxisVec::Nan();
    cycle.code = code;
    // In incremental mode X and Y are this line's step to its hole: a step an
    // earlier line gave is not taken again, or a line of X alone would move Y.
    if (state.modal.distanceMode == 1)
        cycle.values[CannedCycleState::X] = cycle.values[CannedCycleState::Y] = AxisVec::Nan();
    // Command order X Y Z R Q P L D E H I J K into the state's X Y Z I J K P Q R D E H L.
    static const int stateIndex[13] = { 0, 1, 2, 8, 7, 6, 12, 9, 10, 11, 3, 4, 5 };
    for (int k = 0; k < 13; ++k)
        if (AxisVec::IsSetValue(command.d[k])) cycle.values[stateIndex[k]] = command.d[k];
    // G87 is refused with G74, G84 and G76: back boring run as a forward
    // cycle would drive the boring bar into the part.
    switch (code)
    {
        case 730: case 810: case 820: case 830: case 850: case 860: case 880: case 890:
            return Cmd_CycleDrilling(command.line, cycle, command.i[1] != 0);
        case 121: case 131:
            return Cmd_CycleSpiralPocket(command.line, cycle, command.i[1] != 0);
        default:
            return errors.SetError(1, "ExecCmd", true, "Not implemented in this version");
    }
}

AxisVec CycleExec::CurrentProgramPosition(bool machine) const
{
    AxisVec p = state.MachinePosition;
    if (!machine) lookup.MachineToWork(state.MachinePosition, p, true);
    lookup.ToProgramUnits(p);
    return p;
}

int CycleExec::Cmd_CycleFirst(int line, const double* values, CycleTrack& track)
{
    const ModalState& modal = state.modal;
    const AxisVec here = CurrentProgramPosition(track.machine);
    track.x = here.X();
    track.y = here.Y();
    track.z = here.Z();
    track.rLevel = values[CannedCycleState::R] + (modal.distanceMode == 1 ? track.z : 0.0);
    track.clearLevel = modal.cycleReturnMode == 1 && track.rLevel < track.z ? track.z : track.rLevel;
    if (track.z < track.rLevel) return Pass("Cmd_CycleFirst", Cmd_CycleLevelRapid(line, track, track.rLevel));
    return 0;
}

int CycleExec::Cmd_CycleStart(int line, const double* values, CycleTrack& track)
{
    double x = values[CannedCycleState::X], y = values[CannedCycleState::Y];
    const bool hasX = AxisVec::IsSetValue(x), hasY = AxisVec::IsSetValue(y);
    if (!hasX && !hasY) return 0;
    if (state.modal.distanceMode == 1)
    {
        if (hasX) x += track.x;
        if (hasY) y += track.y;
    }
    AbsoluteMoveScope absolute(state.modal);
    if (const int rc = CycleRapid(line, Words(x, y, nan), track.machine))
        return Pass("Cmd_CycleStart", rc);
    if (hasX) track.x = x;
    if (hasY) track.y = y;
    return 0;
}

int CycleExec::Cmd_CycleLevelRapid(int line, CycleTrack& track, double z)
{
    AbsoluteMoveScope absolute(state.modal);
    if (const int rc = CycleRapid(line, Words(nan, nan, z), track.machine))
        return Pass("Cmd_CycleLevelRapid", rc);
    track.z = z;
    return 0;
}

int CycleExec::Cmd_CycleLevelMove(int line, CycleTrack& track, double z)
{
    AbsoluteMoveScope absolute(state.modal);
    if (const int rc = CycleFeedMove(line, Words(nan, nan, z), track.machine))
        return Pass("Cmd_CycleLevelMove", rc);
    track.z = z;
    return 0;
}

int CycleExec::CycleMoveXY(int line, bool rapid, double x, double y, double z, bool machine)
{
    AbsoluteMoveScope absolute(state.modal);
    const AxisVec words = Words(x, y, z);
    return rapid ? CycleRapid(line, words, machine) : CycleFeedMove(line, words, machine);
}

int CycleExec::CycleRapid(int line, const AxisVec& words, bool machine)
{
    return handlers.CallHandler(AbsoluteMove(CmdMoveRapid, line, words, machine));
}

int CycleExec::CycleFeedMove(int line, const AxisVec& words, bool machine)
{
    return handlers.CallHandler(AbsoluteMove(CmdMoveLine, line, words, machine));
}

int CycleExec::CycleArcXY(int line, bool clockwise, const double* start, const double* end, const double* centre,
                          bool machine)
{
    AbsoluteMoveScope absolute(state.modal);
    // The centre words follow the arc-centre mode, as a program's own would.
    const bool relative = state.modal.distanceModeIJK != 0;
    InterpCommand arc = InterpCommand::Make(CmdMoveArc, line);
    arc.i[0] = -1;
    arc.i[1] = clockwise;
    arc.i[2] = 1;
    arc.i[3] = machine;
    arc.axes = Words(end[0], end[1], nan);
    arc.p[0] = Point3{ relative ? centre[0] - start[0] : centre[0], relative ? centre[1] - start[1] : centre[1], nan };
    return handlers.CallHandler(arc);
}

int CycleExec::CycleDwell(int line, double seconds)
{
    InterpCommand dwell = InterpCommand::Make(CmdDwell, line);
    dwell.i[0] = 0;     // not a program's own G4
    dwell.d[0] = seconds;
    return handlers.CallHandler(dwell);
}

int CycleExec::CycleSpindle(int line, int spindleState)
{
    InterpCommand spindle = InterpCommand::Make(CmdSpindle, line);
    spindle.i[0] = spindleState;
    return handlers.CallHandler(spindle);
}

int CycleExec::CycleFeedSpeed(int line, double F)
{
    InterpCommand feed = InterpCommand::Make(CmdFeedSpeed, line);
    feed.d[0] = F;
    return handlers.CallHandler(feed);
}
}
