// Speed planning, part one: regions of a move and the velocity, acceleration
// and deceleration each part of it allows, with the planner's limits and
// overrides (the maths is in maths/SpeedLimits).
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include <algorithm>
#include <cmath>
#include "motion/planner/maths/SpeedLimits.h"
#include "core/Tolerance.h"

namespace
{

/// The record speed with the override of its kind.
double CommandedSpeed(const MotionCmd::Data* r, double feedOverride, double traverseOverride)
{
    // Traverse moves follow their own override; every other record type follows the feed override.
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    return r->move.speed * f;
}
}

void Interpolator_v1::CalcTotalDistance(const MotionCmd::Data* r, double total[3])
{
    PlannerMaths::TotalDistance(r, total);
}

// The length that record speeds refer to. Feed groups take precedence: 10 in a feed group beside
// 90 in a rotary one gives 10, while a purely rotary move gives 90. A record that is no move gives
// 0.
double Interpolator_v1::GetLengthMax(const MotionCmd::Data* r) const
{
    if (!IsMove(r))
        return 0.0;
    double total[3];
    CalcTotalDistance(r, total);
    double feed = 0.0, all = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        all = std::max(all, total[g]);
        if (feedGroup[g]) feed = std::max(feed, total[g]);
    }
    return feed >= Tolerance::Motion ? feed : all;
}

// Boundaries are fractions of the move. If only one group moves, over 10 with an entry of 1 and an
// exit of 2, they are 0, 0, 0.1, 0.8, 1, 1, 1; equal neighbours enclose an empty region.
void Interpolator_v1::CalcRegions(MotionCmd::Data* r)
{
    MotionCmd::Data::MovePayload& m = r->move;
    double total[3], s[3], e[3];
    CalcTotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        const bool moves = total[g] > Tolerance::Motion;
        // Negative lengths count as 0, and a group that stands still is never divided by its
        // travel.
        s[g] = moves ? std::max(0.0, m.entryLength[g]) / total[g] : 0.0;
        e[g] = moves ? 1.0 - std::max(0.0, m.exitLength[g]) / total[g] : 1.0;
    }
    // Sorting gives rising boundaries, but their index no longer tells which group they came from.
    std::sort(s, s + 3);
    std::sort(e, e + 3);
    for (int i = 0; i < 3; ++i)
    {
        m.regionEnd[i] = s[i];
        m.regionEnd[3 + i] = e[i];
    }
    m.regionEnd[6] = 1.0;
}

void Interpolator_v1::CalcMaxAcceleration(MotionCmd::Data* r, double acc[9])
{
    const PlannerSettings& st = *settings;
    PlannerMaths::RateLimits(r, feedGroup, motorSpace, st.motionMaxAcceleration, st.motorMaxAcceleration, false, acc);
}

void Interpolator_v1::CalcMaxDeceleration(MotionCmd::Data* r, double dec[9])
{
    const PlannerSettings& st = *settings;
    PlannerMaths::RateLimits(r, feedGroup, motorSpace, st.motionMaxDeceleration, st.motorMaxDeceleration, true, dec);
}

void Interpolator_v1::CalcMaxVelocity(MotionCmd::Data* r, double vel[9], double acc[9], double dec[9])
{
    const PlannerSettings& st = *settings;
    // Both rate arrays must be filled first, because VelocityLimits takes them as input.
    CalcMaxAcceleration(r, acc);
    CalcMaxDeceleration(r, dec);
    double commanded = CommandedSpeed(r, feedOverride, traverseOverride);
    // Applied after the override, so an override cannot exceed it: 100 at 1.5 with a maximum of
    // 120 gives 120.
    if (st.motionMaxSpeed > Tolerance::Motion)
        commanded = std::min(commanded, st.motionMaxSpeed);
    PlannerMaths::VelocityLimits(r, feedGroup, motorSpace, commanded, st.motorMaxSpeed, acc, dec, vel);
}
