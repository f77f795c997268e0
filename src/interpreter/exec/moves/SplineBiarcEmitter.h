#pragma once
// The spline moves' biarc emitter: each arc or line that the biarc fit yields
// becomes a call of the interpreter's arc or line handler for the spline's
// program line, with absolute words (the fit works in absolute plane
// positions whatever the program's distance mode), and a fit that fails is
// recorded as the line's error.
//
// Used on the interpreter's thread, for the length of one spline move.

#include "interpreter/geometry/BiarcEmitter.h"

struct ModalState;

namespace Interpreter
{
class ErrorRecorder;
class MoveExec;
class HandlerCaller;

class SplineBiarcEmitter : public BiarcEmitter
{
public:
    /// Lines go to `moves`, arcs through `handlers` (the same executor's);
    /// plane, units and arc-centre mode are taken from `modal` (the same
    /// interpreter's) at construction.
    SplineBiarcEmitter(MoveExec& moves, HandlerCaller& handlers, ModalState& modal, ErrorRecorder& errors, int line,
                       bool machine);

    int MoveLine(const AxisVec& target) override;
    int MoveArc(const AxisVec& target, const Point3& centre, bool clockwise) override;
    int Fail(const char* message) override;

private:
    MoveExec& moves;
    HandlerCaller& handlers;
    ModalState& modal;
    ErrorRecorder& errors;
    int line;
    bool machine;
};
}
