// Backlash compensation at the corner between two moves: the Internal method
// (compensation move as an entry part, as an extra record, or absorbed by
// moving the corner) and the External method (stop at the corner and let the
// controller take up the play).
#include <algorithm>
#include <cmath>
#include <cstring>
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/maths/BacklashMaths.h"
#include "motion/planner/Backlash.h"
#include "core/Tolerance.h"

namespace
{

// The result is the square of the length; callers take the root before they divide by it.
double GroupLength2(const double* v, int g)
{
    const double* p = v + 3 * g;
    return p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
}

/// Angle between two unit vectors of one group; 0 when either is zero.
double GroupAngle(const double* u, const double* v, int g)
{
    const double* a = u + 3 * g;
    const double* b = v + 3 * g;
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (GroupLength2(u, g) <= 0.0 || GroupLength2(v, g) <= 0.0) return 0.0;
    // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
    return std::acos(std::clamp(dot, -1.0, 1.0));
}
}

// Makes x a straight move from start to start + offsetDelta. It takes slot and line from the
// record it belongs to, so it is planned as part of that slot.
void Backlash::FillCompensation(MotionCmd::Data& x, const MotionCmd::Data* from, const double* start) const
{
    x.type = MotionCmd::MoveLine;
    x.slot = from->slot;
    x.line = from->line;
    x.move.speed = from->GetSpeed();
    // Ratios are scaled by the longest group, while directions are unit vectors within their own
    // group. With changes of -0.03 and 0.04 in group 0 and 0.02 in group 1, the lengths are 0.05
    // and 0.02, the directions -0.6, 0.8 and 1, and the ratios -0.6, 0.8 and 0.4.
    double longest = 0.0;
    for (int g = 0; g < 3; ++g) longest = std::max(longest, std::sqrt(GroupLength2(offsetDelta, g)));
    for (int g = 0; g < 3; ++g)
    {
        const double len2 = GroupLength2(offsetDelta, g);
        for (int k = 3 * g; k < 3 * g + 3; ++k)
        {
            x.move.startPosition[k] = start[k];
            x.move.position[k] = start[k] + offsetDelta[k];
            x.move.delta[k] = offsetDelta[k];
        }
        // Skipping groups without a relevant change also keeps the divisions below away from zero.
        if (!(len2 > Tolerance::Corner)) continue;
        const double len = std::sqrt(len2);
        x.move.length[g] = len;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
        {
            x.move.dirStart[k] = offsetDelta[k] / len;
            x.move.dirEnd[k] = x.move.dirStart[k];
            x.move.ratio[k] = offsetDelta[k] / longest;
        }
    }
    // Every axis carries the offsets in force, not only the compensated ones.
    std::memcpy(x.move.backlashOffset, offsetNow, sizeof(x.move.backlashOffset));
}

void Backlash::AddCornerBacklash(MotionCmd::Data* rec)
{
    MotionCmd::Data::MovePayload& m = rec->move;
    for (int g = 0; g < 3; ++g)
    {
        // The entry point is written for every group, so an unchanged axis simply gets its last
        // position. An axis at 10 with a change of -0.02 gets 9.98, from where the record itself
        // then starts.
        for (int k = 3 * g; k < 3 * g + 3; ++k) m.entryPoint[k] = lastPosition[k] + offsetDelta[k];
        const double len2 = GroupLength2(offsetDelta, g);
        if (!(len2 > Tolerance::Corner)) continue;
        const double len = std::sqrt(len2);
        m.entryLength[g] = len;
        for (int k = 3 * g; k < 3 * g + 3; ++k) m.entryDir[k] = offsetDelta[k] / len;
    }
}

void Backlash::AppendCornerBacklash(MotionCmd::Data* prev, MotionCmd::Data* rec)
{
    const int n = prev->DataExCount();
    // The last piece has to be looked up before DataExAdd, because afterwards the last extra
    // record is the compensation itself.
    MotionCmd::Data* p = n > 0 ? prev->DataEx(n - 1) : prev;
    MotionCmd::Data* x = prev->DataExAdd();
    if (!x) return;
    FillCompensation(*x, prev, lastPosition);
    for (int g = 0; g < 3; ++g)
    {
        if (!(GroupLength2(offsetDelta, g) > Tolerance::Corner)) continue;
        // The corner is now between prev's last piece and the compensation.
        p->move.angleToNext[g] = GroupAngle(p->move.dirEnd, x->move.dirStart, g);
        // For a move in +X followed by one in -X the compensation runs in -X: the angle before it
        // is pi, the full reversal, and the angle after it is 0.
        x->move.angleToNext[g] = GroupAngle(x->move.dirEnd, rec->move.dirStart, g);
    }
}

// Updates the offsets, shifts rec to the motor side and then picks one way to take up the play.
// When CheckLimits refuses the compensation, the method leaves before prevSlot and analyzeSlot are
// changed, so rec is not reported as final.
void Backlash::AnalyzeCornerBacklash(MotionCmd::Data* rec)
{
    CalcBacklashArray(rec);
    DeltaBacklash(rec);
    MovePoint(rec);
    // A compensation move that would cross a travel limit is not inserted;
    // the planner stops before rec.
    if (CheckLimits(rec)) return;
    bool changed = false;
    for (int g = 0; g < 3; ++g)
    {
        groupChanged[g] = 0;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
            if (std::fabs(offsetDelta[k]) > Tolerance::Corner) groupChanged[g] = 1;
        changed = changed || groupChanged[g];
    }
    if (ClosesCorner(rec))
    {
        prevSlot = -1;
        analyzeSlot = rec->slot;
    }
    else
    {
        analyzeSlot = PreviousSlot(rec->slot);
        // P stays null with blending off, with no open corner or without a ring; a change of
        // offsets then ends up in rec's entry part below.
        MotionCmd::Data* P = (blendOn && prevSlot != -1 && ring) ? ring->Peek(prevSlot) : nullptr;
        if (blendOn && (prevSlot == -1 || !P)) prevSlot = rec->slot;
        if (P)
        {
            prevSlot = rec->slot;
            const int n = P->DataExCount();
            MotionCmd::Data* p = n > 0 ? P->DataEx(n - 1) : P;
            const int mode = (*settings).motionBlendBacklash;
            // Without a reversal this is an ordinary corner and is blended like any other.
            if (!changed)
            {
                if (AnalyzePlane(p, rec)) AnalyzePoints(p, rec);
                return;
            }
            if (mode > 0)
            {
                // Only two straight lines can have their corner moved along themselves; with an
                // arc on either side the compensation becomes an extra record.
                if (mode == 2 && p->type == MotionCmd::MoveLine && rec->type == MotionCmd::MoveLine)
                {
                    FindIntersection(p, rec);
                    bool open = false;
                    for (int g = 0; g < 3; ++g) open = open || (groupChanged[g] && !groupAbsorbed[g]);
                    if (!open)
                    {
                        if (AnalyzePlane(p, rec)) AnalyzePoints(p, rec);
                        return;
                    }
                }
                AppendCornerBacklash(P, rec);
                // The inserted move turns one corner into two, and each is tested and blended on
                // its own.
                MotionCmd::Data* x = P->DataEx(P->DataExCount() - 1);
                if (AnalyzePlane(p, x)) AnalyzePoints(p, x);
                if (AnalyzePlane(x, rec)) AnalyzePoints(x, rec);
                return;
            }
        }
    }
    // Reached with a change when the corner is closed, when there is no earlier record to blend
    // with, or when motionBlendBacklash is 0.
    if (changed) AddCornerBacklash(rec);
}

// MovePoint is not called here: rec keeps its programmed positions and only backlashOffset tells
// the controller the new offsets. A corner without a change goes through AnalyzeBlend as usual.
void Backlash::AnalyzeCornerBacklashExternal(MotionCmd::Data* rec)
{
    CalcBacklashArray(rec);
    DeltaBacklash(rec);
    // The outcome does not alter the corner handling; a cut is passed on through limitHit.
    CheckLimitsExternal(rec);
    bool changed = false;
    for (int k = 0; k < 9; ++k) changed = changed || std::fabs(offsetDelta[k]) > Tolerance::Corner;
    if (!changed)
    {
        AnalyzeBlend(rec);
        return;
    }
    // The corner is not blended: the machine comes to rest so the controller
    // can take up the play.
    if (blendOn && prevSlot != -1)
        if (MotionCmd::Data* p = LastOfSlot(prevSlot)) p->move.stopAtEnd = 1;
    if (ClosesCorner(rec))
    {
        prevSlot = -1;
        analyzeSlot = rec->slot;
    }
    else
    {
        // rec becomes the open move even though this corner was not blended, so its own end can
        // still be blended with the next move.
        analyzeSlot = PreviousSlot(rec->slot);
        prevSlot = rec->slot;
    }
}

void Backlash::FindIntersection(MotionCmd::Data* a, MotionCmd::Data* b)
{
    MotionCmd::Data::MovePayload& ma = a->move;
    MotionCmd::Data::MovePayload& mb = b->move;
    for (int g = 0; g < 3; ++g)
    {
        groupAbsorbed[g] = 0;
        // If b does not move in this group, there is no second line to intersect, and the change
        // stays unabsorbed.
        if (!groupChanged[g] || !(mb.length[g] > Tolerance::Corner)) continue;
        const double* u = ma.dirEnd + 3 * g;
        const double* v = mb.dirStart + 3 * g;
        const double* w = offsetDelta + 3 * g;
        // The offset change is taken up by moving the corner along both lines;
        // parallel lines cannot absorb anything.
        double s, r;
        if (!PlannerMaths::CornerShift(u, v, w, s, r)) continue;

        // d1 is how far the corner moves from its old place K, d2 how far it then lies from K + w,
        // the shifted start of b. With a along +X, b along (-0.6, 0.8, 0), K at X 10 and a change
        // of -0.02 in X, the lines meet at X 9.98: s is -0.02, d1 is 0.02 and d2 is 0.
        double Q[3], d1 = 0.0, d2 = 0.0, toEnd = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double K = ma.position[3 * g + k];
            Q[k] = K + s * u[k];
            d1 += (Q[k] - K) * (Q[k] - K);
            d2 += (K + w[k] - Q[k]) * (K + w[k] - Q[k]);
            toEnd += (mb.position[3 * g + k] - Q[k]) * (mb.position[3 * g + k] - Q[k]);
        }
        d1 = std::sqrt(d1);
        d2 = std::sqrt(d2);
        // Both distances must stay strictly below the tolerance, so a tolerance of 0 absorbs
        // nothing, and below the lengths of the lines, so neither line is used up by the shift.
        if (!(d1 < blendTolerance[g] && d2 < blendTolerance[g] && d1 < ma.length[g] && d2 < mb.length[g]))
            continue;
        groupAbsorbed[g] = 1;
        // u is a unit vector, so the signed s is the change in length: a line of 10 with s = -0.02
        // becomes 9.98.
        ma.length[g] += s;
        for (int k = 0; k < 3; ++k) ma.position[3 * g + k] = Q[k];
        // b's end is already on the motor side, so its new length is measured from the moved
        // corner to that end.
        mb.length[g] = std::sqrt(toEnd);
        // An exit part refers to the old corner point, so it is cleared before the caller goes on
        // to blend.
        ma.exitLength[g] = ma.exitRadius[g] = ma.exitSweep[g] = 0.0;
        ma.exitStartAngle[g] = ma.exitEndAngle[g] = 0.0;
        for (int k = 3 * g; k < 3 * g + 3; ++k) ma.exitPoint[k] = ma.exitCenter[k] = ma.exitNormal[k] = 0.0;
    }
}
