/*
 * Shortens a move record so that it ends at the first travel limit it would cross. IgnoreMode
 * combines the operator's setting with the record's own mark, and Checked tells whether a limit
 * space applies under that mode. MarkBegin notes the limits that the start already lies beyond,
 * and CutLine reads and updates those flags, while CutArc takes them condensed into one bool. The
 * cuts edit the record in place, keeping end point, group lengths and arc angles in step, and
 * return false when they leave it unchanged.
 */
#include "motion/planner/maths/MotionLimits.h"
#include "core/MathUtil.h"
#include <algorithm>
#include <cmath>
#include "motion/planner/maths/Geometry.h"
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"

using BlendFrame::PlaneAxes;

namespace
{

bool IsLine(const MotionCmd::Data& r)
{
    return r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveTraverse;
}

bool IsMove(const MotionCmd::Data& r) { return IsLine(r) || r.type == MotionCmd::MoveArc; }

/// Takes `len` path units off the end of every group, in proportion to the
/// group's share of the path length L.
void ShortenGroups(MotionCmd::Data::MovePayload& m, double L, double len, bool smoothCorner)
{
    for (int g = 0; g < 3; ++g)
    {
        // With L = 10, group lengths 10 and 5 and len = 2, the groups keep 8 and 4. L must be the
        // length before the cut.
        m.length[g] -= m.length[g] / L * std::fabs(len);
        if (m.length[g] < 0.0) m.length[g] = 0.0;
        if (smoothCorner) m.angleToNext[g] = 0.0;
    }
}

/// Undoes the whole move: it ends where it starts.
void Cancel(MotionCmd::Data::MovePayload& m, double L)
{
    // `ratio` is the axis travel per unit of path, so going back by the whole of L arrives at the
    // start point.
    for (int j = 0; j < 9; ++j) m.position[j] -= m.ratio[j] * L;
    for (double& l : m.length) l = 0.0;
}
}

MotionLimits MotionLimits::Of(const double* neg, const double* pos, const int* negAct, const int* posAct)
{
    MotionLimits l{};
    for (int i = 0; i < 9; ++i)
    {
        l.neg[i] = neg[i];
        l.pos[i] = pos[i];
        // Only the value 1 switches a limit on; other values leave it inactive.
        l.negActive[i] = negAct[i] == 1;
        l.posActive[i] = posAct[i] == 1;
    }
    return l;
}

bool MotionLimits::IsProbe(const MotionCmd::Data& rec)
{
    // Probing commands mark their feed move both ways; no other writer uses
    // either mark.
    return IsMove(rec) && (rec.expectSignal != 0 || rec.move.limitCheck == 3);
}

bool MotionLimits::IsHoming(const MotionCmd::Data& rec)
{
    // The probing kind travels in the controller flags of the move.
    return IsProbe(rec) && rec.type == MotionCmd::MoveLine && rec.move.controllerFlags == 1;
}

int MotionLimits::IgnoreMode(const MotionCmd::Data& rec, int ignoreLimits)
{
    // A probing move's `limitCheck` is a probe mark, so it must not be read as a limit mode here.
    if (!IsMove(rec) || IsProbe(rec)) return ignoreLimits;
    const int r = rec.move.limitCheck;
    if (r == 1 || r == 2)
    {
        // Mode 3 makes Checked answer false for either space. If setting and mark differ, a
        // non-zero setting wins: setting 1 with mark 2 gives 1, and setting 0 with mark 2 gives 2.
        if (r == ignoreLimits) return 3;
        return ignoreLimits != 0 ? ignoreLimits : r;
    }
    return ignoreLimits;
}

bool MotionLimits::Checked(int space, int mode)
{
    // Mode 0 checks both spaces, 1 only the machine limits and 2 only the motor limits.
    if (space == 0) return mode == 0 || mode == 1;
    return mode == 0 || mode == 2;
}

void MotionLimits::MarkBegin(const double* p, uint8_t* beyondNeg, uint8_t* beyondPos) const
{
    // Flags are only raised here; CutLine lowers one when a line ends back inside that limit.
    for (int i = 0; i < 9; ++i)
    {
        if (negActive[i] && p[i] < neg[i] - Tolerance::Corner) beyondNeg[i] = 1;
        if (posActive[i] && p[i] > pos[i] + Tolerance::Corner) beyondPos[i] = 1;
    }
}

bool MotionLimits::CutLine(MotionCmd::Data& rec, uint8_t* beyondNeg, uint8_t* beyondPos, Crossing* crossing) const
{
    Crossing unused;
    Crossing& at = crossing != nullptr ? *crossing : unused;
    MotionCmd::Data::MovePayload& m = rec.move;
    if (rec.GetLengthMax() <= Tolerance::Corner) return false;
    bool cut = false;
    for (int i = 0; i < 9; ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            const bool negative = side == 0;
            if (!(negative ? negActive[i] : posActive[i])) continue;
            const double limit = negative ? neg[i] : pos[i];
            uint8_t& beyond = negative ? beyondNeg[i] : beyondPos[i];
            // The end point is read again for each limit, since an earlier cut may have pulled it
            // back inside this one.
            const double p = m.position[i];
            const bool outside = negative ? p < limit - Tolerance::Corner : p > limit + Tolerance::Corner;
            if (!outside)
            {
                beyond = 0;
                continue;
            }
            const double L = rec.GetLengthMax();
            const bool outwards = negative ? m.dirStart[i] < -Tolerance::Corner : m.dirStart[i] > Tolerance::Corner;
            if (beyond)
            {
                // An axis already outside may still travel back towards its range, even if it does
                // not get there: with a limit of 10, a line from 12 to 11 passes.
                if (!outwards) continue;
                Cancel(m, L);
                at = { i, negative ? -1 : 1 };
                return true;
            }
            if (!(std::fabs(m.ratio[i]) > 0.0)) continue;   // the axis stands still where it is
            // t is negative for a line that leaves the range. With limit 100, end 110 and ratio
            // 0.5 it is -20, so the end point goes back 20 units of path and this axis lands on
            // 100. The other axes go back by the same t, which keeps the end on the line.
            const double t = (limit - p) / m.ratio[i];
            // A limit behind the start (the axis stood beyond it unnoticed)
            // leaves nothing of the move rather than reverse it.
            if (std::fabs(t) >= L)
            {
                Cancel(m, L);
                at = { i, negative ? -1 : 1 };
                return true;
            }
            for (int j = 0; j < 9; ++j) m.position[j] += t * m.ratio[j];
            ShortenGroups(m, L, t, false);
            // Each cut ends the line inside the ones before it: the last is
            // the limit the machine stops at.
            at = { i, negative ? -1 : 1 };
            cut = true;
        }
    }
    return cut;
}

// Limits a homing move by distance travelled instead of by position. With limits 0 and 300 and a
// hysteresis of 2, an axis may travel 304, so a single-axis move of 1000 is cut to 304.
bool MotionLimits::CutHoming(MotionCmd::Data& rec, double switchHysteresis, Crossing* crossing) const
{
    int binding = -1;
    MotionCmd::Data::MovePayload& m = rec.move;
    const double L = rec.GetLengthMax();
    if (!(L > Tolerance::Corner)) return false;
    double kept = L;   // path length the move may keep
    for (int i = 0; i < 9; ++i)
    {
        const double r = std::fabs(m.ratio[i]);
        const double reach = HomingReach(i, switchHysteresis);
        if (reach < 0.0 || !(r > Tolerance::Corner)) continue;
        // The comparison has to come before `kept` is lowered, or the binding axis would never be
        // recorded.
        if (reach / r < kept) binding = i;
        kept = std::min(kept, reach / r);
    }
    if (!(kept < L - Tolerance::Corner)) return false;
    // Side 0 marks a cut by distance, which belongs to neither the negative nor the positive
    // limit.
    if (crossing != nullptr) *crossing = { binding, 0 };
    const double t = kept - L;
    for (int j = 0; j < 9; ++j) m.position[j] += t * m.ratio[j];
    ShortenGroups(m, L, t, false);
    return true;
}

double MotionLimits::HomingReach(int i, double switchHysteresis) const
{
    // Without both limits active there is no range to measure; -1 tells CutHoming to let this axis
    // restrict nothing.
    if (i < 0 || i > 8 || !negActive[i] || !posActive[i]) return -1.0;
    return std::max(0.0, pos[i] - neg[i]) + 2.0 * std::max(0.0, switchHysteresis);
}

// Finds the earliest point along the sweep at which an in-plane axis meets a limit. The record is
// only read; `keptSweep` and `keptEnd` must come in holding the full arc, and are replaced only by
// a shorter sweep.
bool MotionLimits::CutArcInPlane(MotionCmd::Data& rec, double& keptSweep, double& keptEnd, Crossing& crossing) const
{
    const MotionCmd::Data::MovePayload& m = rec.move;
    int i1, i2, n;
    PlaneAxes(m.plane, i1, i2, n);
    if (!(m.radius > 0.0)) return false;
    for (int axis : { i1, i2 })
    {
        for (int side = 0; side < 2; ++side)
        {
            const bool negative = side == 0;
            if (!(negative ? negActive[axis] : posActive[axis])) continue;
            // Moving the limit outwards by the tolerance keeps an arc that just touches it whole.
            const double l = negative ? neg[axis] - Tolerance::Corner : pos[axis] + Tolerance::Corner;
            const double q = (l - m.center[axis]) / m.radius;
            // Beyond 1 the limit line misses the circle, and acos or asin would have no result.
            if (!(std::fabs(q) <= 1.0)) continue;
            double theta[2];
            if (axis == i1)
            {
                theta[0] = std::acos(q);
                theta[1] = -theta[0];
            }
            else
            {
                // A limit line cuts the circle at two angles: for q = 0.5, +60 and -60 degrees on
                // the first axis, 30 and 150 on the second.
                theta[0] = std::asin(q);
                theta[1] = theta[0] <= 0.0 ? -MathUtil::Pi - theta[0] : MathUtil::Pi - theta[0];
            }
            double best = 0.0, bestTheta = 0.0;
            for (int j = 0; j < 2; ++j)
            {
                // DeltaAngle answers the short way round, which may oppose the sweep. For a
                // positive arc, d = -pi/2 is replaced by 3pi/2.
                double d = PlannerMaths::DeltaAngle(m.angleStart, theta[j]);
                // The same point reached turning the arc's way round.
                if (m.angle * d < 0.0) d = -PlannerMaths::Sgn(d) * (2.0 * MathUtil::Pi - std::fabs(d));
                if (j == 0 || std::fabs(d) < std::fabs(best))
                {
                    best = d;
                    bestTheta = theta[j];
                }
            }
            if (std::fabs(best) < std::fabs(m.angle) && std::fabs(best) < std::fabs(keptSweep))
            {
                keptSweep = best;
                keptEnd = bestTheta;
                crossing = { axis, negative ? -1 : 1 };
            }
        }
    }
    return std::fabs(keptSweep) < std::fabs(m.angle);
}

// Cuts an arc for the axes that move linearly along with it, such as the plane's normal in a
// helix. `b` becomes the longest piece of path that one of them needs removed from the end: an
// axis 2 units outside at ratio 0.1 needs 20, and with L = 80 the sweep shrinks to 60/80 of
// itself.
bool MotionLimits::CutArcLinearAxes(MotionCmd::Data& rec, Crossing& crossing) const
{
    Crossing deepest;
    MotionCmd::Data::MovePayload& m = rec.move;
    int i1, i2, n;
    PlaneAxes(m.plane, i1, i2, n);
    const double L = rec.GetLengthMax();
    if (L <= Tolerance::Corner) return false;
    double b = 0.0;
    for (int k = 0; k < 9; ++k)
    {
        if (k == i1 || k == i2) continue;
        if (!(std::fabs(m.ratio[k]) > Tolerance::Corner)) continue;   // a still axis is not driven further out
        if (negActive[k] && m.position[k] < neg[k] - Tolerance::Corner
            && std::fabs((neg[k] - m.position[k]) / m.ratio[k]) > b)
        {
            b = std::fabs((neg[k] - m.position[k]) / m.ratio[k]);
            deepest = { k, -1 };
        }
        if (posActive[k] && m.position[k] > pos[k] + Tolerance::Corner
            && std::fabs((pos[k] - m.position[k]) / m.ratio[k]) > b)
        {
            b = std::fabs((pos[k] - m.position[k]) / m.ratio[k]);
            deepest = { k, 1 };
        }
    }
    if (!(b > Tolerance::Corner)) return false;
    // The caller's crossing is replaced only once a cut is certain, so one found in the plane
    // survives otherwise.
    crossing = deepest;
    // A limit lying behind the start leaves a sweep of zero rather than a reversed arc.
    b = std::min(b, L);
    m.angle = m.angle * (L - b) / L;
    // The angles are updated first because the in-plane end point is recomputed from them;
    // stepping back along `ratio` would leave the circle.
    m.angleEnd = m.angleStart + m.angle;
    m.position[i1] = m.center[i1] + m.radius * std::cos(m.angleEnd);
    m.position[i2] = m.center[i2] + m.radius * std::sin(m.angleEnd);
    for (int k = 0; k < 9; ++k)
        if (k != i1 && k != i2) m.position[k] -= b * m.ratio[k];
    ShortenGroups(m, L, b, true);
    return true;
}

bool MotionLimits::CutArc(MotionCmd::Data& rec, bool anyBeyond, Crossing* crossing) const
{
    Crossing unused;
    Crossing& at = crossing != nullptr ? *crossing : unused;
    MotionCmd::Data::MovePayload& m = rec.move;
    const double L = rec.GetLengthMax();
    if (L <= Tolerance::Corner) return false;
    int i1, i2, n;
    PlaneAxes(m.plane, i1, i2, n);
    double S = m.angle;
    double E = m.angleEnd;
    bool cut = false;
    // An axis standing beyond a limit must not be moved along a curve that
    // could carry it further out: the whole arc is dropped.
    if (anyBeyond)
    {
        // A sweep of zero lets the block below undo the move like any other cut, back to its
        // start; `crossing` is not written on this path.
        S = 0.0;
        E = m.angleStart;
    }
    else
        CutArcInPlane(rec, S, E, at);
    if (std::fabs(S) < std::fabs(m.angle))
    {
        const double full = std::fabs(m.angle);
        // Converts the removed sweep into path length, so that linear axes and group lengths
        // shrink with the arc. Taking 1 radian off a radius of 10 removes 10 units of arc, which
        // at an in-plane ratio of 0.5 is 20 units of path. Without a usable ratio the path shrinks
        // in proportion to the sweep.
        double c = m.ratio[i1] > Tolerance::Corner ? m.radius * (full - std::fabs(S)) / m.ratio[i1]
                                      : L * (full - std::fabs(S)) / full;
        c = std::min(std::fabs(c), L);
        m.angle = S;
        m.angleEnd = E;
        m.position[i1] = m.center[i1] + m.radius * std::cos(E);
        m.position[i2] = m.center[i2] + m.radius * std::sin(E);
        for (int k = 0; k < 9; ++k)
            if (k != i1 && k != i2) m.position[k] -= c * m.ratio[k];
        ShortenGroups(m, L, c, true);
        cut = true;
    }
    // This runs on the already shortened arc, so it can only shorten it further, and its crossing
    // then replaces the one found in the plane.
    if (CutArcLinearAxes(rec, at)) cut = true;
    return cut;
}
