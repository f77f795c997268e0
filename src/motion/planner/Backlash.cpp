/*
 * Takes motion records one at a time in ring order and decides how far back they are final,
 * blending or compensating the corner before each move on the way. Analyze dispatches a move to
 * plain blending, Internal or External compensation, then keeps its end in lastPosition as the
 * start of the next compensation. prevSlot names the move whose end corner is still open, and
 * analyzeSlot the last final slot. The offsets carry over from move to move, so CalcBacklashArray,
 * DeltaBacklash and, for Internal, MovePoint must run once per move in that order.
 */
#include "motion/planner/Backlash.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/maths/BacklashMaths.h"
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"

using BlendFrame::PlaneAxes;

namespace
{
/// Turn applied to an arc's start direction when it starts at a quadrant
/// point, so the axis about to reverse gets the offset of its new direction.
constexpr double kQuadrantLookAhead = 0.3141592653589793;

bool IsMove(const MotionCmd::Data* r)
{
    return r->type == MotionCmd::MoveTraverse || r->type == MotionCmd::MoveLine
        || r->type == MotionCmd::MoveArc;
}
}

Backlash::Backlash()
{
    prevSlot = -1;
    analyzeSlot = 0;
    for (double* a : { lastPosition, offsetNow, offsetPrev, offsetDelta }) std::fill(a, a + 9, 0.0);
    for (uint8_t* f : { beyondMachineNeg, beyondMachinePos, beyondMotorNeg, beyondMotorPos }) std::fill(f, f + 9, uint8_t(0));
    std::fill(std::begin(groupChanged), std::end(groupChanged), uint8_t(0));
    std::fill(std::begin(groupAbsorbed), std::end(groupAbsorbed), uint8_t(0));
    arcPieceCount = 0;
    limitHit = 0;
    limitRef = RecordRef{ 0, 0 };
    initDone = 0;
    maxSpeedMode = 0;
    limitProbe = 0;
    // Without a ring PreviousSlot answers the slot it was given and LastOfSlot answers null, so no
    // earlier record is touched.
    ring = nullptr;
    limitAxis = limitSide = limitLine = -1;
}

void Backlash::Init()
{
    Blend::Init();
    prevSlot = -1;
    analyzeSlot = 0;
    initDone = 1;
    limitAxis = limitSide = limitLine = -1;
}

void Backlash::InitPause() { Blend::InitPause(); }

int32_t Backlash::PreviousSlot(int32_t slot)
{
    const int32_t size = ring ? ring->GetBufferSize() : 0;
    if (size <= 0) return slot;
    // Adding size - 1 instead of subtracting 1 keeps the remainder from going negative: with size
    // 8, slot 0 gives 7 and slot 3 gives 2.
    return ((slot % size) + size - 1) % size;
}

MotionCmd::Data* Backlash::LastOfSlot(int32_t slot)
{
    if (!ring || slot < 0) return nullptr;
    MotionCmd::Data* rec = ring->Peek(slot);
    if (!rec) return nullptr;
    const int n = rec->DataExCount();
    // Extra records are executed after the record that owns them, so the last one is the piece
    // that touches the next corner.
    return n > 0 ? rec->DataEx(n - 1) : rec;
}

bool Backlash::AnyBacklash() const
{
    const PlannerSettings& s = (*settings);
    for (int i = 0; i < 9; ++i)
        if (s.motorBacklash[i] > Tolerance::Corner) return true;
    return false;
}

bool Backlash::ClosesCorner(const MotionCmd::Data* rec) const
{
    return rec->type == MotionCmd::MoveTraverse || rec->IsSpeedZero() || rec->move.speedMode == 4
        || maxSpeedMode;
}

void Backlash::ApplyMotionMode(const MotionCmd::Data* rec)
{
    const PlannerSettings& s = (*settings);
    blendOn = rec->motionMode.blend;
    const double t = rec->motionMode.tolerance;
    // The smaller of the programmed and the configured tolerance wins per group: 0.05 programmed
    // against 0.02 configured gives 0.02.
    for (int g = 0; g < 3; ++g)
        blendTolerance[g] = (t < s.motionBlendTolerance[g]) ? t : s.motionBlendTolerance[g];
}

int32_t Backlash::Analyze(MotionCmd::Data* rec)
{
    if (IsMove(rec))
    {
        // Play that is handled in the motors must not be compensated a second time here, so it
        // overrides the configured type.
        const int type = backlashInMotors ? BacklashType::Off : (*settings).motorBacklashType;
        if (!initDone)
            AnalyzeBlend(rec);
        else if (type == BacklashType::Off || !AnyBacklash())
        {
            // The result is not needed here because a cut is reported through limitHit; the
            // compensating branches do their motor-limit check inside the corner methods.
            CheckMotionLimits(rec, 1);
            AnalyzeBlend(rec);
        }
        else if (type == BacklashType::Internal)
        {
            // The corner comes first: it sets the offsets for the arc's start and shifts end and
            // centre, and the arc split continues from those values at each reversal.
            AnalyzeCornerBacklash(rec);
            AnalyzeArcBacklash(rec);
        }
        else
        {
            AnalyzeCornerBacklashExternal(rec);
            AnalyzeArcBacklash(rec);
        }
        // Splitting an arc moves its end into the last extra record, so the end position is read
        // only after the analysis.
        const int n = rec->DataExCount();
        const MotionCmd::Data* last = n > 0 ? rec->DataEx(n - 1) : rec;
        std::memcpy(lastPosition, last->move.position, sizeof(lastPosition));
        return analyzeSlot;
    }
    if (rec->type == MotionCmd::MotionMode) ApplyMotionMode(rec);
    // Other records leave both slots alone, so a corner stays open across them. With blending on,
    // a move in slot 4, such a record in slot 5 and a move in slot 6 still blend 4 with 6, and
    // analyzeSlot goes from 3 to 5.
    if (rec->IsSpeedZero())
    {
        prevSlot = -1;
        analyzeSlot = rec->slot;
    }
    return analyzeSlot;
}

void Backlash::AnalyzeBlend(MotionCmd::Data* rec)
{
    // Rapid moves and stop points are never blended, and everything before
    // them is final.
    if (ClosesCorner(rec))
    {
        prevSlot = -1;
        analyzeSlot = rec->slot;
        return;
    }
    // rec itself may still change at its end when the next corner is blended.
    analyzeSlot = PreviousSlot(rec->slot);
    if (!blendOn) return;
    if (prevSlot != -1)
    {
        MotionCmd::Data* p = LastOfSlot(prevSlot);
        if (p && IsMove(p) && AnalyzePlane(p, rec)) AnalyzePoints(p, rec);
    }
    prevSlot = rec->slot;
}

int32_t Backlash::GetAnalyzeIndex(MotionCmd::Data* rec)
{
    if (rec->type == MotionCmd::MoveTraverse || rec->IsSpeedZero())
    {
        prevSlot = -1;
        analyzeSlot = rec->slot;
        return analyzeSlot;
    }
    analyzeSlot = PreviousSlot(rec->slot);
    prevSlot = rec->slot;
    return analyzeSlot;
}

bool Backlash::AnalyzePlane(MotionCmd::Data* a, MotionCmd::Data* b)
{
    const bool arcA = a->type == MotionCmd::MoveArc;
    const bool arcB = b->type == MotionCmd::MoveArc;
    if (!arcA && !arcB) return true;
    // Arcs in different planes have no common plane in which a blend could lie.
    if (arcA && arcB && a->move.plane != b->move.plane) return false;
    if (arcA != arcB)
    {
        const MotionCmd::Data* arc = arcA ? a : b;
        if (arc->move.plane != 0) return false;
        // The line must lie in the arc's plane and must not continue the
        // arc's direction: a cross product of rounding noise is no corner.
        const double* u = a->move.dirEnd;
        const double* v = b->move.dirStart;
        const double cross[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
        if (std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) <= Tolerance::Corner) return false;
        double n[9];
        CalcNorm(a->move.dirEnd, b->move.dirStart, n);
        if (std::fabs(n[0]) > Tolerance::Corner || std::fabs(n[1]) > Tolerance::Corner || std::fabs(n[2] - 1.0) > Tolerance::Corner) return false;
    }
    for (const MotionCmd::Data* r : { a, b })
    {
        if (r->type != MotionCmd::MoveArc) continue;
        int i1, i2, nAxis;
        PlaneAxes(r->move.plane, i1, i2, nAxis);
        if (std::fabs(r->move.ratio[nAxis]) > Tolerance::Corner) return false;   // a helix
    }
    return true;
}

void Backlash::CalcBacklashArray(MotionCmd::Data* rec)
{
    const PlannerSettings& s = (*settings);
    MotionCmd::Data::MovePayload& m = rec->move;
    double d[9];
    std::memcpy(d, m.dirStart, sizeof(d));
    if (rec->type == MotionCmd::MoveArc)
    {
        int i1, i2, n;
        PlaneAxes(m.plane, i1, i2, n);
        // Near a quadrant point one component is almost zero and its sign says nothing. A
        // counterclockwise arc starting along (0, 1) is judged by about (-0.31, 0.95), so the
        // first axis counts as moving negative.
        if (std::fabs(d[i1]) < Tolerance::Corner || std::fabs(d[i2]) < Tolerance::Corner)
            PlannerMaths::TurnInPlane(d, i1, i2, Sgn(m.angle) * kQuadrantLookAhead, d);
    }
    for (int g = 0; g < 3; ++g)
    {
        // A group that stands still has no new direction and keeps the offsets of its last move.
        if (!(m.length[g] > Tolerance::Corner)) continue;
        for (int i = 3 * g; i < 3 * g + 3; ++i) PlannerMaths::FollowDirection(d[i], s.motorBacklash[i], offsetNow[i]);
    }
    std::memcpy(m.backlashOffset, offsetNow, sizeof(m.backlashOffset));
}

// The sign makes the delta the travel that takes up the play: going from positive to negative with
// a play of 0.02 gives 0 - 0.02 = -0.02. A second call without a new CalcBacklashArray would yield
// zeros and lose the reversal.
void Backlash::DeltaBacklash(MotionCmd::Data*)
{
    for (int i = 0; i < 9; ++i)
    {
        offsetDelta[i] = offsetPrev[i] - offsetNow[i];
        offsetPrev[i] = offsetNow[i];
    }
}

// The centre shifts with the end so that the arc keeps its radius. Each call subtracts the offsets
// again, so a record may pass through here only once.
void Backlash::MovePoint(MotionCmd::Data* rec)
{
    for (int i = 0; i < 9; ++i) rec->move.position[i] -= offsetNow[i];
    if (rec->type == MotionCmd::MoveArc)
        for (int i = 0; i < 3; ++i) rec->move.center[i] -= offsetNow[i];
}
