// The syntax check: runs a program through a private interpreter with no
// consumer and reports the first error.
#include "interpreter/InterpCls.h"
#include "interpreter/reader/WordClaims.h"
#include "interpreter/text/InterpText.h"
#include <memory>

namespace Interpreter
{

namespace
{
int LoadSource(LineListCls& store, int sourceKind, const juce::String& text, const wchar_t* widePath,
               const juce::MemoryBlock* memory)
{
    if (sourceKind == 1) return store.LoadFromWidePath(widePath);
    if (sourceKind == 2)
        return memory != nullptr ? store.LoadFromMemory(memory->getData(), static_cast<int64_t>(memory->getSize()), nullptr) : 0;
    // The whole text, in the code page lines are read back with: a check of a
    // cut or differently encoded copy would pass text that then fails.
    return store.AddLineString(text, InterpText::programCodePage);
}
}

juce::String CheckGCode(int sourceKind, const juce::String& text, const wchar_t* widePath, const juce::MemoryBlock* memory)
{
    auto store = std::make_unique<LineListCls>();
    auto interp = std::make_unique<InterpCls>();
    const int loaded = LoadSource(*store, sourceKind, text, widePath, memory);
    if (sourceKind == 1 && loaded < 0)
    {
        interp->SetError(1, "CheckGCode", false, "Unable to open file");
        return interp->GetErrorText();
    }
    if (loaded == 0 && store->GetLoadError().isNotEmpty())
    {
        interp->SetError(1, "CheckGCode", false, "%s", store->GetLoadError().toRawUTF8());
        return interp->GetErrorText();
    }
    const int lines = store->BuildIndex();
    if (lines <= 0)
    {
        interp->SetError(1, "CheckGCode", false, lines == 0 ? "Program is empty" : "Unable to open file");
        return interp->GetErrorText();
    }
    InterpCls* global = InterpreterInstance;
    interp->Init(store.get(), global != nullptr ? &global->setup : nullptr, global);
    InterpSetup& s = interp->setup;
    s.saveOnEnd = false;
    s.machineMode = true;
    s.dialogsEnabled = false;
    s.messagesEnabled = false;
    s.scriptsEnabled = false;
    s.scriptKinematics = false;
    s.endRequired = false;
    s.loopLimit = 10;
    s.firstLine = 0;
    s.lastLine = 0;
    s.runMode = false;
    if (sourceKind == 0)
    {
        interp->state.OutOfProgramFlag = true;
        // A text is checked as it will run: after the lines run before it,
        // with the canned cycle they left in force.
        s.codeTextRun = true;
        if (global != nullptr) interp->state.cycle = global->state.cycle;
    }
    else
        s.codeTextRun = false;

    int rc = 0;
    while ((rc = interp->PrescanLine(4096)) == 0) {}
    if (rc != 1)
    {
        interp->ResetLevels();
        rc = interp->exec.Cmd_Program_Begin();
        if (rc == 0)
            while ((rc = interp->ProcessLine()) == 0) {}
        const int ended = interp->exec.Cmd_Program_End(rc);
        if (rc == -1 && ended != 0) rc = ended;
    }
    juce::String result = interp->GetErrorText();
    if (result.isEmpty() && rc == 1) result = "Unknown error!";
    return result;
}
}

int CheckGCodeWords(Interpreter::InterpCls& interp, int code, WordClaims& claims)
{
    return CheckGCodeWords(interp.block, interp, code, claims);
}

int CheckMCodeWords(Interpreter::InterpCls& interp, int code, WordClaims& claims)
{
    return CheckMCodeWords(interp.block, interp, code, claims);
}
