#pragma once
// The motor-space planner driven as the engine drives it: records from a ring,
// one step per call, motor positions out through the output callback.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "../planner/PlannerRun.h"
#include "kinematics/KinematicsInstances.h"
#include "motion/motorplan/Interpolator_v2.h"

namespace motorspacetest
{
using namespace plannertest;
using Pos = std::vector<double>;
constexpr double kCycle = 0.001;

inline bool Running(int s)
{
    return s == MotionCmd::StateIdle || s == MotionCmd::StateRead || s == MotionCmd::StateInterpolate;
}

struct V2Run
{
    PlannerRing ring;
    Interpolator_v2 planner{ &ring };

    explicit V2Run(int ringSize = 64) : ring(ringSize, &Settings()) { PlannerRing::Current() = &ring; }

    /// Steps until the run leaves reading and interpolating, or `until` says stop.
    template <typename F>
    int Go(F&& until, long maxSteps = 4000000)
    {
        ring.Feed();
        for (long n = 0; n < maxSteps; ++n)
        {
            const int s = planner.SwitchState();
            ring.Feed();
            if (! Running(s) || until()) return s;
        }
        return -1;
    }
    int Go() { return Go([] { return false; }); }

    std::vector<Pos> Moves() const
    {
        std::vector<Pos> out;
        for (const SentPoint& p : ring.sent)
            if (! p.backlashOnly && (p.type == MotionCmd::MoveLine || p.type == MotionCmd::MoveArc))
                out.emplace_back(p.pos, p.pos + 9);
        return out;
    }
};

inline Pos Motors(const double* axes)
{
    Pos m(9);
    EXPECT_TRUE(KinematicsInstance->Inverse(axes, m.data()));
    return m;
}

// A program of lines through `corners` (sharp corners: the machine stops at each).
inline std::vector<MotionCmd::Data> Lines(const std::vector<Pos>& corners, double speed)
{
    std::vector<MotionCmd::Data> r{ Begin(corners[0].data()) };
    for (size_t k = 1; k < corners.size(); ++k) r.push_back(Line(corners[k - 1].data(), corners[k].data(), speed));
    r.push_back(Simple(MotionCmd::End));
    return r;
}

inline Pos At(double x, double y, double c = 0) { Pos p(9, 0.0); p[0] = x; p[1] = y; p[5] = c; return p; }

// Largest per-motor speed and acceleration over the points (one cycle apart),
// starting from rest at `start`.
inline void ExpectMotorsWithinLimits(const Pos& start, const std::vector<Pos>& pts, const char* what)
{
    const PlannerSettings& s = Settings();
    std::vector<Pos> all{ start };
    all.insert(all.end(), pts.begin(), pts.end());
    for (int i = 0; i < 9; ++i)
    {
        double top = 0, topAcc = 0, before = 0;
        for (size_t k = 1; k < all.size(); ++k)
        {
            const double v = (all[k][i] - all[k - 1][i]) / kCycle;
            top = std::max(top, std::fabs(v));
            topAcc = std::max(topAcc, std::fabs(v - before) / kCycle);
            before = v;
        }
        EXPECT_LE(top, s.motorMaxSpeed[i] * (1 + 1e-6)) << what << " motor " << i;
        // A cycle may hold the end of one interval and the start of the next.
        EXPECT_LE(topAcc, 2 * s.motorMaxAcceleration[i] * (1 + 1e-6)) << what << " motor " << i;
    }
}

}  // namespace motorspacetest
