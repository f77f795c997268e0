/*
 * Feeds the pieces of a fitted spline back into the interpreter, lines by a direct call and arcs
 * as a packed command, and hands each call's result code back to the caller.
 */
#include "interpreter/exec/moves/SplineBiarcEmitter.h"
#include "core/Units.h"
#include "interpreter/exec/moves/AbsoluteMoveScope.h"
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/HandlerCaller.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/ModalState.h"

namespace Interpreter
{
namespace
{
constexpr double nan = AxisVec::Nan();
}

SplineBiarcEmitter::SplineBiarcEmitter(MoveExec& x, HandlerCaller& h, ModalState& mo, ErrorRecorder& e, int l,
                                       bool m)
    : moves(x), handlers(h), modal(mo), errors(e), line(l), machine(m)
{
    // Modal plane 0 stays 0, 2 becomes -2 and any other value -1; read once, so later modal
    // changes do not reach it.
    plane = modal.plane == 0 ? 0 : (modal.plane == 2 ? -2 : -1);
    inches = Units::IsInch(modal.units);
    incrementalCentre = modal.distanceModeIJK != 0;
}

int SplineBiarcEmitter::MoveLine(const AxisVec& target)
{
    // Must be a named local: it then lasts until the call in the return statement has finished.
    AbsoluteMoveScope absolute(modal);
    return moves.Cmd_MoveLine(line, -1, target, machine, nan, nan, nan, nan);
}

int SplineBiarcEmitter::MoveArc(const AxisVec& target, const Point3& centre, bool clockwise)
{
    AbsoluteMoveScope absolute(modal);
    InterpCommand arc = InterpCommand::Make(CmdMoveArc, line);
    arc.i[0] = -1;      // the motion mode stays the spline's
    arc.i[1] = clockwise;
    arc.i[2] = 1;
    arc.i[3] = machine;
    arc.axes = target;
    arc.p[0] = centre;
    return handlers.CallHandler(arc);
}

int SplineBiarcEmitter::Fail(const char* message)
{
    // Passed as an argument, not as the format, so a percent sign in the message stays literal.
    return errors.SetError(1, "FitBiarc", true, "%s", message);
}
}
