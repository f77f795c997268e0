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
class LineExecCls;

class SplineBiarcEmitter : public BiarcEmitter
{
public:
    /// Moves go to `exec`'s handlers; plane, units and arc-centre mode are
    /// taken from `modal` (the same interpreter's) at construction.
    SplineBiarcEmitter(LineExecCls& exec, ModalState& modal, ErrorRecorder& errors, int line, bool machine);

    int MoveLine(const AxisVec& target) override;
    int MoveArc(const AxisVec& target, const Point3& centre, bool clockwise) override;
    int Fail(const char* message) override;

private:
    LineExecCls& exec;
    ModalState& modal;
    ErrorRecorder& errors;
    int line;
    bool machine;
};
}
