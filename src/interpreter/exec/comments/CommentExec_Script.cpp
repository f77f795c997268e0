// Script lines: the text of each "!" line goes to the interpreter's script
// context; a complete script runs at once, and the G-code lines it adds are
// what ProcessLine reads next.
#include "interpreter/exec/comments/CommentExec.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/script/ScriptContext.h"
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
using ExecResult::Fail;

int CommentExec::ExecScriptLine()
{
    LineBlock& b = block;
    if (b.scriptMode) return Fail(errors, "Script inside script is not allowed");
    if (b.scriptText.IsNotEmpty() && !script.AddSourceLine(b.scriptText.CStr(), b.scriptText.Length()))
        return Fail(errors, "Script error: %s", script.GetSource().GetLoadError().toRawUTF8());
    if (b.scriptComplete)
    {
        if (!setup.scriptsEnabled) script.ClearLists();
        else if (!script.FinishAndRun())
        {
            // A machine stop ended the script: the run ends as any stopped
            // run does, with nothing to report.
            if (script.StopRequested()) return 1;
            return Fail(errors, "Script error: %s", script.GetErrorText());
        }
    }
    return 0;
}
}
