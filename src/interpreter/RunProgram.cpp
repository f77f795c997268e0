#include "interpreter/RunProgram.h"
#include "interpreter/InterpCls.h"

namespace Interpreter
{
int RunProgram(InterpCls& interp)
{
    int rc;
    // Nothing looks for a stop between the calls: runs of plain lines at once.
    while ((rc = interp.PrescanLine(4096)) == 0) {}
    if (rc != -1) return rc;
    interp.ResetLevels();
    rc = interp.exec.Cmd_Program_Begin();
    if (rc == 0)
        while ((rc = interp.ProcessLine()) == 0) {}
    const int ended = interp.exec.Cmd_Program_End(rc);
    return rc == -1 && ended != 0 ? ended : rc;
}
}
