#pragma once
// Shared by the line-execution tests: runs program lines through a private
// interpreter in the drivers' calling order and keeps every record emitted.

#include "InterpTestSupport.h"
#include "interpreter/RunProgram.h"
#include "record/MotionCmd.h"
#include "core/SettingsData.h"
#include <functional>
#include <string>
#include <vector>

namespace ExecTest
{
struct Run
{
    std::unique_ptr<Interpreter::InterpCls> interp;
    Interpreter::LineListCls program;
    std::vector<MotionCmd::Data> records;
    int rc = 0;
    /// The consumer refuses its call number `refuseCall` (0 = the first; -1: none).
    int refuseCall = -1;
    int calls = 0;

    std::string Error() const { return interp->GetErrorText().toStdString(); }
    std::string Message() const { return interp->error.message; }
    /// The records of one kind, in order.
    std::vector<const MotionCmd::Data*> Of(MotionCmd::Type type) const
    {
        std::vector<const MotionCmd::Data*> out;
        for (const MotionCmd::Data& r : records)
            if (r.type == type) out.push_back(&r);
        return out;
    }
};

inline bool Collect(void* user, MotionCmd::Data* record)
{
    auto* run = static_cast<Run*>(user);
    if (run->calls++ == run->refuseCall) return false;
    run->records.push_back(*record);
    return true;
}

/// A fresh interpreter with the lines as its program and a collecting motion
/// consumer, prepared but not run (for tests that set options first).
inline std::unique_ptr<Run> Prepare(const std::vector<const char*>& lines)
{
    // The settings record's defaults (feed, traverse speed, merge tolerance).
    InterpTest::LoadSettingsDefaults();
    auto run = std::make_unique<Run>();
    InitCodeTables();
    for (const char* l : lines) run->program.AddLine(static_cast<int>(std::strlen(l)), l);
    run->program.BuildIndex();
    run->interp = std::make_unique<Interpreter::InterpCls>();
    run->interp->Init(&run->program, nullptr, nullptr);
    run->interp->SetMotionCallback(run.get(), Collect);
    return run;
}

/// Prepares and runs the lines to the end; `setup` may change the
/// interpreter before the run.
inline std::unique_ptr<Run> Lines(const std::vector<const char*>& lines,
                                  const std::function<void(Interpreter::InterpCls&)>& setup = {})
{
    auto run = Prepare(lines);
    if (setup) setup(*run->interp);
    run->rc = Interpreter::RunProgram(*run->interp);
    return run;
}

/// A height map of four corners on the plane Z = 0.1 X + 0.05 Y, which the
/// grid's interpolation gives back exactly everywhere inside.
inline void TiltedGrid(Interpreter::InterpCls& interp)
{
    for (double x : { -20.0, 40.0 })
        for (double y : { -20.0, 40.0 })
        {
            AxisVec p;
            p.Clear();
            p.Set(x, y, 0.1 * x + 0.05 * y, 0, 0, 0, 0, 0, 0);
            interp.transform.AddWarpPoint(p);
        }
}

inline AxisVec End(const MotionCmd::Data& r)
{
    AxisVec v;
    for (int i = 0; i < 9; ++i) v.axis[i] = r.move.position[i];
    return v;
}

inline AxisVec Start(const MotionCmd::Data& r)
{
    AxisVec v;
    for (int i = 0; i < 9; ++i) v.axis[i] = r.move.startPosition[i];
    return v;
}
}
