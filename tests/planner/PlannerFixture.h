#pragma once
// Test support for the planner library: a settings scope with neutral values,
// move-record builders with the geometry the interpreter gives them, a ring of
// records the way the ring buffer hands them to the planner, and a driver that
// feeds records to a Backlash the way the planner does.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "PlannerTestSettings.h"
#include "record/MotionCmdData.h"
#include "motion/planner/Backlash.h"

namespace PlannerTest
{
constexpr double kPi = 3.141592653589793;

/// Saves the planners' input record of the tests, starts it from the defaults
/// and switches off what would hide the behaviour under test (limits,
/// backlash, path and axis limits); restores the record on destruction.
class SettingsScope
{
public:
    SettingsScope() : saved(plannertest::Settings())
    {
        PlannerSettings& s = plannertest::Settings();
        s = PlannerSettings::Defaults();
        for (int i = 0; i < 9; ++i)
        {
            s.motionLimitNegAct[i] = s.motionLimitPosAct[i] = 0;
            s.motorLimitNegAct[i] = s.motorLimitPosAct[i] = 0;
            s.motorBacklash[i] = 0.0;
            s.motorMaxSpeed[i] = s.motorMaxAcceleration[i] = s.motorMaxDeceleration[i] = 0.0;
        }
        s.motionMaxSpeed = s.motionMaxAcceleration = s.motionMaxDeceleration = 0.0;
        s.motorBacklashType = 0;
        s.motionBlendBacklash = 0;
        s.ignoreLimits = 0;
        s.speedFeedOverride = 1.0;
        s.motionKinematicsId = 1;
    }
    ~SettingsScope() { plannertest::Settings() = saved; }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    PlannerSettings saved;
};

/// The input record of the objects a test builds by itself.
inline PlannerSettings& Record() { return plannertest::Settings(); }

using Vec9 = std::vector<double>;

inline Vec9 XYZ(double x, double y, double z = 0.0) { return Vec9{ x, y, z, 0, 0, 0, 0, 0, 0 }; }

/// A line (or rapid) from `from` to `to` at `speed` units per second, with
/// per-group lengths, unit directions and ratios as the interpreter writes them.
inline MotionCmd::Data Line(const Vec9& from, const Vec9& to, double speed = 100.0,
                            MotionCmd::Type type = MotionCmd::MoveLine)
{
    MotionCmd::Data r;
    r.type = type;
    r.line = 1;
    MotionCmd::Data::MovePayload& m = r.move;
    m.speed = speed;
    for (int i = 0; i < 9; ++i)
    {
        m.startPosition[i] = from[i];
        m.position[i] = to[i];
        m.delta[i] = to[i] - from[i];
    }
    double longest = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        const double* d = m.delta + 3 * g;
        m.length[g] = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        longest = std::max(longest, m.length[g]);
        for (int k = 3 * g; k < 3 * g + 3; ++k) m.dirStart[k] = m.length[g] > 0 ? m.delta[k] / m.length[g] : 0.0;
    }
    std::memcpy(m.dirEnd, m.dirStart, sizeof(m.dirEnd));
    for (int i = 0; i < 9; ++i) m.ratio[i] = longest > 0 ? m.delta[i] / longest : 0.0;
    return r;
}

/// An arc in the XY plane around (cx, cy) from angle a0 sweeping `sweep`
/// (positive counter-clockwise), with Z rising by `rise`.
inline MotionCmd::Data ArcXY(double cx, double cy, double radius, double a0, double sweep,
                             double rise = 0.0, double z0 = 0.0, double speed = 100.0)
{
    MotionCmd::Data r;
    r.type = MotionCmd::MoveArc;
    r.line = 1;
    MotionCmd::Data::MovePayload& m = r.move;
    m.speed = speed;
    m.plane = 0;
    m.radius = radius;
    m.center[0] = cx; m.center[1] = cy; m.center[2] = z0;
    m.angle = sweep;
    m.angleStart = a0;
    m.angleEnd = a0 + sweep;
    m.startPosition[0] = cx + radius * std::cos(a0);
    m.startPosition[1] = cy + radius * std::sin(a0);
    m.startPosition[2] = z0;
    m.position[0] = cx + radius * std::cos(m.angleEnd);
    m.position[1] = cy + radius * std::sin(m.angleEnd);
    m.position[2] = z0 + rise;
    for (int i = 0; i < 9; ++i) m.delta[i] = m.position[i] - m.startPosition[i];
    const double flat = std::fabs(sweep) * radius;
    m.arcLength = std::sqrt(flat * flat + rise * rise);
    m.length[0] = m.arcLength;
    const double s = sweep >= 0 ? 1.0 : -1.0;
    const double risePerRad = std::fabs(sweep) > 0 ? rise / std::fabs(sweep) : 0.0;
    auto tangent = [&](double a, double* d) {
        double x = -s * radius * std::sin(a), y = s * radius * std::cos(a), z = risePerRad;
        const double l = std::sqrt(x * x + y * y + z * z);
        d[0] = x / l; d[1] = y / l; d[2] = z / l;
    };
    tangent(a0, m.dirStart);
    tangent(m.angleEnd, m.dirEnd);
    m.ratio[0] = m.ratio[1] = flat / m.arcLength;
    m.ratio[2] = rise / m.arcLength;
    return r;
}

/// Angle between the end direction of a and the start direction of b in one
/// group, as the ring buffer computes it.
inline double CornerAngle(const MotionCmd::Data& a, const MotionCmd::Data& b, int g)
{
    const double* u = a.move.dirEnd + 3 * g;
    const double* v = b.move.dirStart + 3 * g;
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(lu > 0 && lv > 0)) return 0.0;
    const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
    return std::acos(std::max(-1.0, std::min(1.0, c)));
}

inline bool IsMove(const MotionCmd::Data& r)
{
    return r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveTraverse || r.type == MotionCmd::MoveArc;
}

/// The records of one run in ring slots 0..n-1, with the corner angles the
/// ring buffer fills in, fed to a Backlash the way the planner feeds it.
class RingRun : public Backlash::Ring
{
public:
    std::vector<MotionCmd::Data> slots;
    Backlash backlash;
    std::vector<int32_t> analyzeResults;

    explicit RingRun(std::vector<MotionCmd::Data> records) : slots(std::move(records))
    {
        backlash.settings = &Record();
        for (size_t i = 0; i < slots.size(); ++i)
        {
            slots[i].slot = static_cast<int32_t>(i);
            if (!IsMove(slots[i])) continue;
            for (size_t j = i + 1; j < slots.size(); ++j)
            {
                if (IsMove(slots[j]))
                {
                    for (int g = 0; g < 3; ++g) slots[i].move.angleToNext[g] = CornerAngle(slots[i], slots[j], g);
                    break;
                }
                if (slots[j].IsSpeedZero()) break;
            }
        }
        backlash.ring = this;
    }

    int32_t GetBufferSize() override { return static_cast<int32_t>(slots.size()); }
    MotionCmd::Data* Peek(int32_t slot) override
    {
        return slot >= 0 && slot < GetBufferSize() ? &slots[static_cast<size_t>(slot)] : nullptr;
    }

    /// Run start from a Begin record in slot 0, then every record in order.
    void Feed(const double* beginBacklash = nullptr)
    {
        const PlannerSettings& s = Record();
        Backlash& b = backlash;
        b.settings = &Record();
        b.Init();
        for (int g = 0; g < 3; ++g) b.blendTolerance[g] = s.motionBlendTolerance[g];
        MotionCmd::Data& begin = slots[0];
        for (int i = 0; i < 9; ++i)
        {
            if (beginBacklash) begin.begin.backlash[i] = beginBacklash[i];
            const double v = begin.begin.backlash[i];
            b.offsetNow[i] = b.offsetPrev[i] = v > 1e-11 ? s.motorBacklash[i] : v;
            b.lastPosition[i] = begin.begin.position[i] - (s.motorBacklashType == 2 ? v : 0.0);
        }
        b.analyzeSlot = begin.slot;
        b.CheckMotionLimits(&begin, 0);
        b.CheckMotionLimits(&begin, 1);
        for (size_t i = 1; i < slots.size(); ++i)
        {
            b.limitHit = 0;
            b.limitRef = RecordRef{ slots[i].slot, 0 };
            b.CheckMotionLimits(&slots[i], 0);
            analyzeResults.push_back(b.Analyze(&slots[i]));
        }
    }
};

inline MotionCmd::Data Begin(const Vec9& at)
{
    MotionCmd::Data r;
    r.type = MotionCmd::Begin;
    for (int i = 0; i < 9; ++i) r.begin.position[i] = at[i];
    return r;
}

inline MotionCmd::Data End()
{
    MotionCmd::Data r;
    r.type = MotionCmd::End;
    return r;
}
}
