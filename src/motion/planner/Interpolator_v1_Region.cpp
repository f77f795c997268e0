// Region interpolation: the axis ratios and the three-phase speed profile of a
// region, one output cycle at a time, the position on lines, arcs, helices and
// blend arcs, the per-axis velocity estimates and the backlash play.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include <algorithm>
#include <cmath>
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"

using BlendFrame::PlaneAxes;

namespace
{
/// Below this a rest of a cycle is rounding, not time still to spend.

/// The sub-segment group g is in during region k: 0 entry, 1 main, 2 exit.
int SubSegment(const MotionCmd::Data::MovePayload& m, double Lg, int g, int k)
{
    const double* b = m.regionEnd;
    const double s = Lg > Tolerance::Motion ? m.entryLength[g] / Lg : 0.0;
    const double e = Lg > Tolerance::Motion ? 1.0 - m.exitLength[g] / Lg : 1.0;
    if (k <= 2 && m.entryLength[g] > Tolerance::Motion && s >= b[k] - Tolerance::Motion)
        return 0;
    if (k >= 4 && m.exitLength[g] > Tolerance::Motion && b[k - 1] + Tolerance::Motion >= e)
        return 2;
    return 1;
}
}

void Interpolator_v1::CalcRatio(MotionCmd::Data* r)
{
    MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    CalcTotalDistance(r, total);
    const double L = GetLengthMax(r);
    for (int g = 0; g < 3; ++g)
    {
        double* ratio = m.ratio + 3 * g;
        const double Lg = total[g];
        if (Lg <= Tolerance::Motion || L <= Tolerance::Motion)
        {
            ratio[0] = ratio[1] = ratio[2] = 0.0;
            continue;
        }
        const double f = Lg / L;
        const int sub = SubSegment(m, Lg, g, region);
        const double radius = sub == 0 ? m.entryRadius[g] : (sub == 2 ? m.exitRadius[g] : 0.0);
        if (sub != 1 && radius > Tolerance::Motion)
        {
            ratio[0] = ratio[1] = f;
            ratio[2] = 0.0;
        }
        else if (sub == 0)
        {
            for (int j = 0; j < 3; ++j) ratio[j] = f * m.entryDir[3 * g + j];
        }
        else if (g == 0 && r->type == MotionCmd::MoveArc)
        {
            int u, v, w;
            PlaneAxes(m.plane, u, v, w);
            // Path parameter per radian: the main arc's share of the path.
            const double mainPath = m.length[0] * L / Lg;
            ratio[u] = ratio[v] = mainPath > Tolerance::Motion ? std::fabs(m.radius * m.angle) / mainPath : 0.0;
            ratio[w] = f * m.dirStart[w];
        }
        else
        {
            for (int j = 0; j < 3; ++j) ratio[j] = f * m.dirStart[3 * g + j];
        }
    }
}

void Interpolator_v1::CalcTimes(MotionCmd::Data* r)
{
    const MotionCmd::Data::MovePayload& m = r->move;
    const int k = region;
    double vs = pathSpeed;
    double ve = m.velocityEnd[k];
    const double vm = m.velocityMax[k];
    const double a = m.accelerationMax[k];
    const double d = m.decelerationMax[k];
    const double Lr = RegionFraction(r, k) * GetLengthMax(r);
    firstPhaseSign = 1;
    if (a > Tolerance::Motion)
        ve = std::min(ve, std::sqrt(vs * vs + 2.0 * a * Lr));
    if (d > Tolerance::Motion)
    {
        const double q = vs * vs - 2.0 * d * Lr;
        const double s = std::sqrt(std::fabs(q));
        // Speeds carried from region to region differ from the plan by
        // rounding: an end speed that needs the deceleration limit plus a
        // millionth of it is kept, so a planned stop stays a stop.
        const bool withinRounding = vs * vs - ve * ve <= 2.0 * d * Lr * (1.0 + 1e-6);
        if (!withinRounding)
            ve = std::max(ve, q < 0.0 ? -s : s);
    }
    const double Ld = d > Tolerance::Motion ? std::fabs((ve * ve - vm * vm) / (2.0 * d)) : 0.0;
    regionEndSpeed = Stopping() ? m.velocityEnd[k] : ve;

    if (a <= Tolerance::Motion && d <= Tolerance::Motion)
    {
        pathSpeed = vm;
        tAccelEnd = 0.0;
        tCruiseEnd = tRegionEnd = vm > Tolerance::Motion ? Lr / vm : 0.0;
    }
    else if (a <= Tolerance::Motion)
    {
        const bool shortRegion = Lr < Ld;
        const double c = shortRegion ? std::sqrt(ve * ve + 2.0 * d * Lr) : vm;
        const double cruise = shortRegion ? 0.0 : Lr - Ld;
        pathSpeed = c;
        tAccelEnd = 0.0;
        tCruiseEnd = c > Tolerance::Motion ? cruise / c : 0.0;
        tRegionEnd = tCruiseEnd + std::fabs(ve - c) / d;
    }
    else if (d <= Tolerance::Motion)
    {
        if (vm < vs)
            pathSpeed = vs = vm;
        const double La = std::fabs((vs * vs - vm * vm) / (2.0 * a));
        const bool shortRegion = Lr < La;
        const double c = shortRegion ? std::sqrt(vs * vs + 2.0 * a * Lr) : vm;
        const double cruise = shortRegion ? 0.0 : Lr - La;
        tAccelEnd = std::fabs(vs - c) / a;
        tCruiseEnd = tRegionEnd = tAccelEnd + (c > Tolerance::Motion ? cruise / c : 0.0);
    }
    else if (Stopping())
    {
        tAccelEnd = tCruiseEnd = 0.0;
        tRegionEnd = std::fabs(m.velocityEnd[k] - vs) / d;
    }
    else
        TimesWithBothLimits(vs, ve, vm, a, d, Lr, Ld);
}

// Both limits set: start too fast and slow down to vm first, or speed up to
// it; cruise; slow down to ve. Too short a region turns where the two meet.
void Interpolator_v1::TimesWithBothLimits(double vs, double ve, double vm, double a, double d, double Lr, double Ld)
{
    if (vs > vm)
    {
        firstPhaseSign = -1;
        const double Lh = std::fabs((vs * vs - vm * vm) / (2.0 * d));
        if (Lr <= Lh + Ld || vm <= Tolerance::Motion)
        {
            const double w = std::sqrt(std::max(0.0, vs * vs - 2.0 * d * Lh * Lr / (Lh + Ld > Tolerance::Motion ? Lh + Ld : 1.0)));
            tAccelEnd = tCruiseEnd = std::fabs(w - vs) / d;
            tRegionEnd = tAccelEnd + std::fabs(ve - w) / d;
        }
        else
        {
            tAccelEnd = std::fabs(vm - vs) / d;
            tCruiseEnd = (Lr - Lh - Ld) / vm + tAccelEnd;
            tRegionEnd = tCruiseEnd + std::fabs(ve - vm) / d;
        }
        return;
    }
    const double La = std::fabs((vm * vm - vs * vs) / (2.0 * a));
    if (Lr <= La + Ld || vm <= Tolerance::Motion)
    {
        const double mid = (ve * ve - vs * vs + 2.0 * d * Lr) / (2.0 * (a + d));
        const double w = std::sqrt(std::max(0.0, vs * vs + 2.0 * a * mid));
        tAccelEnd = tCruiseEnd = std::fabs(w - vs) / a;
        tRegionEnd = tAccelEnd + std::fabs(ve - w) / d;
    }
    else
    {
        tAccelEnd = std::fabs(vm - vs) / a;
        tCruiseEnd = (Lr - La - Ld) / vm + tAccelEnd;
        tRegionEnd = tCruiseEnd + std::fabs(ve - vm) / d;
    }
}

// The cycle is complete: its point goes out, and no part of it is left to
// carry into a region set up afresh (after a pause or an override).
void Interpolator_v1::SendCycle()
{
    Send(curRef.slot, curRecord);
    stepTime = 0.0;
}

// One output cycle. Phase ends inside the cycle cut the step, so the
// position follows the profile exactly; the region's end cuts it too, and
// the rest of the cycle is spent in the next region before the point goes out.
void Interpolator_v1::InterpolateNextRegion()
{
    const MotionCmd::Data::MovePayload& m = curRecord->move;
    const int k = region;
    double t = regionTime;
    if (t > 0.0 || stepTime <= Tolerance::CycleTime)
        stepTime = settings->cycleTime;
    double left = stepTime;
    const double phaseEnd[2] = { tAccelEnd, tCruiseEnd };
    for (int phase = 0; phase < 2; ++phase)
    {
        if (t >= phaseEnd[phase])
            continue;
        pathAccel = phase == 1 ? 0.0 : (firstPhaseSign < 1 ? -m.decelerationMax[k] : m.accelerationMax[k]);
        if (t + left < phaseEnd[phase])
        {
            stepTime = left;
            PositionUpdate(false);
            regionTime = t + left;
            SendCycle();
            return;
        }
        stepTime = phaseEnd[phase] - t;
        PositionUpdate(false);
        left -= stepTime;
        t = phaseEnd[phase];
    }
    pathAccel = -m.decelerationMax[k];
    if (t + left < tRegionEnd)
    {
        stepTime = left;
        PositionUpdate(false);
        regionTime = t + left;
        SendCycle();
        return;
    }
    stepTime = tRegionEnd - t;
    // A stop ends where the speed reaches zero, usually inside the region;
    // a region it passes through at speed is travelled to its end.
    PositionUpdate(!Stopping() || m.velocityEnd[k] > Tolerance::Motion);
    left -= stepTime;
    regionTime = tRegionEnd;
    stepTime = left;
    // The region ends exactly on its end point, so it ends exactly at its
    // end speed too: summing the steps' speed changes only comes close.
    pathSpeed = m.decelerationMax[k] < Tolerance::Motion ? m.velocityEnd[k] : regionEndSpeed;
    if (Stopping() && pathSpeed < Tolerance::Motion)
        return;
    const double b = m.regionEnd[k];
    const bool windowEnd = curRef == planEnd && b >= 0.99999999999 && b <= 1.00000000001;
    if (!windowEnd)
    {
        needRegion = true;
        region = k + 1;
        // The region ended with the cycle, or at rest (a corner the machine
        // stops at): the point is complete, and the machine reaches the
        // corner exactly before it moves on.
        if (left <= Tolerance::CycleTime || pathSpeed < Tolerance::Motion)
        {
            stepTime = 0.0;
            Send(curRef.slot, curRecord);
        }
        return;
    }
    EndWindow(curRef.slot);
    planStart = curRef;
    // At rest the point at the end is complete: send it now, so the machine
    // reaches the end point before anything that waits for it.
    if (left <= Tolerance::CycleTime || pathSpeed < Tolerance::Motion || state != MotionCmd::StateRead)
    {
        stepTime = 0.0;
        Send(curRef.slot, curRecord);
    }
}
