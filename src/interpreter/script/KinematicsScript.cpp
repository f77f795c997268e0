/*
 * Owns the single program-wide script context, fills a context from a file and forwards axis calls
 * to the shared one. MakeKinematicsScript has to run before ScriptKinematicsCall can succeed;
 * until then, and after DeleteKinematicsScript, every call answers 1. LoadKinematicsScript works
 * on whichever context it is handed.
 */
#include "interpreter/script/KinematicsScript.h"
#include "interpreter/script/ScriptContext.h"
#include "core/AppServices.h"

ScriptContext* KinematicsScriptInstance = nullptr;

ScriptContext& MakeKinematicsScript()
{
    if (KinematicsScriptInstance == nullptr)
        KinematicsScriptInstance = new ScriptContext(nullptr, true, true, false, false, false);
    return *KinematicsScriptInstance;
}

void DeleteKinematicsScript()
{
    delete KinematicsScriptInstance;
    KinematicsScriptInstance = nullptr;
}

bool LoadKinematicsScript(ScriptContext& context, const wchar_t* path)
{
    context.Reset();
    Interpreter::LineListCls& source = context.GetSource();
    if (path != nullptr) source.LoadFromWidePath(path);
    source.BuildIndex();
    // Leaves the context freshly reset, so it does not count as having run and a later axis call
    // on it answers 1.
    if (source.GetLineCount() <= 0) return false;
    if (context.FinishSource() && context.Run()) return true;
    // Keep the reason for the log: Reset clears it.
    const std::string why = context.GetErrorText();
    context.Reset();
    AppServices::LogAdd("ERROR: Kinematics failed to initialize");
    if (!why.empty()) AppServices::LogAdd(why);
    return false;
}

int ScriptKinematicsCall(bool enabled, const char* function, AxisVec& first, AxisVec& second)
{
    if (!enabled || KinematicsScriptInstance == nullptr) return 1;
    return KinematicsScriptInstance->CallAxisFunction(function, first, second);
}
