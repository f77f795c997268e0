#include "interpreter/RunProgram.h"
#include "interpreter/InterpCls.h"

namespace Interpreter
{
int RunProgram(InterpCls& interp)
{
    int rc;
    while ((rc = interp.PrescanLine()) == 0) {}
    if (rc != -1) return rc;
    interp.ResetLevels();
    rc = interp.exec.Cmd_Program_Begin();
    if (rc == 0)
        while ((rc = interp.ProcessLine()) == 0) {}
    const int ended = interp.exec.Cmd_Program_End(rc);
    return rc == -1 && ended != 0 ? ended : rc;
}
}
