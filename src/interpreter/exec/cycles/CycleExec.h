#pragma once
// The executor's cycle group: the canned cycle row (values kept from earlier
// cycle lines), the drilling and boring cycles, the G12/G13 circles and the
// spiral pockets. Every move of a cycle is an ordinary rapid, line or arc
// handler run through the command table, so each record the cycles produce is
// an ordinary move.
//
// Results as everywhere in the executor: 0 success, else an error code with
// the error recorded.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/InterpCommand.h"
#include "core/AxisVec.h"

class InterpState;
class ParamLookup;
struct CannedCycleState;

namespace Interpreter
{
class ErrorRecorder;
class HandlerCaller;
struct CycleTrack;

class CycleExec
{
public:
    /// `handlers` runs the moves, dwells and spindle changes of the cycles.
    CycleExec(InterpState& state, const ParamLookup& lookup, ErrorRecorder& errors, HandlerCaller& handlers);
    CycleExec(const CycleExec&) = delete;
    CycleExec& operator=(const CycleExec&) = delete;

    /// The canned cycle command: its values into the state's cycle, then the
    /// cycle it names.
    int ExecCannedCycle(const InterpCommand& command);
    int Cmd_CycleDrilling(int line, const CannedCycleState& cycle, bool machine);
    int Cmd_MoveCircle(int line, bool clockwise, double I, double J, double P, double Q, bool leadIn, bool machine);
    int Cmd_CycleSpiralPocket(int line, const CannedCycleState& cycle, bool machine);
    /// The rest of a G88 line that stopped for a manual retract (the state's
    /// cycleResume), run before the next line; 0 when none is pending.
    int ResumeCycle();

private:
    int Pass(const char* function, int code);
    int Cmd_CycleFirst(int line, const double* values, CycleTrack& track);
    int Cmd_CycleStart(int line, const double* values, CycleTrack& track);
    int Cmd_CycleLevelRapid(int line, CycleTrack& track, double z);
    int Cmd_CycleLevelMove(int line, CycleTrack& track, double z);
    int DrillHole(int line, int code, const double* values, CycleTrack& track, double bottom);
    int DrillHoles(int line, int code, const double* values, CycleTrack& track, int holes, int spindle);
    /// A program pause at the bottom, and what is left of the line kept for
    /// ResumeCycle.
    int StopForManualRetract(int line, int code, const double* values, const CycleTrack& track, int holesLeft,
                             int spindle);
    /// The current position in program units, program coordinates (machine
    /// coordinates with `machine`).
    AxisVec CurrentProgramPosition(bool machine) const;
    /// Absolute moves: a rapid or feed to the given words (NaN: axis stays);
    /// an arc of one turn from start to end about centre.
    int CycleRapid(int line, const AxisVec& words, bool machine);
    int CycleFeedMove(int line, const AxisVec& words, bool machine);
    int CycleMoveXY(int line, bool rapid, double x, double y, double z, bool machine);
    int CycleArcXY(int line, bool clockwise, const double* start, const double* end, const double* centre,
                   bool machine);
    /// A dwell that is not a program's own G4, a spindle state change and the
    /// modal feed.
    int CycleDwell(int line, double seconds);
    int CycleSpindle(int line, int spindleState);
    int CycleFeedSpeed(int line, double F);

    InterpState& state;
    const ParamLookup& lookup;
    ErrorRecorder& errors;
    HandlerCaller& handlers;
};
}
