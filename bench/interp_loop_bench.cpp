// A loop of 1,000,000 passes, each calling a small subroutine with two
// arguments, run through the interpreter as the motion engine runs a program.
// Every pass executes 7 lines (repeat, call, sub, the body, endsub, the
// counter, endrepeat); the report gives the lines executed per second.
//
// The argument is the number of filler lines between the subroutine and the
// loop. A loop jump and a call go straight to their line, so the rate does not
// depend on it; a pass that searched the program for its target would slow
// down with every filler line.
#include "command/settings/SettingsHandOut.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "core/SettingsData.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace
{
constexpr int passes = 1000000;
constexpr int linesPerPass = 7;

void Add(Interpreter::LineListCls& store, const char* text)
{
    store.AddLine(static_cast<int>(std::strlen(text)), text);
}

void MakeLoopProgram(Interpreter::LineListCls& store, int filler)
{
    Add(store, "G21 G90");
    Add(store, "O<add> sub");
    Add(store, "  #40 = [#40 + #1 * #2]");
    Add(store, "O<add> endsub [#40]");
    for (int i = 0; i < filler; ++i) Add(store, "G0 X1 Y2 (filler between the subroutine and the loop)");
    Add(store, "O1 repeat [1000000]");
    Add(store, "  O<add> call [#41] [2]");
    Add(store, "  #41 = [#41 + 1]");
    Add(store, "O1 endrepeat");
    Add(store, "M30");
    store.BuildIndex();
}

bool Count(void* user, MotionCmd::Data*)
{
    ++*static_cast<long*>(user);
    return true;
}

void BM_LoopCallingASubroutine(benchmark::State& state)
{
    static const bool settings = (SettingsData::Load(), SettingsHandOut::HandOut(), true);
    (void)settings;
    InitCodeTables();
    Interpreter::LineListCls store;
    const int filler = static_cast<int>(state.range(0));
    MakeLoopProgram(store, filler);
    auto interp = std::make_unique<Interpreter::InterpCls>();
    long records = 0;
    long executed = 0;
    for (auto _ : state)
    {
        interp->Init(&store, nullptr, nullptr);
        interp->SetMotionCallback(&records, Count);
        interp->setup.machineMode = true;
        interp->setup.runMode = true;
        int rc;
        while ((rc = interp->PrescanLine()) == 0) {}
        interp->ResetLevels();
        rc = interp->exec.Cmd_Program_Begin();
        executed = 0;
        while (rc == 0 && (rc = interp->ProcessLine()) == 0) ++executed;
        interp->exec.Cmd_Program_End(rc);
        if (rc != -1 || interp->state.params[41] != passes)
        {
            state.SkipWithError(interp->GetErrorText().toRawUTF8());
            return;
        }
    }
    const long loopLines = executed - filler;
    state.SetItemsProcessed(state.iterations() * executed);
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(executed),
                                                       benchmark::Counter::kIsIterationInvariantRate);
    // Lines read per pass of the loop: 7 when nothing is searched.
    state.counters["lines_per_pass"] = static_cast<double>(loopLines) / passes;
    state.counters["expected_per_pass"] = linesPerPass;
}
}

BENCHMARK(BM_LoopCallingASubroutine)->Arg(0)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
