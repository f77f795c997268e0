/*
 * Joins two points with given directions by two arcs. Fit checks and normalises its input, solves
 * for the tangent lengths, places the joint between the control points and calls FromTangent once
 * for each side. The second call starts along the joint's tangent, which is what keeps the
 * direction continuous there.
 */
#include "interpreter/geometry/Biarc.h"
#include <cmath>

namespace
{
Point3 Flat(const Point3& p) { return Point3{ p.x, p.y, 0.0 }; }

bool FiniteXY(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Point3 UnitOrZero(const Point3& p)
{
    Point3 u = Flat(p);
    return u.Normalize();
}
}

BiarcArc Biarc::FromTangent(const Point3& p0, const Point3& p1, const Point3& t)
{
    BiarcArc arc{};
    arc.start = Flat(p0);
    arc.end = Flat(p1);
    const double vx = p1.x - p0.x, vy = p1.y - p0.y;
    // Twice the cross product of t and the chord; near zero means no sideways offset and would
    // make k blow up. Example: from (0, 0) along (1, 0) to (1, 1), c is 2, k is -1, and the centre
    // is (0, 1), counter-clockwise.
    const double c = 2.0 * (vy * t.x - vx * t.y);
    if (std::fabs(c) <= 1e-6)
    {
        arc.isLine = true;
        return arc;
    }
    // The centre lies on the normal of t through p0, k away (to the right of
    // t for k > 0), and as far from p1 as from p0.
    const double k = -(vx * vx + vy * vy) / c;
    arc.isLine = false;
    arc.clockwise = k > 0.0;
    arc.centreOffset = Point3{ t.y * k, -t.x * k, 0.0 };
    arc.centre = Point3{ p0.x + arc.centreOffset.x, p0.y + arc.centreOffset.y, 0.0 };
    return arc;
}

BiarcFit Biarc::Fit(const Point3& p0, const Point3& t0In, const Point3& p1, const Point3& t1In, double ratio)
{
    BiarcFit fit;
    if (!FiniteXY(p0) || !FiniteXY(p1) || !FiniteXY(t0In) || !FiniteXY(t1In))
    {
        fit.error = invalidInputMessage;
        return fit;
    }
    if (!(ratio > 0.0) || !std::isfinite(ratio))
    {
        fit.error = invalidRatioMessage;
        return fit;
    }
    const Point3 a0 = Flat(p0), a1 = Flat(p1);
    const Point3 t0 = UnitOrZero(t0In), t1 = UnitOrZero(t1In);
    Point3 d;
    d.Difference(a0, a1);
    const double dd = d.Dot(d);
    if (std::sqrt(dd) <= samePointDistance)
    {
        fit.count = 0;
        return fit;
    }

    Point3 weighted;
    weighted.Scaled(t0, ratio).Add(t1);
    const double w = 2.0 * weighted.Dot(d);
    // T0 . T1 can exceed 1 by rounding; a must not turn positive from that.
    const double a = std::fmin(2.0 * ratio * (t0.Dot(t1) - 1.0), 0.0);
    const double disc = w * w - 4.0 * a * dd;
    const double denominator = std::sqrt(disc) - w;
    const double D = 2.0 * dd / denominator;
    // The negated comparisons also reject NaN. With ratio 1, both tangents (1, 0) and p1 one unit
    // behind p0, w is 4 and disc 16, so the denominator is 0 and there is no biarc.
    if (!(disc >= 0.0) || !(denominator > 0.0) || !(D > 0.0) || !std::isfinite(D))
    {
        fit.error = noBiarcMessage;
        return fit;
    }
    const double e = ratio * D;

    Point3 q0, q1;
    q0.Scaled(t0, e).Add(a0);     // P0 + e T0
    q1.Scaled(t1, -D).Add(a1);    // P1 - D T1
    // The weights are crosswise, so the joint lies e from q0 and D from q1, matching each arc's
    // own tangent length.
    fit.joint = Point3{ (D * q0.x + e * q1.x) / (D + e), (D * q0.y + e * q1.y) / (D + e), 0.0 };
    fit.jointTangent.Difference(q1, fit.joint);
    fit.jointTangent.z = 0.0;
    fit.jointTangent.Normalize();

    fit.arcs[0] = FromTangent(a0, fit.joint, t0);
    fit.arcs[1] = FromTangent(fit.joint, a1, fit.jointTangent);
    fit.count = 2;
    return fit;
}
