/*
 * Collects consecutive line moves and answers whether one straight line could replace them. Append
 * stores each move and hands its end point to AddWitness, which drops points that lie nearly on
 * the path and adds their deviation to the slack. IsCloseToLine then measures only the remaining
 * witnesses, against a tolerance reduced by that slack.
 */
#include "interpreter/PendingMoveChain.h"
#include "interpreter/MoveGeometry.h"
#include <cmath>

namespace Interpreter
{
namespace
{
Point3 XYZ(const double* v) { return Point3{ v[0], v[1], v[2] }; }

/// Distance from p to the segment a-b, measured as the merge rule measures
/// it: the parameter along a-b limited to 0..1; NaN when it is not defined.
double SegmentDistance(const Point3& p, const Point3& a, const Point3& b)
{
    Point3 d, ap;
    d.Difference(b, a);
    ap.Difference(p, a);
    double t = ap.Dot(d) / d.Dot(d);
    // A zero-length segment gives 0/0 here, and the NaN makes both callers refuse.
    if (!std::isfinite(t)) return AxisVec::Nan();
    t = std::fmin(1.0, std::fmax(0.0, t));
    Point3 nearest{ a.x + t * d.x, a.y + t * d.y, a.z + t * d.z };
    return p.Distance(nearest);
}
}

void PendingMoveChain::Clear()
{
    entries.clear();
    witnesses.clear();
    slack = 0.0;
    chainStart.SetAllNaN();
}

bool PendingMoveChain::IsCloseToLine(const double* end, double tolerance) const
{
    if (entries.empty() || witnesses.size() >= witnessLimit) return false;
    const Point3 s = XYZ(chainStart.axis);
    const Point3 e = XYZ(end);
    // Dropped points may be off by up to the slack: tolerance 0.01 with slack 0.002 leaves 0.008.
    const double limit = tolerance - slack;
    for (const Point3& p : witnesses)
    {
        const double distance = SegmentDistance(p, s, e);
        if (!(std::isfinite(distance) && distance <= limit)) return false;
    }
    return true;
}

void PendingMoveChain::AddWitness(const Point3& end)
{
    const Point3 s = XYZ(chainStart.axis);
    while (!witnesses.empty())
    {
        const Point3& before = witnesses.size() >= 2 ? witnesses[witnesses.size() - 2] : s;
        const double deviation = SegmentDistance(witnesses.back(), before, end);
        // Written as a negation so that a NaN deviation also keeps the witness.
        if (!(deviation <= absorbLimit) || slack + deviation > slackLimit) break;
        slack += deviation;
        witnesses.pop_back();
    }
    witnesses.push_back(end);
}

void PendingMoveChain::Append(const MotionCmd::Data& record)
{
    const MotionCmd::Data::MovePayload& m = record.move;
    Entry e;
    e.line = record.line;
    e.speedMode = m.speedMode;
    e.speed = m.speed;
    e.programmedSpeed = m.programmedSpeed;
    for (int i = 0; i < 9; ++i)
    {
        e.start.axis[i] = m.startPosition[i];
        e.end.axis[i] = m.position[i];
    }
    // Must come before AddWitness, which measures from chainStart while fewer than two witnesses
    // exist.
    if (entries.empty()) chainStart = e.start;
    entries.push_back(e);
    newest = record;
    AddWitness(XYZ(m.position));
}

void PendingMoveChain::Rebuild(int index, MotionCmd::Data& out) const
{
    // The index is not checked: it must name a stored entry.
    const Entry& e = entries[static_cast<size_t>(index)];
    MakeLineRecord(out, e.line, e.start, e.end);
    out.move.speed = e.speed;
    out.move.speedMode = e.speedMode;
    out.move.programmedSpeed = e.programmedSpeed;
}
}
