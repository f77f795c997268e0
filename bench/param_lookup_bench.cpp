// System parameter reads: GetLookupParam alone (the value panels' case, one
// slot of the modal state, one of the settings record, one behind the
// controller view) and a read by name through a global table holding all 513
// declarations (a program's #<_x>). allocs_per_read counts operator new calls
// per read: a read must not allocate.
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/tables/SystemParamTable.h"
#include <benchmark/benchmark.h>
#include <memory>
#include "CountingAllocator.h"

namespace
{
    std::unique_ptr<Interpreter::InterpCls> Prepared()
    {
        InitCodeTables();
        auto interp = std::make_unique<Interpreter::InterpCls>();
        interp->Init(nullptr, nullptr, nullptr);
        SystemParamTable::Declare(interp->state.globals, 0.0);
        return interp;
    }

    void BM_GetLookupParam(benchmark::State& state)
    {
        auto interp = Prepared();
        const int slot = static_cast<int>(state.range(0));
        const long before = CountingAllocator::Count();
        for (auto _ : state)
            benchmark::DoNotOptimize(interp->lookup.GetLookupParam(slot));
        state.SetItemsProcessed(state.iterations());
        state.counters["allocs_per_read"] =
            static_cast<double>(CountingAllocator::Count() - before) / static_cast<double>(state.iterations());
    }
    // _units (modal state), _motorspu_x (settings record), _hw_input (controller view)
    BENCHMARK(BM_GetLookupParam)->Arg(38)->Arg(294)->Arg(214);

    void BM_ReadByName(benchmark::State& state)
    {
        auto interp = Prepared();
        NamedParamTable& globals = interp->state.globals;
        // The first read moves the entry to the front, as a program's loop does.
        const char* const names[2] = { "_x", "_hw_motor_w" };
        const char* name = names[state.range(0)];
        const long before = CountingAllocator::Count();
        for (auto _ : state)
            benchmark::DoNotOptimize(globals.GetValue(name));
        state.SetItemsProcessed(state.iterations());
        state.counters["allocs_per_read"] =
            static_cast<double>(CountingAllocator::Count() - before) / static_cast<double>(state.iterations());
    }
    BENCHMARK(BM_ReadByName)->Arg(0)->Arg(1);
}

BENCHMARK_MAIN();
