#pragma once
// Shared by the script tests: running script text in a context and reading
// back what it computed, and running whole programs with scripts on.

#include "InterpTestSupport.h"
#include "interpreter/RunProgram.h"
#include "interpreter/script/ScriptContext.h"
#include "record/MotionCmd.h"
#include "core/AppServices.h"
#include "LogCapture.h"
#include "core/SettingsData.h"
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ScriptTest
{
/// Log lines posted while it lives (the main form's log stand-in).
using ::LogCapture;

/// Runs the text as one complete script: "" on success, else the error text.
inline std::string Run(ScriptContext& context, const std::string& script)
{
    context.AddSourceLine(script.data(), static_cast<int>(script.size()));
    return context.FinishAndRun() ? std::string() : std::string(context.GetErrorText());
}

/// A JavaScript expression's number, through the owner's #1.
inline double Number(Interpreter::InterpCls& interp, const std::string& expression)
{
    interp.state.params[1] = -12345.0;
    const std::string error = Run(interp.script, "Program.SetParam(1, " + expression + ")");
    return error.empty() ? interp.state.params[1] : -12345.0;
}

/// A JavaScript expression's text, through the G-code output list.
inline std::string Text(ScriptContext& context, const std::string& expression)
{
    const std::string error = Run(context, "GCode.Clear(); GCode.Add(String(" + expression + "))");
    if (!error.empty()) return "error: " + error;
    return context.TakeOutputLine();
}

/// A whole program run with scripts on, keeping the end points of moves.
struct ProgramRun
{
    std::unique_ptr<Interpreter::InterpCls> interp;
    Interpreter::LineListCls program;
    std::vector<AxisVec> moveEnds;
    int rc = 0;
    std::string Message() const { return interp->error.message; }

    static bool Collect(void* user, MotionCmd::Data* record)
    {
        auto* run = static_cast<ProgramRun*>(user);
        if (record->type == MotionCmd::MoveTraverse || record->type == MotionCmd::MoveLine)
        {
            AxisVec end;
            for (int i = 0; i < AxisVec::Count; ++i) end.axis[i] = record->move.position[i];
            run->moveEnds.push_back(end);
        }
        return true;
    }

    explicit ProgramRun(std::initializer_list<const char*> lines, bool scripts = true)
    {
        InterpTest::LoadSettingsDefaults();
        InitCodeTables();
        for (const char* l : lines) program.AddLine(static_cast<int>(std::strlen(l)), l);
        program.BuildIndex();
        interp = std::make_unique<Interpreter::InterpCls>();
        interp->Init(&program, nullptr, nullptr);
        interp->SetMotionCallback(this, &Collect);
        interp->setup.scriptsEnabled = scripts;
        rc = Interpreter::RunProgram(*interp);
    }
};
}
