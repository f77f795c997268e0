// The motor-space planner against the default one on the same long program:
// 20,000 short feed moves along a large circle (every 50th a tangent arc), an
// H-bot's motors for the motor-space planner and the axes themselves for the
// default one, 1 ms cycle. Reports the real-time factor (seconds of motion
// planned per CPU second) and the longest single step.
#include <benchmark/benchmark.h>
#include "CircleProgram.h"
#include "PlannerRing.h"
#include "motion/planner/PlannerSettings.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_HBot.h"
#include "motion/motorplan/Interpolator_v2.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int moves = 20000;

/// The planner's input record: what the run sets; every other field zero.
PlannerSettings Configure()
{
    PlannerSettings s;
    s.cycleTime = 0.001;
    s.readAhead = 500;
    s.motorBacklashType = 0;
    s.speedFeedOverride = s.speedTraverseOverride = 1.0;
    s.motionMaxSpeed = 100;
    s.motionMaxAcceleration = s.motionMaxDeceleration = 500;
    for (int i = 0; i < 9; ++i)
    {
        s.motorMaxSpeed[i] = 100;
        s.motorMaxAcceleration[i] = s.motorMaxDeceleration[i] = 1000;
        s.motionLimitNegAct[i] = s.motionLimitPosAct[i] = 0;
        s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
    }
    for (int g = 0; g < 3; ++g) s.motionJoinAngle[g] = 0.05;
    return s;
}


template <typename Planner>
void Run(benchmark::State& state)
{
    PlannerSettings settings = Configure();
    KinematicsInstanceReplace(new Kinematics_HBot());
    double rtFactor = 0, maxStepUs = 0, points = 0;
    // Steps of a busy machine are preempted now and then: the 99.9th
    // percentile tells the step's own cost better than the maximum.
    std::vector<double> stepUs;
    for (auto _ : state)
    {
        PlannerRing ring(2048, &settings);
        PlannerRing::Current() = &ring;
        ring.keepSent = false;
        ring.generator = CircleProgram(moves);
        auto planner = std::make_unique<Planner>(&ring);
        ring.Feed();
        double planning = 0.0;   // seconds inside SwitchState only
        int s = 0;
        do
        {
            const auto a = std::chrono::steady_clock::now();
            s = planner->SwitchState();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
            planning += us * 1e-6;
            maxStepUs = std::max(maxStepUs, us);
            stepUs.push_back(us);
            ring.Feed();
        } while (s <= MotionCmd::StateInterpolate);
        if (s != MotionCmd::StateFinish) state.SkipWithError("the run did not finish");
        points = double(ring.pointCount);
        rtFactor = points * settings.cycleTime / planning;
    }
    KinematicsInstanceReplace(nullptr);
    state.counters["points"] = points;
    state.counters["realtime_factor"] = rtFactor;
    state.counters["max_step_us"] = maxStepUs;
    if (! stepUs.empty())
    {
        std::sort(stepUs.begin(), stepUs.end());
        state.counters["p999_step_us"] = stepUs[stepUs.size() * 999 / 1000];
    }
}

void BM_AxisPlanner(benchmark::State& state) { Run<Interpolator_v1>(state); }
void BM_MotorSpacePlanner(benchmark::State& state) { Run<Interpolator_v2>(state); }
BENCHMARK(BM_AxisPlanner)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MotorSpacePlanner)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_MAIN();
