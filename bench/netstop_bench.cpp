// Stop, Pause and smoothness on a network controller (the test tools' stand-in
// on loopback). Whatever the run has queued in the controller's buffer is
// motion the machine still makes after a Stop or a Pause before it starts to
// brake; the same queue is the cushion that keeps the point stream going while
// the engine thread is late. Both sides, over the share of the controller's
// buffer a run may use (the setting deviceBuffer):
//   BM_StopTravel/<share>/<feed>/<pause>: travel (mm) and time (s) from the
//     request to standstill, on a long G1 at full feed; with braking_mm and
//     braking_s, what the deceleration alone needs.
//   BM_Smoothness/<share>/<busy threads>: controller cycles the point stream
//     left empty (stalls) during a program of short moves, with that many
//     threads spinning on the machine's cores (0: no load; -1: one per core).
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "HeadlessMachine.h"
#include "ProgramText.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "fakes/FakeUdpController.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include "motion/engine/MotionInstances.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::atomic<bool> done { false };
void Completed() { done = true; }

class QuietHost : public MotionEngineHost
{
public:
    void ShowAlert(bool, const juce::String&, const juce::String& text) override
    {
        std::fprintf(stderr, "alert: %s\n", text.toRawUTF8());
        if (MotionEngineInstance != nullptr) MotionEngineInstance->AlertClosed();
    }
    void RefreshCommands() override {}
    juce::String GetCommandScript(int) override { return {}; }
};

bool WaitFor(const std::function<bool()>& pred, int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred())
    {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int32_t X(const FakeUdpController& f)
{
    int32_t p[9];
    f.Position(p);
    return p[0];
}

// The headless machine on a fresh stand-in, with the buffer share set.
struct NetMachine
{
    QuietHost host;
    vtrun::HeadlessMachine machine;
    std::unique_ptr<FakeUdpController> fake;
    SettingsData saved;
    bool ok = false;

    explicit NetMachine(int share)
    {
        MotionEngineHostInstance = &host;
        if (!machine.Start(nullptr)) return;
        saved = SettingsDataInstance;
        SettingsDataInstance.deviceBuffer = share;
        SettingsHandOut::HandOut();
        fake = std::make_unique<FakeUdpController>();
        std::string why;
        auto c = ControllerState::CreateController(*ControllerStateInstance, ControllerState::Network, 49, -1,
                                                   "127.0.0.1", fake->Port(), why);
        ok = c != nullptr && machine.Open(std::move(c));
    }
    ~NetMachine()
    {
        machine.Stop();
        SettingsDataInstance = saved;
        SettingsHandOut::HandOut();
        MotionEngineHostInstance = nullptr;
    }
    bool Run()
    {
        done = false;
        return MotionEngineInstance->Start(Completed, 0, 0, 1, {});
    }
};

// The machine stands still once the stand-in has nothing queued and its
// position has not changed for 100 ms.
bool WaitStandstill(const FakeUdpController& f)
{
    return WaitFor([&] { return f.Idle() && Clock::now() - f.LastMoved() > std::chrono::milliseconds(100); }, 20000);
}

void BM_StopTravel(benchmark::State& state)
{
    const int share = (int) state.range(0);
    const double feed = (double) state.range(1);
    const bool pause = state.range(2) != 0;
    double travel = 0, seconds = 0;
    int n = 0;
    for (auto _ : state)
    {
        NetMachine m(share);
        if (!m.ok) { state.SkipWithError("the stand-in did not connect"); return; }
        char program[96];
        std::snprintf(program, sizeof program, "G21 G90\nG1 X190 F%.0f\nM2\n", feed);
        LoadProgramText(program);
        m.Run();
        // Past the acceleration, at full feed: twice the braking distance in.
        const double a = SettingsDataInstance.motionMaxAcceleration > 0 ? SettingsDataInstance.motionMaxAcceleration : 25.0;
        const double v = feed / 60.0;
        const int32_t at = (int32_t) std::lround((v * v / a + 2.0) * SettingsDataInstance.motorStepsPerUnit[0]);
        if (!WaitFor([&] { return X(*m.fake) >= at; }, 30000)) { state.SkipWithError("the run did not reach full feed"); return; }
        const int32_t from = X(*m.fake);
        const auto t0 = Clock::now();
        if (pause) eng_SetCtrlPauseBegin();
        else eng_SetCtrlStopSoftBegin();
        if (!WaitStandstill(*m.fake)) { state.SkipWithError("the machine did not come to rest"); return; }
        travel += (X(*m.fake) - from) / SettingsDataInstance.motorStepsPerUnit[0];
        seconds += std::chrono::duration<double>(m.fake->LastMoved() - t0).count();
        ++n;
        if (pause) eng_SetCtrlStopSoftBegin();
        WaitFor([] { return done.load(); }, 20000);
    }
    const double dec = SettingsDataInstance.motionMaxDeceleration > 0 ? SettingsDataInstance.motionMaxDeceleration : 25.0;
    const double v = feed / 60.0;
    state.counters["travel_mm"] = n > 0 ? travel / n : 0;
    state.counters["standstill_s"] = n > 0 ? seconds / n : 0;
    state.counters["braking_mm"] = v * v / (2 * dec);
    state.counters["braking_s"] = v / dec;
}

// Short moves along a circle at F1500, inside the default travel, so the engine plans and sends records
// all the time.
std::string ShortMoves()
{
    std::string p = "G21 G90\nG0 X150 Y100\nG1 F1500\n";
    const double step = 0.2, r = 50;
    const int moves = 600;
    for (int i = 1; i <= moves; ++i)
    {
        const double t = i * step / r;
        char line[64];
        std::snprintf(line, sizeof line, "X%.4f Y%.4f\n", 100 + r * std::cos(t), 100 + r * std::sin(t));
        p += line;
    }
    return p + "M2\n";
}

void BM_Smoothness(benchmark::State& state)
{
    const int share = (int) state.range(0);
    const int busy = state.range(1) < 0 ? (int) std::thread::hardware_concurrency() : (int) state.range(1);
    const std::string program = ShortMoves();
    int64_t starved = 0;
    int n = 0;
    for (auto _ : state)
    {
        NetMachine m(share);
        if (!m.ok) { state.SkipWithError("the stand-in did not connect"); return; }
        LoadProgramText(program);
        std::atomic<bool> spin { true };
        std::vector<std::thread> load;
        for (int i = 0; i < busy; ++i)
            load.emplace_back([&spin] {
                volatile uint64_t x = 0;
                while (spin.load(std::memory_order_relaxed)) x = x + 1;
            });
        m.Run();
        const bool finished = WaitFor([] { return done.load(); }, 60000);
        spin = false;
        for (auto& t : load) t.join();
        if (!finished) { state.SkipWithError("the run did not finish"); return; }
        starved += m.fake->StarvedCycles();
        ++n;
    }
    state.counters["stalled_cycles"] = n > 0 ? (double) starved / n : 0;
}

void StopArgs(benchmark::internal::Benchmark* b)
{
    for (int pause : { 0, 1 })
        for (int feed : { 300, 1500 })
            for (int share : { 4, 8, 16, 32, 64, 128 })
                b->Args({ share, feed, pause });
}

void SmoothArgs(benchmark::internal::Benchmark* b)
{
    for (int busy : { 0, -1 })
        for (int share : { 4, 8, 16, 32, 64, 128 })
            b->Args({ share, busy });
}
}

BENCHMARK(BM_StopTravel)->Apply(StopArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Smoothness)->Apply(SmoothArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
