// The trajectory planner alone on a long program: 100,000 short feed moves
// along a large circle, every 50th move a tangent arc, look-ahead 500 records,
// 1 ms cycle. Reports the real-time factor (seconds of motion planned per
// CPU second), the longest and the 99.9th-percentile single step, and the
// memory the planner's input takes: the ring, whatever the program's length.
#include <benchmark/benchmark.h>
#include "CircleProgram.h"
#include "PlannerRing.h"
#include "motion/planner/PlannerSettings.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int moves = 100000;

/// The planner's input record: what the run sets; every other field zero.
PlannerSettings Configure(int readAhead)
{
    PlannerSettings s;
    s.cycleTime = 0.001;
    s.readAhead = readAhead;
    s.motorBacklashType = 0;
    s.speedFeedOverride = s.speedTraverseOverride = 1.0;
    s.motionMaxSpeed = 100;
    s.motionMaxAcceleration = s.motionMaxDeceleration = 500;
    for (int i = 0; i < 9; ++i)
    {
        s.motorMaxSpeed[i] = 100;
        s.motorMaxAcceleration[i] = s.motorMaxDeceleration[i] = 1000;
    }
    for (int g = 0; g < 3; ++g) s.motionJoinAngle[g] = 0.05;
    return s;
}


void BM_PlannerLongProgram(benchmark::State& state)
{
    const int readAhead = static_cast<int>(state.range(0));
    PlannerSettings settings = Configure(readAhead);
    // A ring large enough that the look-ahead, not half the ring, ends windows.
    const int slots = std::max(2048, 4 * readAhead);
    double rtFactor = 0, maxStepUs = 0, p999Us = 0, points = 0;
    for (auto _ : state)
    {
        PlannerRing ring(slots, &settings);
        PlannerRing::Current() = &ring;
        ring.keepSent = false;
        ring.generator = CircleProgram(moves);
        Interpolator_v1 planner(&ring);
        std::vector<float> stepUs;
        stepUs.reserve(4000000);
        ring.Feed();
        double planning = 0.0;   // seconds inside SwitchState only
        for (;;)
        {
            const auto a = std::chrono::steady_clock::now();
            const int s = planner.SwitchState();
            const auto b = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(b - a).count();
            planning += us * 1e-6;
            stepUs.push_back(static_cast<float>(us));
            ring.Feed();
            if (s > MotionCmd::StateInterpolate)
                break;
        }
        if (planner.state != MotionCmd::StateFinish)
            state.SkipWithError("the run did not finish");
        points = double(ring.pointCount);
        rtFactor = points * settings.cycleTime / planning;
        std::sort(stepUs.begin(), stepUs.end());
        maxStepUs = stepUs.back();
        p999Us = stepUs[static_cast<size_t>(double(stepUs.size()) * 0.999)];
    }
    state.counters["points"] = points;
    state.counters["realtime_factor"] = rtFactor;
    state.counters["max_step_us"] = maxStepUs;
    state.counters["p99.9_step_us"] = p999Us;
    state.counters["ring_bytes"] = double(slots) * double(sizeof(MotionCmd::Data));
}
// 500 is the default look-ahead; 10000 the largest the settings allow.
BENCHMARK(BM_PlannerLongProgram)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_MAIN();
