// STAND-IN for the command handlers that later parts of the interpreter
// provide: a command whose handler is not built is refused with a message
// naming it (never a silent success).
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
int LineExecCls::NotBuilt(const InterpCommand& command)
{
    const char* name = HandlerName(command.code);
    return ctx.errors.SetError(1, name, true, "%s is not built yet", name);
}
}
