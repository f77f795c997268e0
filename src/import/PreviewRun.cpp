/*
 * Takes a program through two passes, scan then execution, each ended by the first nonzero code,
 * where -1 is the normal end.
 */
#include "import/PreviewRun.h"
#include "interpreter/InterpCls.h"
#include "core/CoreInstances.h"
#include "import/ImportSettings.h"

void PreviewRun::Options(InterpSetup& s)
{
    s.SetPreviewOptions(ImportSettings::Current().displayLoopLimit);
}

int PreviewRun::Run(Interpreter::InterpCls& interp, const std::atomic<bool>* stop)
{
    auto stopped = [stop] { return stop != nullptr && stop->load(); };
    int rc;
    while (true)
    {
        if (stopped()) return 2;
        if ((rc = interp.PrescanLine()) != 0) break;
    }
    if (rc != -1) return rc;
    interp.ResetLevels();
    rc = interp.exec.Cmd_Program_Begin();
    while (rc == 0)
    {
        if (stopped()) { rc = 2; break; }
        rc = interp.ProcessLine();
    }
    // Runs after a stop or error too; its own code replaces only -1, so 2 survives.
    const int ended = interp.exec.Cmd_Program_End(rc);
    return rc == -1 && ended != 0 ? ended : rc;
}
