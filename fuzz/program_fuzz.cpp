// Whole programs: the input is loaded as a program and run to its end as the
// motion engine runs it (motion records) and as the preview builder does
// (preview points), each with a budget of records after which the consumer
// refuses and the run stops. No files are written: the tables and parameters
// are not saved at program end.
//
// Each input costs well under a millisecond: no file, no interpreter built.
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include "interpreter/RunProgram.h"
#include "core/SettingsData.h"
#include <memory>

namespace
{
constexpr long recordBudget = 20000;

struct Budget
{
    long count = 0;
};

bool TakeRecord(void* user, MotionCmd::Data*)
{
    return ++static_cast<Budget*>(user)->count <= recordBudget;
}

bool TakePoint(void* user, int, const AxisVec*, int, double)
{
    return ++static_cast<Budget*>(user)->count <= recordBudget;
}

void SetRunOptions(InterpSetup& s, bool preview)
{
    s.saveOnEnd = false;
    s.machineMode = !preview;
    s.dialogsEnabled = false;
    s.messagesEnabled = !preview;
    s.scriptsEnabled = false;
    s.scriptKinematics = false;
    s.endRequired = false;
    s.loopLimit = preview ? SettingsDataInstance.displayLoopLimit : 1000;
    s.firstLine = 0;
    s.lastLine = 0;
    s.runMode = !preview;
}

// The program-wide interpreter and the preview's, each a third of a megabyte
// that the sanitizer maps and clears: built once, and returned to their fresh
// state for every input (Init resets the state; the tables and the
// transformation, which a program may change, are cleared here), so that
// nothing one input changes carries over to the next.
Interpreter::InterpCls& Global()
{
    static Interpreter::InterpCls* global = new Interpreter::InterpCls();
    return *global;
}

Interpreter::InterpCls& Preview()
{
    static Interpreter::InterpCls* preview = new Interpreter::InterpCls();
    return *preview;
}

void Run(Interpreter::LineListCls& program, bool preview)
{
    Interpreter::InterpCls& global = Global();
    global.setup.tools.Clear();
    global.setup.coordSystems.Clear();
    global.setup.toolTableChanged = global.setup.coordSystemsChanged = false;
    global.transform.Reset();
    global.Init(nullptr, nullptr, nullptr);
    Interpreter::InterpreterInstance = &global;
    Budget budget;
    Interpreter::InterpCls* interp = &global;
    if (preview)
    {
        interp = &Preview();
        interp->Init(&program, &global.setup, &global);
        interp->transform.CopyFrom(global.transform);
        interp->SetPreviewCallback(&budget, TakePoint, SettingsDataInstance.displayResolution);
    }
    else
    {
        interp->Init(&program, &global.setup, &global);
        interp->SetMotionCallback(&budget, TakeRecord);
    }
    SetRunOptions(interp->setup, preview);
    const int rc = Interpreter::RunProgram(*interp);
    if (rc != -1) (void) interp->GetErrorText();
    Interpreter::InterpreterInstance = nullptr;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const Fuzz::Input in(data, size);
    Interpreter::LineListCls program;
    if (program.LoadFromMemory(in.data(), static_cast<int64_t>(in.size()), L"fuzz.nc") <= 0) return 0;
    program.BuildIndex();
    Run(program, false);
    Run(program, true);
    return 0;
}
