// STAND-INS for the parts of line execution that other parts of the
// interpreter provide: command handlers and JavaScript lines. Each refuses
// what a program asks of it with a message naming what is missing (never a
// silent success), and lets through only what needs none of it: script lines
// while scripts are off. Their own parts replace this file.
#include "interpreter/LineExecCls.h"
#include "interpreter/InterpCls.h"

namespace Interpreter
{
int LineExecCls::NotBuilt(const InterpCommand& command)
{
    const char* name = HandlerName(command.code);
    return owner->SetError(1, name, true, "%s is not built yet", name);
}

int LineExecCls::ExecScriptLine()
{
    LineBlock& b = owner->block;
    if (b.scriptMode) return Fail("Script inside script is not allowed");
    if (owner->setup.scriptsEnabled)
        return owner->SetError(1, "ExecLine", true, "%s is not built yet", "JavaScript in programs");
    Advance();
    return 0;
}
}
