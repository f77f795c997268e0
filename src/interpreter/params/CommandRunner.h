#pragma once
// Where a write to a system parameter sends the command it stands for
// (_units = 20 does what G20 does). The parameter side records the command
// and hands it over; the line executor, the one implementation, runs it
// through its command table. The writer waits for the result: an assignment
// on a program line, a script or a panel answers with it, and the next write
// is built on the state the command left (a write to _units changes how the
// following ones are read).
//
// Threads: the interpreter's own thread, like every other call into it.

#include "interpreter/state/InterpCommand.h"

namespace Interpreter
{
class CommandRunner
{
public:
    /// Runs `command` now, as the code on a program line would: 0, or the
    /// error code with the error already recorded.
    virtual int RunRequestedCommand(const InterpCommand& command) = 0;

protected:
    ~CommandRunner() = default;
};
}
