#pragma once
// Programs for the planner tests and the checks made on the points it sends.
#include "PlannerRing.h"
#include "PlannerTestSettings.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace plannertest
{
inline MotionCmd::Data Begin(const double pos[9])
{
    MotionCmd::Data d;
    d.type = MotionCmd::Begin;
    std::memcpy(d.begin.position, pos, sizeof(d.begin.position));
    return d;
}

inline MotionCmd::Data Simple(MotionCmd::Type type, int line = -1)
{
    MotionCmd::Data d;
    d.type = type;
    d.line = line;
    return d;
}

/// A straight move from `from` to `to` at `speed` units per second.
inline MotionCmd::Data Line(const double from[9], const double to[9], double speed,
                            MotionCmd::Type type = MotionCmd::MoveLine, int line = -1)
{
    MotionCmd::Data d;
    d.type = type;
    d.line = line;
    MotionCmd::Data::MovePayload& m = d.move;
    m.speed = m.programmedSpeed = speed;
    for (int i = 0; i < 9; ++i)
    {
        m.startPosition[i] = from[i];
        m.position[i] = to[i];
        m.delta[i] = to[i] - from[i];
    }
    for (int g = 0; g < 3; ++g)
    {
        const double* v = m.delta + 3 * g;
        m.length[g] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int j = 0; j < 3; ++j) m.dirStart[3 * g + j] = m.length[g] > 0 ? v[j] / m.length[g] : 0.0;
    }
    std::memcpy(m.dirEnd, m.dirStart, sizeof(m.dirEnd));
    // Each axis's share of the path, as the interpreter writes it.
    const double longest = d.GetLengthMax();
    for (int i = 0; i < 9; ++i) m.ratio[i] = longest > 0 ? m.length[i / 3] * m.dirStart[i] / longest : 0.0;
    return d;
}

/// An arc in plane p (0 XY, -1 YZ, -2 ZX) about `centre` from `from`, turning
/// by `sweep` radians (positive counter-clockwise), rising `rise` along the
/// plane's normal axis.
inline MotionCmd::Data Arc(const double from[9], int plane, const double centre[3], double sweep, double rise,
                           double speed, double to[9])
{
    const int u = ((-plane) % 3 + 3) % 3, v = ((1 - plane) % 3 + 3) % 3, w = ((2 - plane) % 3 + 3) % 3;
    const double su = from[u] - centre[u], sv = from[v] - centre[v];
    const double R = std::hypot(su, sv);
    const double a0 = std::atan2(sv, su);
    std::memcpy(to, from, 9 * sizeof(double));
    to[u] = centre[u] + R * std::cos(a0 + sweep);
    to[v] = centre[v] + R * std::sin(a0 + sweep);
    to[w] = from[w] + rise;
    MotionCmd::Data d = Line(from, to, speed, MotionCmd::MoveArc);
    MotionCmd::Data::MovePayload& m = d.move;
    m.plane = plane;
    m.radius = R;
    m.angleStart = a0;
    m.angle = sweep;
    m.angleEnd = a0 + sweep;
    for (int k = 0; k < 3; ++k) m.center[k] = centre[k];
    m.arcLength = m.length[0] = std::hypot(R * sweep, rise);
    const double s = sweep > 0 ? 1.0 : -1.0;
    const double risePerRad = rise / std::fabs(sweep);
    auto tangent = [&](double ang, double* out) {
        double t[3];
        t[u] = -s * R * std::sin(ang);
        t[v] = s * R * std::cos(ang);
        t[w] = risePerRad;
        const double n = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        for (int k = 0; k < 3; ++k) out[k] = t[k] / n;
    };
    tangent(a0, m.dirStart);
    tangent(a0 + sweep, m.dirEnd);
    const double longest = d.GetLengthMax();
    m.ratio[u] = m.ratio[v] = longest > 0 ? std::fabs(sweep) * R / longest : 0.0;
    m.ratio[w] = longest > 0 ? m.arcLength * m.dirStart[w] / longest : 0.0;
    return d;
}

/// Settings for the tests: 1 ms cycle, no backlash, the given limits on every axis.
inline void Limits(double pathSpeed, double pathAcc, double axisSpeed, double axisAcc)
{
    PlannerSettings& s = Settings();
    s = PlannerSettings::Defaults();   // every other setting at its default
    s.cycleTime = 0.001;
    s.readAhead = 500;
    s.motorBacklashType = 0;
    s.speedFeedOverride = s.speedTraverseOverride = 1.0;
    s.motionMaxSpeed = pathSpeed;
    s.motionMaxAcceleration = s.motionMaxDeceleration = pathAcc;
    for (int i = 0; i < 9; ++i)
    {
        s.motorBacklash[i] = 0.0;
        s.motorMaxSpeed[i] = axisSpeed;
        s.motorMaxAcceleration[i] = s.motorMaxDeceleration[i] = axisAcc;
        s.motorStepsPerUnit[i] = 1000.0;
        // Travel limits only where a test sets them.
        s.motionLimitNegAct[i] = s.motionLimitPosAct[i] = 0;
        s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
    }
    for (int g = 0; g < 3; ++g)
    {
        s.motionJoinAngle[g] = 0.0;
        s.motionBlendTolerance[g] = 0.0;   // sharp corners unless a test blends
    }
}

/// Steps the planner until it leaves the reading and interpolating states.
struct PlannerRun
{
    PlannerRing ring;
    Interpolator_v1 planner{ &ring };
    int finalState = -1;
    long steps = 0;

    explicit PlannerRun(int ringSize = 64) : ring(ringSize, &Settings()) { PlannerRing::Current() = &ring; }

    int Go(long maxSteps = 2000000)
    {
        ring.Feed();
        for (steps = 0; steps < maxSteps; ++steps)
        {
            const int s = planner.SwitchState();
            ring.Feed();
            if (s != MotionCmd::StateIdle && s != MotionCmd::StateRead && s != MotionCmd::StateInterpolate)
                return finalState = s;
        }
        return finalState = -1;
    }

    /// The motion points (sent with a move record), in order.
    std::vector<SentPoint> Moves() const
    {
        std::vector<SentPoint> out;
        for (const SentPoint& p : ring.sent)
            if (!p.backlashOnly && (p.type == MotionCmd::MoveLine || p.type == MotionCmd::MoveArc
                                    || p.type == MotionCmd::MoveTraverse))
                out.push_back(p);
        return out;
    }
};

struct Check
{
    double pathSpeed;   ///< largest allowed speed along XYZ
    double axisSpeed;
    double axisAcc;
    double accSlack = 1.0;   ///< factor on the axis acceleration (arcs add centripetal to tangential)
};

/// Finite differences one cycle apart: velocity and acceleration per axis.
inline void ExpectWithinLimits(const double start[9], const std::vector<SentPoint>& pts, const Check& c)
{
    const double dt = Settings().cycleTime;
    double prev[9], vPrev[9] = {};
    std::memcpy(prev, start, sizeof(prev));
    double worstV = 0, worstA = 0, worstPath = 0;
    for (size_t n = 0; n < pts.size(); ++n)
    {
        double path = 0;
        for (int i = 0; i < 9; ++i)
        {
            const double v = (pts[n].pos[i] - prev[i]) / dt;
            const double a = (v - vPrev[i]) / dt;
            worstV = std::max(worstV, std::fabs(v));
            worstA = std::max(worstA, std::fabs(a));
            if (i < 3) path += v * v;
            vPrev[i] = v;
        }
        worstPath = std::max(worstPath, std::sqrt(path));
        std::memcpy(prev, pts[n].pos, sizeof(prev));
    }
    // A velocity step of one cycle's worth of rounding is allowed.
    EXPECT_LE(worstV, c.axisSpeed * (1 + 1e-6) + 1e-6);
    EXPECT_LE(worstPath, c.pathSpeed * (1 + 1e-6) + 1e-6);
    EXPECT_LE(worstA, c.axisAcc * c.accSlack * (1 + 1e-4) + 1e-3);
}

/// Every programmed end point appears exactly among the points, in order.
inline void ExpectLandsOn(const std::vector<SentPoint>& pts, const std::vector<std::vector<double>>& ends)
{
    size_t at = 0;
    for (const std::vector<double>& e : ends)
    {
        bool found = false;
        for (; at < pts.size() && !found; ++at)
        {
            bool same = true;
            for (int i = 0; i < 9; ++i) same = same && pts[at].pos[i] == e[static_cast<size_t>(i)];
            found = same;
        }
        if (!found)
        {
            double nearest = 1e300;
            for (const SentPoint& p : pts)
            {
                double d = 0;
                for (int i = 0; i < 9; ++i) d += (p.pos[i] - e[size_t(i)]) * (p.pos[i] - e[size_t(i)]);
                nearest = std::min(nearest, std::sqrt(d));
            }
            ADD_FAILURE() << "end point " << (&e - &ends[0]) << " (" << e[0] << "," << e[1] << "," << e[2]
                          << ") not reached exactly in order; nearest point " << nearest;
            return;
        }
    }
}

/// Time of a rest-to-rest move of length L at speed v with acceleration a.
inline double ProfileTime(double L, double v, double a)
{
    return L >= v * v / a ? L / v + v / a : 2.0 * std::sqrt(L / a);
}

/// A pause or a soft stop asked for while a jog runs (the axis planner's and
/// the motor-space planner's tests alike).
struct JogStopCase
{
    const char* name;
    int request;     ///< the control word asked for while the jog runs
    int confirmed;   ///< the word once the planner took it
    int finalState;  ///< where the planner stands then (the engine ends a jog's own run there)
};

inline std::vector<JogStopCase> JogStopCases()
{
    return { { "pause", MotionCmd::CtrlPauseBegin, MotionCmd::CtrlPause, MotionCmd::StatePaused },
             { "soft_stop", MotionCmd::CtrlStopSoftBegin, MotionCmd::CtrlStopSoft, MotionCmd::StateStopSoft } };
}

/// X jogged from rest at 20/s, its deceleration 100/s², the key held down throughout.
inline void SetUpJogStop(PlannerRing& ring)
{
    Limits(0, 0, 1000, 0);
    PlannerSettings& s = Settings();
    s.motorMaxAcceleration[0] = 400;
    s.motorMaxDeceleration[0] = 100;
    for (int i = 0; i < 9; ++i)
        s.motionLimitNegAct[i] = s.motionLimitPosAct[i] = s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
    static const double origin[9] = {};
    ring.jogBits = 1 << 1;   // X+
    ring.jogSpeed = 20;
    ring.program = { Begin(origin), Simple(MotionCmd::Jog), Simple(MotionCmd::End) };
    ring.Feed();
}

/// After the request asked for at point `from`: the jog came to rest 2
/// further on (20/s braked at 100/s², in 0.2 s), never braking harder.
inline void ExpectBrakedLikeARelease(const std::vector<SentPoint>& p, size_t from, const char* name)
{
    ASSERT_GE(from, 2u) << name;
    const double dt = Settings().cycleTime;
    EXPECT_NEAR(p.back().pos[0] - p[from - 1].pos[0], 2.0, 0.03) << name;
    EXPECT_NEAR((double) (p.size() - from), 200.0, 5.0) << name;
    double worst = 0;
    for (size_t k = from; k < p.size(); ++k)
    {
        const double v0 = (p[k - 1].pos[0] - p[k - 2].pos[0]) / dt, v1 = (p[k].pos[0] - p[k - 1].pos[0]) / dt;
        worst = std::max(worst, std::fabs(v1 - v0) / dt);
    }
    EXPECT_LE(worst, 100 * (1 + 1e-6)) << name;
}
}
