#pragma once
// How a handler group runs a handler of another group as one of its steps (a
// cycle's rapids, feeds, arcs, dwells and spindle stops): through the
// executor's command table, with the command's argument slots
// (InterpCommand.h), so a group needs no other group to build a move. The
// line executor is the one implementation.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/InterpCommand.h"

namespace Interpreter
{
class HandlerCaller
{
public:
    /// Runs the command's handler: 0, or its error code with the error
    /// recorded. Not counted on the line and not ending a canned cycle.
    virtual int CallHandler(const InterpCommand& command) = 0;

protected:
    ~HandlerCaller() = default;
};
}
