// Whole programs: the input is loaded as a program and run to its end as the
// motion engine runs it (motion records) and as the preview builder does
// (preview points), each with a budget of records after which the consumer
// refuses and the run stops. No files are written: the tables and parameters
// are not saved at program end.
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

void Run(Interpreter::LineListCls& program, bool preview)
{
    // A fresh program-wide interpreter for every run: nothing one input
    // changes (tables, parameters) carries over to the next.
    auto global = std::make_unique<Interpreter::InterpCls>();
    global->Init(nullptr, nullptr, nullptr);
    Interpreter::InterpreterInstance = global.get();
    Budget budget;
    std::unique_ptr<Interpreter::InterpCls> previewInterp;
    Interpreter::InterpCls* interp = global.get();
    if (preview)
    {
        previewInterp = std::make_unique<Interpreter::InterpCls>();
        interp = previewInterp.get();
        interp->Init(&program, &global->setup, global.get());
        interp->transform.CopyFrom(global->transform);
        interp->SetPreviewCallback(&budget, TakePoint, SettingsDataInstance.displayResolution);
    }
    else
    {
        interp->Init(&program, &global->setup, global.get());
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
    Interpreter::LineListCls program;
    if (program.LoadFromMemory(data, static_cast<int64_t>(size), L"fuzz.nc") <= 0) return 0;
    program.BuildIndex();
    Run(program, false);
    Run(program, true);
    return 0;
}
