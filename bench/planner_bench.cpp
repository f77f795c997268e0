// The trajectory planner alone on a long program: 100,000 short feed moves
// along a large circle, every 50th move a tangent arc, look-ahead 500 records,
// 1 ms cycle. Reports the real-time factor (seconds of motion planned per
// CPU second), the longest and the 99.9th-percentile single step, and the
// memory the planner's input takes: the ring, whatever the program's length.
#include <benchmark/benchmark.h>
#include "PlannerRing.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int moves = 100000;
constexpr double radius = 100.0;
constexpr double step = 0.2;   // each move's length, mm

void Configure(int readAhead)
{
    SettingsData& s = SettingsDataInstance;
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
}

/// Makes the program record by record: Begin, the moves, End.
struct ProgramMaker
{
    int n = -1;
    double angle = 0.0;

    void Point(double a, double* p) const
    {
        for (int i = 0; i < 9; ++i) p[i] = 0.0;
        p[0] = radius * std::cos(a);
        p[1] = radius * std::sin(a);
    }

    bool operator()(MotionCmd::Data& d)
    {
        d.DataExClear();
        d.Initialize();
        if (n > moves)
            return false;
        double from[9], to[9];
        Point(angle, from);
        if (n == -1)
            d.type = MotionCmd::Begin, std::copy(from, from + 9, d.begin.position);
        else if (n == moves)
            d.type = MotionCmd::End;
        else
        {
            const bool arc = n % 50 == 49;
            const double da = step / radius * (arc ? 5 : 1);
            Point(angle + da, to);
            MotionCmd::Data::MovePayload& m = d.move;
            d.type = arc ? MotionCmd::MoveArc : MotionCmd::MoveLine;
            d.line = n;
            m.speed = 50.0;
            std::copy(from, from + 9, m.startPosition);
            std::copy(to, to + 9, m.position);
            const double dx = to[0] - from[0], dy = to[1] - from[1], len = std::hypot(dx, dy);
            if (arc)
            {
                m.plane = 0;
                m.radius = radius;
                m.angleStart = angle;
                m.angle = da;
                m.angleEnd = angle + da;
                m.arcLength = m.length[0] = radius * da;
                m.dirStart[0] = -std::sin(angle), m.dirStart[1] = std::cos(angle);
                m.dirEnd[0] = -std::sin(angle + da), m.dirEnd[1] = std::cos(angle + da);
            }
            else
            {
                m.length[0] = len;
                m.dirStart[0] = m.dirEnd[0] = dx / len;
                m.dirStart[1] = m.dirEnd[1] = dy / len;
            }
            angle += da;
        }
        ++n;
        return true;
    }
};

void BM_PlannerLongProgram(benchmark::State& state)
{
    const int readAhead = static_cast<int>(state.range(0));
    Configure(readAhead);
    // A ring large enough that the look-ahead, not half the ring, ends windows.
    const int slots = std::max(2048, 4 * readAhead);
    double rtFactor = 0, maxStepUs = 0, p999Us = 0, points = 0;
    for (auto _ : state)
    {
        PlannerRing ring(slots);
        PlannerRing::Current() = &ring;
        ring.keepSent = false;
        ring.generator = ProgramMaker();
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
        rtFactor = points * SettingsDataInstance.cycleTime / planning;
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
