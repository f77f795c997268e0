#include "interpreter/exec/emit/PendingMoveChain.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "interpreter/exec/emit/EqualValues.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Interpreter
{
namespace
{
Point3 XYZ(const double* v) { return Point3{ v[0], v[1], v[2] }; }

using Move = MotionCmd::Data::MovePayload;

/// Distance from p to the segment a-b, measured as the merge rule measures
/// it: the parameter along a-b limited to 0..1; NaN when it is not defined.
/// The square of that distance, as Point3::Distance sums it; NaN when the
/// parameter is not defined.
double SegmentDistanceSquared(const Point3& p, const Point3& a, const Point3& b)
{
    Point3 d, ap;
    d.Difference(b, a);
    ap.Difference(p, a);
    double t = ap.Dot(d) / d.Dot(d);
    if (!std::isfinite(t)) return AxisVec::Nan();
    // t is finite here; plain comparisons instead of the library's fmin and
    // fmax (a call each): a zero's sign cannot change the distance.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double dx = p.x - (a.x + t * d.x), dy = p.y - (a.y + t * d.y), dz = p.z - (a.z + t * d.z);
    return dx * dx + dy * dy + dz * dz;
}

double SegmentDistance(const Point3& p, const Point3& a, const Point3& b)
{
    return std::sqrt(SegmentDistanceSquared(p, a, b));
}

/// Whether SegmentDistance(p, a, b) is a number no larger than `limit`. The
/// square root is rounded correctly and grows with its argument, so a square
/// clearly below or above limit squared decides without it (the margin is
/// millions of times any rounding of the square or the root); only a square
/// at the limit itself takes the root.
bool WithinSegmentDistance(const Point3& p, const Point3& a, const Point3& b, double limit)
{
    const double q = SegmentDistanceSquared(p, a, b);
    if (limit > 1e-150 && limit < 1e150)
    {
        const double square = limit * limit;
        if (q < square * (1.0 - 1e-9)) return true;
        if (q > square * (1.0 + 1e-9)) return false;
    }
    const double distance = std::sqrt(q);
    return std::isfinite(distance) && distance <= limit;
}

/// Shows without a division that points lie clearly outside WithinSegmentDistance's
/// limit from the segment a-b, for the common case of a new line that turns
/// away from the run. A point whose distance from the line through a and b is
/// more than twice the limit (cross product against the direction, in
/// squares) is further than the limit from every point the segment test can
/// compute, as long as rounding cannot move those points by a noticeable part
/// of the limit: every coordinate (and so the direction's) is kept below
/// 1e12 times the limit, which bounds the rounding of either computation to
/// well under a percent of it. Where that cannot be shown (coordinates not
/// finite or too large, limits or directions too small or too large to square
/// safely) the answer is "not shown", and the segment test decides.
class ClearlyOutside
{
public:
    ClearlyOutside(const Point3& a, const Point3& b, double limit) : a(a)
    {
        if (!(limit >= 1e-100 && limit <= 1e100)) return;
        bound = std::min(limit * 1e12, 1e60) / 2.0;
        if (!Small(a) || !Small(b)) return;
        d.Difference(b, a);
        const double dd = d.Dot(d);
        if (!(dd >= 1e-100)) return;
        threshold = 4.0 * (limit * limit) * dd;
        usable = true;
    }

    bool Of(const Point3& p) const
    {
        if (!usable || !Small(p)) return false;
        const double px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
        const double cx = py * d.z - pz * d.y, cy = pz * d.x - px * d.z, cz = px * d.y - py * d.x;
        return cx * cx + cy * cy + cz * cz > threshold;
    }

private:
    bool Small(const Point3& p) const
    {
        return std::fabs(p.x) <= bound && std::fabs(p.y) <= bound && std::fabs(p.z) <= bound;
    }

    const Point3 a;
    Point3 d{ 0.0, 0.0, 0.0 };
    double bound = 0.0, threshold = 0.0;
    bool usable = false;
};
}

void PendingMoveChain::Clear()
{
    count = 0;
    kept = 0;
    blocks.clear();
    witnesses.clear();
    slack = 0.0;
    chainStart.SetAllNaN();
}

bool PendingMoveChain::IsCloseToLine(const double* end, double tolerance) const
{
    if (count == 0 || witnesses.size() >= witnessLimit) return false;
    const Point3 s = XYZ(chainStart.axis);
    const Point3 e = XYZ(end);
    const double limit = tolerance - slack;
    const ClearlyOutside outside(s, e, limit);
    for (const Point3& p : witnesses)
        if (outside.Of(p) || !WithinSegmentDistance(p, s, e, limit)) return false;
    return true;
}

void PendingMoveChain::AddWitness(const Point3& end)
{
    const Point3 s = XYZ(chainStart.axis);
    while (!witnesses.empty())
    {
        const Point3& before = witnesses.size() >= 2 ? witnesses[witnesses.size() - 2] : s;
        const double deviation = SegmentDistance(witnesses.back(), before, end);
        if (!(deviation <= absorbLimit) || slack + deviation > slackLimit) break;
        slack += deviation;
        witnesses.pop_back();
    }
    witnesses.push_back(end);
}

void PendingMoveChain::Append(const MotionCmd::Data& record, bool keep)
{
    const MotionCmd::Data::MovePayload& m = record.move;
    if (count == 0)
        for (int i = 0; i < 9; ++i) chainStart.axis[i] = m.startPosition[i];
    if (keep && kept == count)
    {
        if (kept / blockSize >= blocks.size()) blocks.emplace_back(new Entry[blockSize]);
        Entry& e = At(kept++);
        e.line = record.line;
        e.programmedSpeed = m.programmedSpeed;
        for (int i = 0; i < 9; ++i) e.end.axis[i] = m.position[i];
    }
    ++count;
    TakeNewest(record);
    AddWitness(XYZ(m.position));
}

void PendingMoveChain::TakeNewest(const MotionCmd::Data& record)
{
    if (&record == &records[1 - newestSlot]) newestSlot = 1 - newestSlot;
    else
    {
        records[newestSlot] = record;
        plainOnly[newestSlot] = false;
    }
}

void PendingMoveChain::Restart(const MotionCmd::Data& record)
{
    // What Clear leaves, with the record appended: the chain start is its
    // start, it is the one witness, and no line is kept.
    const MotionCmd::Data::MovePayload& m = record.move;
    kept = 0;
    if (!blocks.empty()) blocks.clear();
    slack = 0.0;
    for (int i = 0; i < 9; ++i) chainStart.axis[i] = m.startPosition[i];
    count = 1;
    TakeNewest(record);
    witnesses.clear();
    witnesses.push_back(XYZ(m.position));
}

MotionCmd::Data& PendingMoveChain::ResetScratch()
{
    const int slot = 1 - newestSlot;
    MotionCmd::Data& scratch = records[slot];
    if (scratch.head != nullptr) scratch.DataExClear();
    scratch.Initialize();
    plainOnly[slot] = true;
    return scratch;
}

void PendingMoveChain::Rebuild(int index, MotionCmd::Data& out) const
{
    const size_t i = static_cast<size_t>(index);
    const Entry& e = At(i);
    MakeLineRecord(out, e.line, i == 0 ? chainStart : At(i - 1).end, e.end);
    out.move.speed = Newest().move.speed;
    out.move.speedMode = Newest().move.speedMode;
    out.move.programmedSpeed = e.programmedSpeed;
}

void PendingMoveChain::Merged(const AxisVec& start, MotionCmd::Data& out) const
{
    out = Newest();
    for (int i = 0; i < 9; ++i) out.move.startPosition[i] = start.axis[i];
    ComputeMoveGeometry(out);
}

}
