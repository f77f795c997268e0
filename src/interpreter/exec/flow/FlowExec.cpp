// The flow group's shared steps: the line counter, and the commands the modal
// restore runs as the line's own.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/LineRunner.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"

namespace Interpreter
{
// Keeps references to the interpreter's shared objects, which must therefore outlive it, and gives
// the group thin wrappers over the executor and the line counter.
FlowExec::FlowExec(InterpState& state, LineBlock& block, const ParamLookup& lookup, InterpSetup& setup,
                   ErrorRecorder& errors, ExecHost& host, RecordEmitter& emitter, MachineExec& machine,
                   LineRunner& runner)
    : state(state), block(block), lookup(lookup), setup(setup), errors(errors), host(host), emitter(emitter),
      machine(machine), runner(runner)
{
}

int FlowExec::Pass(const char* function, int code)
{
    return ExecResult::Pass(errors, function, code);
}

void FlowExec::Advance()
{
    if (!block.reExecute) state.AdvanceLine();
    // Cleared on every call, so one request holds the counter back for a single Advance; left set,
    // it would block later calls too.
    block.reExecute = false;
}

int FlowExec::Run(const InterpCommand& command)
{
    return runner.ExecCmd(command);
}

int FlowExec::Setter(int code, int value)
{
    // The line number is read at the call, so moving the counter beforehand changes the line
    // passed on.
    return runner.ExecSetter(code, state.GetLineNumber(), value);
}
}
