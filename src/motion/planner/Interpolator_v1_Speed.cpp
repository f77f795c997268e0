// Speed planning, part two: the limits of each region along the path, the
// stopping distance the look-ahead must cover, and the backward pass that
// fixes the planned speed at the end of every region of a plan window.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/maths/SpeedLimits.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>

using PlannerMaths::RateRegionLimits;
using PlannerMaths::RegionLimits;

void Interpolator_v1::CalcMaxAccelerationRegions(MotionCmd::Data* r)
{
    double acc[9], total[3];
    CalcMaxAcceleration(r, acc);
    CalcTotalDistance(r, total);
    RateRegionLimits(r, GetLengthMax(r), total, acc, settings->motionMaxAcceleration, r->move.accelerationMax);
}

void Interpolator_v1::CalcMaxDecelerationRegions(MotionCmd::Data* r)
{
    double dec[9], total[3];
    CalcMaxDeceleration(r, dec);
    CalcTotalDistance(r, total);
    RateRegionLimits(r, GetLengthMax(r), total, dec, settings->motionMaxDeceleration, r->move.decelerationMax);
    pauseAllowed = true;
    for (double d : r->move.decelerationMax)
        if (d < Tolerance::Motion && !motorSpace) pauseAllowed = false;
}

void Interpolator_v1::CalcMaxVelocityRegions(MotionCmd::Data* r)
{
    double vel[9], acc[9], dec[9], total[3];
    CalcMaxVelocity(r, vel, acc, dec);
    CalcTotalDistance(r, total);
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    RegionLimits(r, GetLengthMax(r), total, vel, r->move.speed * f, r->move.velocityMax);
}

// All three region limits of a record from one pass over its group limits:
// the speed pass runs this for every record of a window in one step.
void Interpolator_v1::CalcLimitRegions(MotionCmd::Data* r)
{
    const PlannerSettings& st = *settings;
    double vel[9], acc[9], dec[9], total[3];
    CalcMaxVelocity(r, vel, acc, dec);
    CalcTotalDistance(r, total);
    const double L = GetLengthMax(r);
    MotionCmd::Data::MovePayload& m = r->move;
    RateRegionLimits(r, L, total, acc, st.motionMaxAcceleration, m.accelerationMax);
    RateRegionLimits(r, L, total, dec, st.motionMaxDeceleration, m.decelerationMax);
    // Without a deceleration limit a pause stops the axes at once; in motor
    // space the motors still brake on their own limits, so it always decelerates.
    pauseAllowed = true;
    for (double d : m.decelerationMax)
        if (d < Tolerance::Motion && !motorSpace) pauseAllowed = false;
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    RegionLimits(r, L, total, vel, m.speed * f, m.velocityMax);
}

// The distance a group needs to stop from the record's speed, with the
// deceleration its moving axes and the path allow. Unset limits are skipped;
// with none at all the group stops at once.
void Interpolator_v1::CalcMinDistance(MotionCmd::Data* r, double stop[3])
{
    if (motorSpace)
    {
        MotorSpaceStopDistance(r, stop);
        return;
    }
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    PlannerMaths::StopDistance(r, feedGroup, GetLengthMax(r), f, settings->motionMaxDeceleration,
                               settings->motorMaxDeceleration, stop);
}

void Interpolator_v1::CalcSpeed(RecordRef from, RecordRef to)
{
    plannedTo = to;
    curRef = to;
    MotionCmd::Data* R = RecordAt(curRef);
    bool first = true;
    const int size = src->GetBufferSize();
    // A window never spans more than the ring: the walk is bounded even if a
    // reference were stale.
    for (int guard = 0; curRef != from && guard <= 2 * size + 2; ++guard)
    {
        if (IsMove(R))
        {
            CalcRegions(R);
            CalcLimitRegions(R);
            ExitVelocity(R, curRecord, first);
            curRecord = R;
            first = false;
        }
        StepBack(curRef);
        R = RecordAt(curRef);
    }
    planModeSaved = planMode;
    if (planMode != PlanMode::TravelLimit && planMode != PlanMode::ZeroSpeed && planMode != PlanMode::Sync && planMode != PlanMode::SyncImpossible && planMode != PlanMode::MaxSpeedRead)
        planMode = PlanMode::Collect;
    state = MotionCmd::StateInterpolate;
    needRegion = true;
    region = Region::Done;
    curRef = from;
    curRecord = src->Peek(from.slot);
    curExCount = ExCountOf(from.slot);
    if (planMode == PlanMode::MaxSpeedRead)
    {
        // The maximum-speed mode takes its targets from the record after the start.
        ReadNextPoint(nextRecord, &curRef, curExCount);
        maxSpeedStopping = PlanMode::Collect;
    }
}
