#include "motion/planner/BacklashStandIn.h"
#include <cmath>

namespace
{
bool IsMove(const MotionCmd::Data* d)
{
    return d->type == MotionCmd::MoveTraverse || d->type == MotionCmd::MoveLine || d->type == MotionCmd::MoveArc;
}

double GroupNorm(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

/// Angle between the end direction of one move and the start direction of the
/// next, per axis group. A group that starts or stops moving at the corner
/// counts as a full reversal: it cannot take up or drop its speed at once.
void CornerAngles(const MotionCmd::Data& prev, const MotionCmd::Data& next, double angle[3])
{
    const double* a = prev.move.dirEnd;
    const double* b = next.move.dirStart;
    for (int g = 0; g < 3; ++g)
    {
        const bool movesBefore = prev.move.length[g] + prev.move.exitLength[g] > 1e-11;
        const bool movesAfter = next.move.length[g] + next.move.entryLength[g] > 1e-11;
        if (!movesBefore && !movesAfter)
            angle[g] = 0.0;
        else if (movesBefore != movesAfter)
            angle[g] = M_PI;
        else
        {
            const double na = GroupNorm(a + 3 * g), nb = GroupNorm(b + 3 * g);
            double c = (a[3 * g] * b[3 * g] + a[3 * g + 1] * b[3 * g + 1] + a[3 * g + 2] * b[3 * g + 2]) / (na * nb);
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            angle[g] = (na > 1e-11 && nb > 1e-11) ? std::acos(c) : M_PI;
        }
    }
}
}

void BacklashStandIn::Init()
{
    limitHit = false;
    limitRef = RecordRef();
    lastMoveSlot = -1;
}

void BacklashStandIn::InitPause()
{
    // The corner after the last move read is still to be measured.
}

void BacklashStandIn::CheckMotionLimits(MotionCmd::Data*, int)
{
}

int BacklashStandIn::Analyze(MotionCmd::Data* record)
{
    const int size = src->GetBufferSize();
    if (IsMove(record))
    {
        MotionCmd::Data* prev = lastMoveSlot >= 0 ? src->Peek(lastMoveSlot) : nullptr;
        if (prev != nullptr && IsMove(prev))
            CornerAngles(*prev, *record, prev->move.angleToNext);
        for (double& a : record->move.angleToNext) a = 0.0;
        // No compensation: every move keeps the offsets in force.
        for (int i = 0; i < 9; ++i) record->move.backlashOffset[i] = offsetNow[i];
        lastMoveSlot = record->slot;
    }
    if (lastMoveSlot < 0 || size <= 0)
        return record->slot;
    return (lastMoveSlot - 1 + size) % size;
}

void BacklashStandIn::CalcInvRotation(const double normal[3], double out[9])
{
    // u: any unit vector across the normal, v = n x u; columns u, v, n.
    const double n[3] = { normal[0], normal[1], normal[2] };
    double u[3] = { 1.0, 0.0, 0.0 };
    if (std::fabs(n[0]) > 0.9) { u[0] = 0.0; u[1] = 1.0; }
    const double d = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    for (int i = 0; i < 3; ++i) u[i] -= d * n[i];
    const double lu = GroupNorm(u);
    for (double& x : u) x /= lu;
    const double v[3] = { n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0] };
    for (int i = 0; i < 3; ++i)
    {
        out[3 * i] = u[i];
        out[3 * i + 1] = v[i];
        out[3 * i + 2] = n[i];
    }
}
