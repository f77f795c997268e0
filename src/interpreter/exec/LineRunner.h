#pragma once
// How the flow group runs the executor's own steps: the line in the block
// (the interrupted line, back after its temporary subroutine returns) and a
// command as a line's own (counted on the line; a motion ends a running
// canned cycle), as the modal restore runs the command of each group it
// brings back. The line executor is the one implementation.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/InterpCommand.h"

namespace Interpreter
{
class LineRunner
{
public:
    /// 0 the line is done; -1 the program has ended; else an error code.
    virtual int ExecLine() = 0;
    /// Runs one command through its handler; counts it on the parsed line.
    virtual int ExecCmd(const InterpCommand& command) = 0;
    /// ExecCmd of a rapid (`command` CmdMoveRapid) or a feed line
    /// (CmdMoveLine, no explicit speed) built from these arguments, without
    /// building the command: the move of nearly every line.
    virtual int ExecStraightMove(int command, int line, int code, const AxisVec& words, bool machine,
                                 double polarAngle, double polarDistance, double F) = 0;
    /// ExecCmd of a modal setter's command: `code` with `value` on `line`.
    int ExecSetter(int code, int line, int value)
    {
        InterpCommand c = InterpCommand::Make(code, line);
        c.i[0] = value;
        return ExecCmd(c);
    }

protected:
    ~LineRunner() = default;
};
}
