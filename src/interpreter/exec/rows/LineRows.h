#pragma once
// The rows of a line: its codes and words turned into interpreter commands in
// one fixed order (modal state, machine codes, G10, frames, the motion, the
// program flow codes), each run as the line's own through the executor's
// ExecCmd (LineRunner). A row clears its slot and the words it used, so that
// a line executed again after a temporary subroutine does not repeat them.
// An M code that has a script, and the modal restore of M72 and of a program
// end after silent lines, go to the flow group.
//
// Results as everywhere in the executor: 0 success; -1 program end; else an
// error code with the error recorded.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/InterpCommand.h"
#include "core/AxisVec.h"

class InterpState;
struct LineBlock;
class ParamLookup;
struct InterpSetup;

namespace Interpreter
{
class ErrorRecorder;
class MachineExec;
class FlowExec;
class LineRunner;

class LineRows
{
public:
    /// `machine` tells whether a tool or the offsets may be used; `runner`
    /// runs the rows' commands.
    LineRows(InterpState& state, LineBlock& block, const ParamLookup& lookup, const InterpSetup& setup,
             ErrorRecorder& errors, MachineExec& machine, FlowExec& flow, LineRunner& runner);
    LineRows(const LineRows&) = delete;
    LineRows& operator=(const LineRows&) = delete;

    /// Runs the rows of the line in the block: 0, -1 at the program's end, or
    /// an error code. `ended` tells that an M-code script has taken the rest
    /// of the line, to run when the script returns.
    int ExecRows(bool& ended);
    /// After ExecRows: the rows stopped before a row that would have run
    /// after a record at which the engine reads the machine's position back
    /// (in a run only); the rows left run when ExecRows is called again.
    bool Held() const { return held; }
    /// The rows of a line that only moves (LineExecCls::IsPlainMoveLine), its
    /// motion code set: the feed, then the motion, as ExecRows runs them.
    int ExecPlainMoveRows();

private:
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// True (and Held from then on) when the row, `present` on the line,
    /// must wait for the engine's read-back of the position.
    bool HoldsBefore(bool present);
    int Run(const InterpCommand& command);
    int Setter(int code, int value);

    // modal state, machine codes, inputs and outputs, enables (LineRows.cpp)
    int ExecModalRows();
    int ExecMachineRows(bool& ended);
    int OfferScript(int group, bool& taken);
    int ExecIORow();
    int BuildOutputCommand(int code, InterpCommand& command);
    int BuildBusCommand(int code, InterpCommand& command);
    int ExecEnableRow();

    // G10, frames, program flow (LineRows_Frames.cpp)
    int ExecG10Row();
    int ExecG10ToolRow(int L, int P);
    int ExecG10CoordinateRow(int L, int P);
    AxisVec OffsetsFromCurrentPosition(const AxisVec& offsets);
    int ExecFrameRows();
    int ExecToolOffsetRow();
    int ExecScaleRow();
    int ExecToolCompensationRow();
    int ExecBlendRow();
    int ExecProgramFlowRow(bool& ended);

    // the motion of the line (LineRows_Motion.cpp)
    int ExecMotionRow();
    int ExecMoveRow(int motion);
    int ExecCycleRow(int motion);

    InterpState& state;
    LineBlock& block;
    const ParamLookup& lookup;
    const InterpSetup& setup;
    ErrorRecorder& errors;
    MachineExec& machine;
    FlowExec& flow;
    LineRunner& runner;
    bool held = false;
};
}
