#pragma once
// Shared by the benchmarks that run whole programs: one pass as the motion
// engine drives the interpreter, with a consumer that only counts records.

#include "interpreter/InterpCls.h"
#include "interpreter/RunProgram.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace InterpBench
{
inline void Add(Interpreter::LineListCls& store, const char* text)
{
    store.AddLine(static_cast<int>(std::strlen(text)), text);
}

inline bool Count(void* user, MotionCmd::Data*)
{
    ++*static_cast<long*>(user);
    return true;
}

/// Runs the store's program once with the motion engine's options; false (and
/// the benchmark marked failed) when the run does not end normally.
inline bool RunPass(benchmark::State& state, Interpreter::InterpCls& interp, Interpreter::LineListCls& store,
                    long& records)
{
    records = 0;
    interp.Init(&store, nullptr, nullptr);
    interp.SetMotionCallback(&records, Count);
    interp.setup.saveOnEnd = true;
    interp.setup.machineMode = true;
    interp.setup.runMode = true;
    if (Interpreter::RunProgram(interp) == -1) return true;
    state.SkipWithError(interp.GetErrorText().toRawUTF8());
    return false;
}

/// Lines per second and the last pass's record count.
inline void LineCounters(benchmark::State& state, const Interpreter::LineListCls& store, long records)
{
    state.SetItemsProcessed(state.iterations() * store.GetLineCount());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(store.GetLineCount()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = static_cast<double>(records);
}
}
