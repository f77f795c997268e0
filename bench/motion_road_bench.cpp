// The motion road with the recording controller: a 100,000-line program runs
// through the interpreter, the ring buffer, the interpolator, the output and
// the controller-state object on the engine thread. Reported per run: points
// per CPU second (all threads of the process), and the engine's cost per turn
// of its loop on a program whose lines emit no motion (the turn's own work:
// polling the controller, checking the connection and the buffer, reacting to
// the interpolator, executing one trivial line).
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include "HeadlessMachine.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "fakes/RecordingController.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"

namespace
{
std::atomic<bool> done { false };
void Completed() { done = true; }

double CpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

void LoadProgram(bool moves)
{
    auto* store = Interpreter::ProgramStoreInstance;
    store->Clear();
    store->AddLineString("G21 G90 G1 F600");
    for (int i = 0; i < 100000; ++i)
    {
        // Moves of 0.05 mm at 10 mm/s: five points each, with a corner every line.
        char line[64];
        if (moves)
            std::snprintf(line, sizeof line, "X%.2f Y%.2f", (i / 2) * 0.05, ((i + 1) / 2) * 0.05);
        else
            std::snprintf(line, sizeof line, "#1=%d", i);
        store->AddLineString(line);
    }
    store->AddLineString("M2");
    store->BuildIndex();
}

void Road(benchmark::State& state, bool moves)
{
    vtrun::HeadlessMachine machine;
    if (! machine.Start(nullptr))
    {
        state.SkipWithError("the headless machine did not start");
        return;
    }
    LoadProgram(moves);
    double cpu = 0;
    int64_t points = 0, turns = 0;
    for (auto _ : state)
    {
        auto rec = std::make_unique<RecordingController>(*ControllerStateInstance, "", "");
        RecordingController* r = rec.get();
        machine.Open(std::move(rec));
        while (MotionEngineInstance->GetTurnCount() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = false;
        const int64_t turns0 = MotionEngineInstance->GetTurnCount();
        const double cpu0 = CpuSeconds();
        MotionEngineInstance->Start(Completed, 0, 0, 1, {});
        while (! done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        cpu += CpuSeconds() - cpu0;
        turns += MotionEngineInstance->GetTurnCount() - turns0;
        points += r->GetPoints();
        ControllerStateInstance->Close();
    }
    state.counters["points"] = benchmark::Counter((double) points, benchmark::Counter::kAvgIterations);
    state.counters["points_per_cpu_s"] = cpu > 0 ? (double) points / cpu : 0;
    state.counters["turns"] = benchmark::Counter((double) turns, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ns_per_turn"] = turns > 0 ? cpu * 1e9 / (double) turns : 0;
}

void BM_RoadMoves(benchmark::State& state) { Road(state, true); }
void BM_RoadTurnsWithoutMotion(benchmark::State& state) { Road(state, false); }
}

BENCHMARK(BM_RoadMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RoadTurnsWithoutMotion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
