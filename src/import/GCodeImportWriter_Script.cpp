// The writer's side of the import script: starting and ending the engine,
// calling hooks, and the output of the script's native functions.
#include "import/GCodeImportWriter.h"
#include "core/Axis.h"
#include "import/ImportScriptEngine.h"
#include "core/Tolerance.h"

void GCodeImportWriter::StartScript()
{
    ImportScriptEngine::Start start = ImportScriptEngine::Start::NoEngine;
    juce::String error;
    for (int a = 0; a < AxisVec::Count; ++a) scriptPosition.axis[a] = current.axis[a] * Scale;
    engine = ImportScriptEngine::Create(*this, start, error);
    switch (start)
    {
        case ImportScriptEngine::Start::Running:
        {
            const std::string path = name.toStdString().substr(0, 1039);
            const ImportScriptEngine::Arg arg = ImportScriptEngine::Arg::Text(path);
            juce::String message;
            if (engine->Call("onImportHeader", &arg, 1, message) == ImportScriptEngine::Result::Failed)
                ScriptFailure(message);
            break;
        }
        case ImportScriptEngine::Start::NoEngine:
            AddLine("; Script error : Failed to create a script engine");
            break;
        case ImportScriptEngine::Start::ScriptFailed:
            // The user asked for the script's output: a program without it
            // is not the one asked for.
            ScriptFailure(error);
            break;
        case ImportScriptEngine::Start::NoScript:
            break;
    }
}

void GCodeImportWriter::DestroyScript()
{
    engine.reset();
}

bool GCodeImportWriter::CallHook(const char* hook, const double* args, int count)
{
    if (!engine) return false;
    ImportScriptEngine::Arg list[9];
    for (int i = 0; i < count && i < 9; ++i) list[i] = ImportScriptEngine::Arg::Number(args[i]);
    juce::String message;
    const auto result = engine->Call(hook, list, count, message);
    if (result == ImportScriptEngine::Result::Failed)
    {
        ScriptFailure(message);
        // The failed step writes nothing more: the output has ended.
        return true;
    }
    return result == ImportScriptEngine::Result::True;
}

void GCodeImportWriter::ScriptFailure(const juce::String& message)
{
    // A hook that throws or runs away would leave a program that silently
    // lacks what the script was meant to write: the import ends here, with
    // the reason as the last line, and the heap is freed.
    length = 0;
    AddText(";Script error: %s", message.toRawUTF8());
    EndLine();
    failed = true;
    failureText = message;
    DestroyScript();
}

void GCodeImportWriter::ScriptMove(bool feed, double speed)
{
    bool changed[9] = {};
    bool any = false;
    for (int a = 0; a < AxisVec::Count; ++a)
    {
        const double v = scriptPosition.axis[a];
        if (!AxisVec::IsSetValue(v)) continue;
        changed[a] = Differs(current.axis[a], v, Tolerance::SamePosition);
        any = any || changed[a];
    }
    if (!any) return;
    AddText("%s", feed ? "G01" : "G00");
    for (int a = 0; a < AxisVec::Count; ++a)
    {
        if (!changed[a]) continue;
        AddText(" ");
        AxisLetter(Axis::Letters[a]);
        AppendNumber(scriptPosition.axis[a]);
        current.axis[a] = scriptPosition.axis[a];
    }
    if (feed && speed != currentFeed)
    {
        AddText(" F");
        AppendNumber(speed);
        currentFeed = speed;
    }
    EndLine();
}

void GCodeImportWriter::ScriptSpindleOn(double speed)
{
    if (!spindleOn)
    {
        SpindleStartWords(speed, "M3");
        return;
    }
    if (speed > 0 && speed != spindleSpeed)
    {
        AddText("S");
        AppendNumber(speed);
        EndLine();
        spindleSpeed = speed;
    }
}

void GCodeImportWriter::ScriptSpindleOff()
{
    if (!spindleOn) return;
    AddText("M5");
    EndLine();
    spindleOn = false;
}

void GCodeImportWriter::ScriptFloodOn()
{
    if (floodOn) return;
    AddText("M8");
    EndLine();
    floodOn = true;
}

void GCodeImportWriter::ScriptMistOn()
{
    if (mistOn) return;
    AddText("M7");
    EndLine();
    mistOn = true;
}

void GCodeImportWriter::ScriptMistFloodOff()
{
    if (!floodOn && !mistOn) return;
    AddText("M9");
    EndLine();
    floodOn = mistOn = false;
}
