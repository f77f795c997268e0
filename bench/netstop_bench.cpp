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
//   BM_LostReplies/<one in>/<loops>: a program of <loops> loops of line, arc,
//     line, line at F3000 while the stand-in loses one reply in <one in> (0:
//     none): the run's time, the lost replies, and the stalls (gaps in the
//     point stream of 20 ms or more: their count, mean and longest).
//   BM_GiveUp: an idle controller falls silent: how long until the link
//     gives it up, and how many requests the silent controller received
//     meanwhile.
#include <benchmark/benchmark.h>
#include <algorithm>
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

// Line, arc, line, line at F3000, `loops` times, inside the default travel.
std::string LineArcLoops(int loops)
{
    return "G21 G90 G17\nG0 X10 Y10\nF3000\no100 repeat [" + std::to_string(loops)
         + "]\nG1 X160 Y10\nG3 X160 Y60 I0 J25\nG1 X10 Y60\nG1 X10 Y10\no100 endrepeat\nM2\n";
}

void BM_LostReplies(benchmark::State& state)
{
    const int oneIn = (int) state.range(0);
    const int loops = (int) state.range(1);
    // A gap this long is felt as a standstill (a controller cycle is 1 ms).
    constexpr int64_t stallCycles = 20;
    double seconds = 0, stalledSeconds = 0, longest = 0;
    int64_t stalls = 0, lost = 0;
    int n = 0;
    for (auto _ : state)
    {
        NetMachine m(128);
        if (!m.ok) { state.SkipWithError("the stand-in did not connect"); return; }
        LoadProgramText(LineArcLoops(loops));
        m.fake->LoseReplies(oneIn);
        const auto t0 = Clock::now();
        m.Run();
        if (!WaitFor([] { return done.load(); }, 600000)) { state.SkipWithError("the run did not finish"); return; }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        lost += m.fake->LostReplies();
        m.fake->LoseReplies(0);
        if (!WaitStandstill(*m.fake) || X(*m.fake) != 1000) { state.SkipWithError("the run did not end where it ends"); return; }
        for (int64_t gap : m.fake->Stalls())
        {
            if (gap < stallCycles) continue;
            ++stalls;
            const double s = gap * SettingsDataInstance.cycleTime;
            stalledSeconds += s;
            longest = std::max(longest, s);
        }
        ++n;
    }
    state.counters["run_s"] = n > 0 ? seconds / n : 0;
    state.counters["lost"] = n > 0 ? (double) lost / n : 0;
    state.counters["stalls"] = n > 0 ? (double) stalls / n : 0;
    state.counters["stall_mean_s"] = stalls > 0 ? stalledSeconds / (double) stalls : 0;
    state.counters["stall_max_s"] = longest;
}

void BM_GiveUp(benchmark::State& state)
{
    double seconds = 0, requests = 0;
    int n = 0;
    for (auto _ : state)
    {
        NetMachine m(128);
        if (!m.ok) { state.SkipWithError("the stand-in did not connect"); return; }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int64_t before = m.fake->RequestsArrived();
        const auto t0 = Clock::now();
        m.fake->SetSilent(true);
        if (!WaitFor([] { return !ControllerStateInstance->IsConnected(); }, 60000))
        {
            state.SkipWithError("the silent controller was never given up");
            return;
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        requests += (double) (m.fake->RequestsArrived() - before);
        ++n;
    }
    state.counters["give_up_s"] = n > 0 ? seconds / n : 0;
    state.counters["requests"] = n > 0 ? requests / n : 0;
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
// One in 50 costs the old link about a second a loss: fewer loops keep it short.
BENCHMARK(BM_LostReplies)->Args({ 0, 5 })->Args({ 500, 5 })->Args({ 50, 2 })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GiveUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
