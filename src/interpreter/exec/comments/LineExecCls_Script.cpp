// Script lines: the text of each "!" line goes to the interpreter's script
// context; a complete script runs at once, and the G-code lines it adds are
// what ProcessLine reads next.
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/script/ScriptContext.h"
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
int LineExecCls::ExecScriptLine()
{
    LineBlock& b = ctx.block;
    if (b.scriptMode) return Fail("Script inside script is not allowed");
    ScriptContext& script = ctx.script;
    if (b.scriptText.IsNotEmpty() && !script.AddSourceLine(b.scriptText.CStr(), b.scriptText.Length()))
        return Fail("Script error: %s", script.GetSource().GetLoadError().toRawUTF8());
    if (b.scriptComplete)
    {
        if (!ctx.setup.scriptsEnabled) script.ClearLists();
        else if (!script.FinishAndRun()) return Fail("Script error: %s", script.GetErrorText());
    }
    Advance();
    return 0;
}
}
