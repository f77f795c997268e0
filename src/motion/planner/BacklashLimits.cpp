// Travel-limit checks of the records Backlash analyses: the Begin record sets
// which axes stand beyond a limit, moves are cut or cancelled, and a
// compensation move that would cross a motor limit stops the machine before
// the record that needs it.
#include <cmath>
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/Backlash.h"
#include "motion/planner/TravelLimitSets.h"
#include "core/Tolerance.h"

namespace
{

bool IsLine(const MotionCmd::Data* r)
{
    return r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveTraverse;
}
}

bool Backlash::CheckMotionLimits(MotionCmd::Data* rec, int space)
{
    const PlannerSettings& s = (*settings);
    const bool machine = space == 0;
    uint8_t* beyondNeg = machine ? beyondMachineNeg : beyondMotorNeg;
    uint8_t* beyondPos = machine ? beyondMachinePos : beyondMotorPos;
    if (rec->type == MotionCmd::Begin)
    {
        if (!MotionLimits::Checked(space, s.ignoreLimits)) return false;
        double p[9];
        for (int i = 0; i < 9; ++i) p[i] = rec->begin.position[i] - (machine ? 0.0 : rec->begin.backlash[i]);
        TravelLimitSets::Of(s, space).MarkBegin(p, beyondNeg, beyondPos);
        return false;
    }
    if (!IsLine(rec) && rec->type != MotionCmd::MoveArc) return false;
    const MotionLimits limits = TravelLimitSets::Of(s, space);
    // A homing move's bound is no soft limit but the length of its search:
    // running without the soft limits, it still ends where no switch can be.
    const bool homing = MotionLimits::IsHoming(*rec);
    if (!homing && !MotionLimits::Checked(space, MotionLimits::IgnoreMode(*rec, s.ignoreLimits))) return false;
    bool cut;
    MotionLimits::Crossing at;
    if (homing)
        cut = limits.CutHoming(*rec, s.homeSwitchHysteresis, &at);
    else if (IsLine(rec))
        cut = limits.CutLine(*rec, beyondNeg, beyondPos, &at);
    else
    {
        bool anyBeyond = false;
        const uint8_t* flags[] = { beyondMachineNeg, beyondMachinePos, beyondMotorNeg, beyondMotorPos };
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < 9; ++i)
                if (flags[f][i] && ! anyBeyond)
                {
                    anyBeyond = true;
                    // An arc is dropped whole while an axis stands beyond a
                    // limit: that axis is the one to name.
                    at = { i, f % 2 == 0 ? -1 : 1 };
                }
        MotionLimits::Crossing inArc;
        cut = limits.CutArc(*rec, anyBeyond, &inArc);
        if (inArc.axis >= 0) at = inArc;
    }
    if (cut)
    {
        limitHit = 1;
        limitRef.slot = rec->slot;
        limitProbe = MotionLimits::IsProbe(*rec) ? 1 : 0;
        limitAxis = at.axis;
        limitSide = at.side;
        limitLine = rec->line;
    }
    return cut;
}

bool Backlash::CheckCompensationThenRecord(MotionCmd::Data* rec, const double* start)
{
    bool anyDelta = false;
    for (int i = 0; i < 9; ++i) anyDelta = anyDelta || std::fabs(offsetDelta[i]) > Tolerance::Corner;
    if (!anyDelta)
    {
        // A cut of rec itself reaches the planner through limitHit.
        CheckMotionLimits(rec, 1);
        return false;
    }
    MotionCmd::Data x;
    FillCompensation(x, rec, start);
    x.move.speedMode = rec->move.speedMode;
    if (CheckMotionLimits(&x, 1))
    {
        limitRef.slot = PreviousSlot(rec->slot);
        limitProbe = 0;
        return true;
    }
    CheckMotionLimits(rec, 1);
    return false;
}

bool Backlash::CheckLimits(MotionCmd::Data* rec)
{
    // Internal method: lastPosition is already the motor-side end of the
    // previous move.
    return CheckCompensationThenRecord(rec, lastPosition);
}

bool Backlash::CheckLimitsExternal(MotionCmd::Data* rec)
{
    // External method: the records hold programmed positions; the motors
    // stand short of them by the offsets in force, which before this corner
    // were offsetNow + offsetDelta.
    double start[9];
    for (int i = 0; i < 9; ++i) start[i] = lastPosition[i] - offsetNow[i] - offsetDelta[i];
    MotionCmd::Data::MovePayload& m = rec->move;
    const bool arc = rec->type == MotionCmd::MoveArc;
    for (int i = 0; i < 9; ++i) m.position[i] -= offsetNow[i];
    if (arc)
        for (int i = 0; i < 3; ++i) m.center[i] -= offsetNow[i];
    const bool r = CheckCompensationThenRecord(rec, start);
    for (int i = 0; i < 9; ++i) m.position[i] += offsetNow[i];
    if (arc)
        for (int i = 0; i < 3; ++i) m.center[i] += offsetNow[i];
    return r;
}
