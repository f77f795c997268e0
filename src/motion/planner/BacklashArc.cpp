// Axis reversals inside arcs. Along an arc the in-plane axes reverse at the
// quadrant points; the arc is split there into pieces (extra records of the
// arc's slot, planned in order after it) and the play is taken up between
// them: Internal by a straight compensation line between two pieces (the rest
// of the arc shifted by the change of offsets), External by a stop at the
// reversal so the controller can take it up. A reversal of an axis whose
// offset does not change (no backlash on it) needs no split.
#include <algorithm>
#include <cmath>
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/Backlash.h"
#include "core/MathUtil.h"
#include "motion/planner/maths/BacklashMaths.h"
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"

using BlendFrame::PlaneAxes;

namespace
{
constexpr double kPastReversal = 0.15707963267948966;   // pi/20
constexpr double kHalfPi = MathUtil::Pi / 2;

/// Clears the entry and exit parts: a new piece starts and ends inside the
/// arc, where nothing is blended.
void ClearBlendBlocks(MotionCmd::Data::MovePayload& m)
{
    std::fill(std::begin(m.entryPoint), std::end(m.entryPoint), 0.0);
    std::fill(std::begin(m.entryLength), std::end(m.entryLength), 0.0);
    std::fill(std::begin(m.entryRadius), std::end(m.entryRadius), 0.0);
    std::fill(std::begin(m.entryCenter), std::end(m.entryCenter), 0.0);
    std::fill(std::begin(m.entryNormal), std::end(m.entryNormal), 0.0);
    std::fill(std::begin(m.entrySweep), std::end(m.entrySweep), 0.0);
    std::fill(std::begin(m.entryStartAngle), std::end(m.entryStartAngle), 0.0);
    std::fill(std::begin(m.entryEndAngle), std::end(m.entryEndAngle), 0.0);
    std::fill(std::begin(m.entryDir), std::end(m.entryDir), 0.0);
    std::fill(std::begin(m.exitPoint), std::end(m.exitPoint), 0.0);
    std::fill(std::begin(m.exitLength), std::end(m.exitLength), 0.0);
    std::fill(std::begin(m.exitRadius), std::end(m.exitRadius), 0.0);
    std::fill(std::begin(m.exitCenter), std::end(m.exitCenter), 0.0);
    std::fill(std::begin(m.exitNormal), std::end(m.exitNormal), 0.0);
    std::fill(std::begin(m.exitSweep), std::end(m.exitSweep), 0.0);
    std::fill(std::begin(m.exitStartAngle), std::end(m.exitStartAngle), 0.0);
    std::fill(std::begin(m.exitEndAngle), std::end(m.exitEndAngle), 0.0);
}

/// Cuts cur at d radians from its start and makes r the rest of the arc
/// (shifted by `shift` in X, Y, Z). Returns cur's path length before the cut.
double SplitArc(MotionCmd::Data* cur, MotionCmd::Data* r, double d, const double* shift)
{
    MotionCmd::Data::MovePayload& c = cur->move;
    r->type = MotionCmd::MoveArc;
    r->slot = cur->slot;
    r->line = cur->line;
    r->move = c;
    ClearBlendBlocks(r->move);
    MotionCmd::Data::MovePayload& m = r->move;
    int i1, i2, n;
    PlaneAxes(c.plane, i1, i2, n);
    const double T = c.angle;
    c.angle = d;
    m.angle = T - d;
    m.angleEnd = c.angleEnd;
    c.angleEnd = c.angleStart + d;
    m.angleStart = c.angleEnd;
    const double L = c.length[0];
    c.length[0] = std::fabs(d / T) * L;
    m.length[0] = L - c.length[0];
    for (int k = 0; k < 3; ++k)
    {
        m.position[k] = c.position[k] + shift[k];
        m.center[k] = c.center[k] + shift[k];
    }
    c.position[i1] = c.center[i1] + c.radius * std::cos(c.angleEnd);
    c.position[i2] = c.center[i2] + c.radius * std::sin(c.angleEnd);
    c.position[n] -= (L - c.length[0]) * c.dirStart[n];
    const double s1 = c.dirStart[i1], s2 = c.dirStart[i2];
    c.dirEnd[i1] = s1 * std::cos(d) - s2 * std::sin(d);
    c.dirEnd[i2] = s1 * std::sin(d) + s2 * std::cos(d);
    for (int k = 0; k < 3; ++k) m.dirStart[k] = c.dirEnd[k];
    // The piece before a reversal never stops unless the whole arc did, and
    // then it is the last piece that stops.
    c.stopAtEnd = 0;
    return L;
}

/// The axes A..W move in proportion along both pieces (and stand still
/// during a compensation line between them).
void SplitOtherGroups(MotionCmd::Data* cur, MotionCmd::Data* r, double L)
{
    MotionCmd::Data::MovePayload& c = cur->move;
    MotionCmd::Data::MovePayload& m = r->move;
    for (int g = 1; g < 3; ++g)
    {
        m.angleToNext[g] = c.angleToNext[g];
        c.angleToNext[g] = 0.0;
        const double Lg = c.length[g];
        c.length[g] = L > 0 ? Lg * c.length[0] / L : 0.0;
        m.length[g] = L > 0 ? Lg * m.length[0] / L : 0.0;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
        {
            m.position[k] = c.position[k];
            c.position[k] = m.position[k] - c.dirEnd[k] * m.length[g];
        }
    }
    for (int k = 0; k < 9; ++k) m.startPosition[k] = c.position[k];
}
}

void Backlash::CalcBacklashArrayArc(MotionCmd::Data* rec, double angle)
{
    const PlannerSettings& s = (*settings);
    const MotionCmd::Data::MovePayload& m = rec->move;
    int i1, i2, n;
    PlaneAxes(m.plane, i1, i2, n);
    double D[9];
    PlannerMaths::TurnInPlane(m.dirStart, i1, i2, angle + Sgn(m.angle) * kPastReversal, D);
    for (int k = 0; k < 9; ++k) PlannerMaths::FollowDirection(D[k], s.motorBacklash[k], offsetNow[k]);
}

bool Backlash::AddArcBacklash(MotionCmd::Data* rec, double d)
{
    while (rec->DataExCount() < arcPieceCount + 2) rec->DataExAdd();
    MotionCmd::Data* cur = arcPieceCount == 0 ? rec : rec->DataEx(arcPieceCount - 1);
    MotionCmd::Data* m = rec->DataEx(arcPieceCount);
    MotionCmd::Data* r = rec->DataEx(arcPieceCount + 1);
    if (!cur || !m || !r) return false;
    const double L = SplitArc(cur, r, d, offsetDelta);
    r->move.angleToNext[0] = cur->move.angleToNext[0];
    // Corners of 90 degrees around the compensation line for the speed planning.
    cur->move.angleToNext[0] = kHalfPi;
    SplitOtherGroups(cur, r, L);

    m->type = MotionCmd::MoveLine;
    m->slot = cur->slot;
    m->line = cur->line;
    m->move.speed = cur->move.speed;
    m->move.speedMode = cur->move.speedMode;
    m->move.angleToNext[0] = kHalfPi;
    const double c = std::sqrt(offsetDelta[0] * offsetDelta[0] + offsetDelta[1] * offsetDelta[1]
                               + offsetDelta[2] * offsetDelta[2]);
    m->move.length[0] = c;
    for (int k = 0; k < 9; ++k)
    {
        m->move.startPosition[k] = cur->move.position[k];
        m->move.position[k] = cur->move.position[k] + (k < 3 ? offsetDelta[k] : 0.0);
        m->move.delta[k] = m->move.position[k] - m->move.startPosition[k];
        const double dir = (k < 3 && c > Tolerance::Corner) ? offsetDelta[k] / c : 0.0;
        m->move.dirStart[k] = m->move.dirEnd[k] = m->move.ratio[k] = dir;
    }
    r->move.startPosition[0] = m->move.position[0];
    r->move.startPosition[1] = m->move.position[1];
    r->move.startPosition[2] = m->move.position[2];
    for (int k = 0; k < 9; ++k)
    {
        m->move.backlashOffset[k] = offsetNow[k];
        r->move.backlashOffset[k] = offsetNow[k];
        r->move.delta[k] = r->move.position[k] - r->move.startPosition[k];
    }
    r->move.speed = cur->move.speed;

    // Neither the piece up to the reversal nor the compensation may cross a
    // motor limit; a refusal leaves the arc ending at the reversal (or at the
    // limit), where the planner stops.
    if (CheckMotionLimits(cur, 1) || CheckMotionLimits(m, 1))
    {
        rec->DataExRemoveLast();
        rec->DataExRemoveLast();
        return false;
    }
    arcPieceCount += 2;
    return true;
}

void Backlash::AddArcBacklashExternal(MotionCmd::Data* rec, double d)
{
    while (rec->DataExCount() < arcPieceCount + 1) rec->DataExAdd();
    MotionCmd::Data* cur = arcPieceCount == 0 ? rec : rec->DataEx(arcPieceCount - 1);
    MotionCmd::Data* r = rec->DataEx(arcPieceCount);
    if (!cur || !r) return;
    const double none[3] = { 0.0, 0.0, 0.0 };
    const double L = SplitArc(cur, r, d, none);
    r->move.angleToNext[0] = cur->move.angleToNext[0];
    cur->move.angleToNext[0] = 0.0;
    SplitOtherGroups(cur, r, L);
    for (int k = 0; k < 9; ++k)
    {
        r->move.backlashOffset[k] = offsetNow[k];
        r->move.delta[k] = r->move.position[k] - r->move.startPosition[k];
    }
    r->move.speed = cur->move.speed;
    // The machine rests at the reversal, where the planner hands the new
    // offsets to the controller.
    cur->move.stopAtEnd = 1;
    arcPieceCount += 1;
}

void Backlash::AnalyzeArcBacklash(MotionCmd::Data* rec)
{
    if (rec->type != MotionCmd::MoveArc || rec->slot != limitRef.slot) return;
    arcPieceCount = 0;
    // Only where every axis is a machine axis are the reversal angles known.
    if (!CalcBacklashAngleArray(rec)) return;
    const bool internal = (*settings).motorBacklashType == BacklashType::Internal;
    double S = rec->move.angle;
    double b = FindBacklashAngle(rec->move.angleStart, S);
    double d = DeltaAngle(rec->move.angleStart, b);   // from the current piece's start
    double a = d;                                      // from rec's start
    rec->DataExClear();
    // A turn has four reversals; the bound keeps a malformed sweep finite.
    const int maxSteps = 8 + static_cast<int>(std::min(4096.0, std::fabs(S) / kHalfPi * 2.0));
    for (int step = 0; step < maxSteps && std::fabs(S) >= std::fabs(d) + Tolerance::Corner; ++step)
    {
        CalcBacklashArrayArc(rec, a);
        DeltaBacklash(rec);
        bool changed = false;
        for (int k = 0; k < 9; ++k) changed = changed || std::fabs(offsetDelta[k]) > Tolerance::Corner;
        if (changed)
        {
            if (internal)
            {
                if (!AddArcBacklash(rec, d)) break;
            }
            else
                AddArcBacklashExternal(rec, d);
            const MotionCmd::Data* x = rec->DataEx(arcPieceCount - 1);
            S = x->move.angle;
            d = 0.0;
        }
        const double next = FindBacklashAngle(b, S);
        const double turn = DeltaAngle(b, next);
        if (std::fabs(turn) <= Tolerance::Corner) break;
        d += turn;
        a += turn;
        b = next;
    }
}
