// The blend circle at a corner with an arc (XYZ group): its tangent points,
// centre and midpoint, the check that it stays within the tolerance and the
// usable span of the moves, and the shortening of the moves to it.
#include <algorithm>
#include <cmath>
#include "core/MathUtil.h"
#include "motion/planner/Blend.h"
#include "motion/planner/maths/BlendFrame.h"
#include "motion/planner/maths/Geometry.h"
#include "core/Tolerance.h"

namespace
{
using BlendFrame::Frame;
using BlendFrame::IsArc;
// Bounds the shrink loop in ArcCircles. A corner that still does not fit after this many
// reductions is reported as not blendable.
constexpr int kShrinkSteps = 60;

using PlannerMaths::Dot3;
using PlannerMaths::LineCircle;

/// Turns the in-plane components of a direction by `by` radians; a blended
/// arc is flat, so the normal component is 0.
void TurnDirection(double* dir, const Frame& f, double by)
{
    // Both components are read before either is written, since the rotation happens in place.
    const double x = dir[f.i1], y = dir[f.i2];
    dir[f.i1] = x * std::cos(by) - y * std::sin(by);
    dir[f.i2] = x * std::sin(by) + y * std::cos(by);
    dir[f.n] = 0.0;
}
}

/// Points of the blend circle of radius R (XYZ group, written into p) and,
/// for a line side, how far its tangent point lies from the corner.
bool Blend::ArcPointsFor(double R, MotionCmd::Data* a, MotionCmd::Data* b, CornerPoints& p, double& tLine) const
{
    const MotionCmd::Data::MovePayload& ma = a->move;
    const MotionCmd::Data::MovePayload& mb = b->move;
    const double* K = ma.position;
    const double RA = ma.radius + sideTypeIn * R;
    const double RB = mb.radius + sideTypeOut * R;
    tLine = 0.0;
    if (IsArc(a) != IsArc(b))
    {
        const bool arcIn = IsArc(a);
        double v[3];
        // Points away from the corner along the line whichever side the line is on, so a positive
        // t always lies on the line itself.
        for (int k = 0; k < 3; ++k) v[k] = arcIn ? mb.dirStart[k] : -ma.dirEnd[k];
        const double nv[3] = { -turnSign * v[1], turnSign * v[0], 0.0 };
        double Q0[3];
        // Q0 + t * v runs parallel to the line at distance R. The blend centre is where it meets
        // the circle of radius Rc around the arc's centre.
        for (int k = 0; k < 3; ++k) Q0[k] = K[k] + R * nv[k];
        const double* c = arcIn ? ma.center : mb.center;
        const double Rc = arcIn ? RA : RB;
        const double radius = arcIn ? ma.radius : mb.radius;
        double t;
        // The negated comparison also rejects a NaN, and it guards the division by Rc below.
        if (!(Rc > 0.0) || !LineCircle(Q0, v, c, Rc, t)) return false;
        double* onLine = arcIn ? p.Pb : p.Pa;
        double* onArc = arcIn ? p.Pa : p.Pb;
        for (int k = 0; k < 3; ++k)
        {
            onLine[k] = K[k] + t * v[k];
            p.C[k] = Q0[k] + t * v[k];
            // Scales the centre's offset from c out or in to the arc's own radius: with radius 10
            // and Rc 8, a centre 8 away gives a tangent point 10 away in the same direction.
            onArc[k] = c[k] + radius * (p.C[k] - c[k]) / Rc;
        }
        tLine = t;
    }
    else
    {
        const Frame f(ma.plane);
        double cA[3], cB[3], k3[3];
        f.To(ma.center, cA);
        f.To(mb.center, cB);
        f.To(K, k3);
        const double d = GetDistance(ma.center, mb.center);
        if (!(d > 0.0 && RA > 0.0 && RB > 0.0)) return false;
        // Law of cosines in the triangle of the two arc centres and the blend centre. With d = 5,
        // RA = 3 and RB = 4, qa is 0.6 and qb is 0.8.
        const double qa = (d * d + RA * RA - RB * RB) / (2 * RA * d);
        const double qb = (d * d + RB * RB - RA * RA) / (2 * d * RB);
        if (!(std::fabs(qa) <= 1.0 && std::fabs(qb) <= 1.0)) return false;   // no circle touches both
        double alphaA = std::acos(qa), alphaB = std::acos(qb);
        const double e = alphaA + alphaB - MathUtil::Pi;
        // Two angles of a triangle reach pi only when it is flat, so this corrects rounding:
        // afterwards the sum of both is pi - gamma.
        if (e >= 0.0)
        {
            const double gamma = std::acos(std::clamp((RA * RA + RB * RB - d * d) / (2 * RA * RB), -1.0, 1.0));
            alphaA -= (gamma + e) / 2;
            alphaB -= (gamma + e) / 2;
        }
        const double u[2] = { (cB[0] - cA[0]) / d, (cB[1] - cA[1]) / d };
        // The signs are opposite because B's angle is measured from the reversed direction, so
        // both rays meet on the turnSign side of the centre line.
        const double sa = turnSign * alphaA, sb = -turnSign * alphaB;
        const double uA[2] = { u[0] * std::cos(sa) - u[1] * std::sin(sa), u[0] * std::sin(sa) + u[1] * std::cos(sa) };
        const double uB[2] = { -(u[0] * std::cos(sb) - u[1] * std::sin(sb)), -(u[0] * std::sin(sb) + u[1] * std::cos(sb)) };
        const double pa[3] = { cA[0] + ma.radius * uA[0], cA[1] + ma.radius * uA[1], k3[2] };
        const double pb[3] = { cB[0] + mb.radius * uB[0], cB[1] + mb.radius * uB[1], k3[2] };
        const double pc[3] = { cA[0] + RA * uA[0], cA[1] + RA * uA[1], k3[2] };
        f.From(pa, p.Pa);
        f.From(pb, p.Pb);
        f.From(pc, p.C);
    }
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = K[k] - p.C[k];
    const double lw = std::sqrt(Dot3(w, w));
    if (!(lw > 0.0)) return false;
    // M is where the ray from the centre through the corner crosses the blend circle. A centre
    // lying on the corner has no such ray and was refused above.
    for (int k = 0; k < 3; ++k) p.M[k] = p.C[k] + R * w[k] / lw;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(p.Pa[k]) || !std::isfinite(p.Pb[k]) || !std::isfinite(p.M[k])) return false;
    return true;
}

// Needs the side types, turnSign, the spans and a starting blendRadius[0] to be set beforehand.
// The moves and the radius are written only once a circle fits, so on false they are unchanged,
// though p may hold points of a rejected circle.
bool Blend::ArcCircles(MotionCmd::Data* a, MotionCmd::Data* b, CornerPoints& p)
{
    MotionCmd::Data::MovePayload& ma = a->move;
    MotionCmd::Data::MovePayload& mb = b->move;
    const bool arcA = IsArc(a), arcB = IsArc(b);
    const Frame fa(ma.plane), fb(mb.plane);
    // Angle of a point of an arc's circle in the arc's plane.
    auto angleOn = [](const Frame& f, const double* centre, const double* pt) {
        double c[3], q[3];
        f.To(centre, c);
        f.To(pt, q);
        return std::atan2(q[1] - c[1], q[0] - c[0]);
    };
    const double tol = blendTolerance[0];
    double R = blendRadius[0];
    double tLine = 0.0, dA = 0.0, dB = 0.0;
    bool fits = false;
    for (int step = 0; step < kShrinkSteps && R > Tolerance::Corner; ++step)
    {
        if (!ArcPointsFor(R, a, b, p, tLine)) return false;
        double shrink = 1.0;
        const double dev = GetDistance(ma.position, p.M);
        // The strictest limit of this pass wins: a tolerance of 0.1 and a deviation of 0.2 ask for
        // half the radius.
        if (dev > tol) shrink = std::min(shrink, tol / dev);
        if (arcA)
        {
            // Signed change of the end angle. For a positive sweep, a tangent point 0.2 rad before
            // the end gives -0.2.
            dA = DeltaAngle(ma.angleEnd, angleOn(fa, ma.center, p.Pa));
            if (dA * ma.angle > 0.0) return false;   // the tangent point lies past the arc's end
            // The floor keeps the ratio above zero when the span is 0.
            const double room = std::max(std::fabs(spanIn[0]), Tolerance::Corner);
            if (std::fabs(dA) > room) shrink = std::min(shrink, room / std::fabs(dA));
        }
        if (arcB)
        {
            dB = DeltaAngle(mb.angleStart, angleOn(fb, mb.center, p.Pb));
            if (dB * mb.angle < 0.0) return false;   // before the arc's start
            const double room = std::max(std::fabs(spanOut[0]), Tolerance::Corner);
            if (std::fabs(dB) > room) shrink = std::min(shrink, room / std::fabs(dB));
        }
        if (!arcA || !arcB)
        {
            // A negative distance puts the tangent point beyond the corner, off the line.
            if (tLine < 0.0) return false;
            const double room = arcA ? 0.5 * mb.length[0] : 0.75 * ma.length[0];
            if (tLine > room) shrink = std::min(shrink, room / tLine);
        }
        if (shrink >= 1.0)
        {
            fits = true;
            break;
        }
        // The limits do not scale exactly with R, so the ratio is only an estimate. The factor
        // 0.999 aims just inside the limit, and the floor of 0.05 stops one pass from collapsing
        // the radius.
        R *= std::clamp(shrink * 0.999, 0.05, 0.999);
    }
    if (!fits) return false;

    blendRadius[0] = R;
    tangentLength[0] = GetDistance(ma.position, p.Pa);
    if (arcA)
    {
        ma.angleEnd += dA;
        // dA is opposite in sign to the sweep or zero, so adding it shortens the arc: 1.5 with
        // -0.2 leaves 1.3, and at radius 10 a length of 13.
        ma.angle += dA;
        ma.length[0] = std::fabs(ma.radius * ma.angle);
        // The tangent turns by the same angle as the point moves along the circle, which keeps
        // dirEnd matched to the new end.
        TurnDirection(ma.dirEnd, fa, dA);
    }
    else
        ma.length[0] -= tLine;
    if (arcB)
    {
        mb.angleStart += dB;
        // The start advances by dB and the sweep loses as much, so the arc's far end stays where
        // it was.
        mb.angle -= dB;
        mb.length[0] = std::fabs(mb.radius * mb.angle);
        TurnDirection(mb.dirStart, fb, dB);
    }
    else
        mb.length[0] -= tLine;
    // The blend circle is tangent to both moves, so no direction change is left at the joint.
    ma.angleToNext[0] = 0.0;
    return true;
}
