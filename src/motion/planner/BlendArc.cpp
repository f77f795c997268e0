// Corner blending where an arc meets a line or another arc (the XYZ group).
//
// The blend circle of radius R is tangent to the line and to the arc's
// circle, or to both circles: its centre lies at distance radius - R from an
// arc's centre when it sits inside that circle (side type -1) and radius + R
// when outside (+1), and at distance R from a line. The arcs are shortened by
// moving their end (incoming) or start (outgoing) angle to the tangent point.
//
// The radius from the tolerance is computed as for two lines, from the corner
// angle of the directions towards the usable part of each arc. Because the
// corner of an arc is not a corner of two straight lines, the circle found is
// checked: when its midpoint lies farther from the corner than the tolerance,
// or a tangent point lies outside the span the arc may give up, the radius is
// reduced until it fits; a corner with no such circle stays sharp.
#include <algorithm>
#include <cmath>
#include "motion/planner/PlannerSettings.h"
#include "core/MathUtil.h"
#include "motion/planner/Blend.h"
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"

namespace
{
using BlendFrame::Frame;
using BlendFrame::IsArc;
constexpr double kHalfPi = MathUtil::Pi / 2;

double Len2(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

/// Unit direction (X, Y, Z) from the corner K (plane coordinates) to the
/// point of an arc's circle at angle phi.
void ChordDir(const Frame& f, const double* K, const MotionCmd::Data::MovePayload& m, double phi, double* out)
{
    double c[3];
    f.To(m.center, c);
    const double d[3] = { c[0] + m.radius * std::cos(phi) - K[0], c[1] + m.radius * std::sin(phi) - K[1], 0.0 };
    const double l = Len2(d);
    const double pl[3] = { l > 0 ? d[0] / l : 0.0, l > 0 ? d[1] / l : 0.0, 0.0 };
    f.From(pl, out);
}

/// |span| limited to half the arc: beyond that the value becomes `half`.
double LimitSpan(double span, double sweep, double half)
{
    return std::fabs(span) > std::fabs(sweep) / 2 ? half : span;
}

}

void Blend::DetermineType(MotionCmd::Data* a, MotionCmd::Data* b)
{
    sideTypeIn = 0;
    sideTypeOut = 0;
    if (!IsArc(a) && !IsArc(b)) return;
    const Frame f(IsArc(a) ? a->move.plane : b->move.plane);
    double D3[3], D[3];
    for (int k = 0; k < 3; ++k) D3[k] = b->move.dirStart[k] - a->move.dirEnd[k];
    f.To(D3, D);
    const double thetaD = std::atan2(D[1], D[0]);
    if (IsArc(a))
    {
        double e[3];
        f.To(a->move.dirEnd, e);
        const double q = DeltaAngle(std::atan2(-e[1], -e[0]), thetaD) / a->move.angle;
        sideTypeIn = (q < 0.0 || std::isnan(q)) ? -1 : 1;
    }
    if (IsArc(b))
    {
        double s[3];
        f.To(b->move.dirStart, s);
        const double q = DeltaAngle(thetaD, std::atan2(s[1], s[0])) / b->move.angle;
        sideTypeOut = q < 0.0 ? -1 : 1;
    }
}

/// Reference angle thetaC of the corner, the side to which it turns, and
/// the angle psi that places the blend between two arcs of different radii.
void Blend::ArcDirVectors(MotionCmd::Data* a, MotionCmd::Data* b)
{
    const MotionCmd::Data::MovePayload& ma = a->move;
    const MotionCmd::Data::MovePayload& mb = b->move;
    const bool arcA = IsArc(a), arcB = IsArc(b);
    const Frame f(arcA ? ma.plane : mb.plane);
    double aE[3], bS[3], cA[3], cB[3], K[3];
    f.To(ma.dirEnd, aE);
    f.To(mb.dirStart, bS);
    f.To(ma.center, cA);
    f.To(mb.center, cB);
    f.To(ma.position, K);

    double thetaC = 0.0, psi = kHalfPi;
    if (!arcA)
    {
        thetaC = std::atan2(-aE[1], -aE[0]);
        turnSign = Sgn(DeltaAngle(thetaC, std::atan2(bS[1], bS[0])));
    }
    else if (!arcB)
    {
        thetaC = std::atan2(bS[1], bS[0]);
        turnSign = Sgn(DeltaAngle(thetaC, std::atan2(-aE[1], -aE[0])));
    }
    else
    {
        thetaC = std::atan2(cB[1] - cA[1], cB[0] - cA[0]);
        turnSign = Sgn(DeltaAngle(thetaC, std::atan2(K[1] - cA[1], K[0] - cA[0])));
        const double dc = GetDistance(ma.center, mb.center);
        if (ma.radius != mb.radius && dc > 0.0)
            psi = kHalfPi - std::asin(std::min(1.0, std::fabs(ma.radius - mb.radius) / dc));
    }
    CalcBacklashAngleArray(a);
    ArcSideIn(a, b, thetaC, psi);
    ArcSideOut(a, b, thetaC, psi);
}

void Blend::ArcSideIn(MotionCmd::Data* a, MotionCmd::Data* b, double thetaC, double psi)
{
    const MotionCmd::Data::MovePayload& ma = a->move;
    const MotionCmd::Data::MovePayload& mb = b->move;
    const bool arcA = IsArc(a), arcB = IsArc(b);
    const Frame f(arcA ? ma.plane : mb.plane);
    const bool compensating = (*settings).motorBacklashType != BacklashType::Off && !backlashInMotors;
    const double tol = blendTolerance[0];
    double K[3];
    f.To(ma.position, K);
    if (arcA)
    {
        const double beta = FindBacklashAngle(ma.angleEnd, -ma.angle);
        double span = 0.0;
        if (sideTypeIn == 1)
        {
            for (int k = 0; k < 3; ++k) dirIn[k] = -ma.dirEnd[k];
            double chi = beta;
            if (!(compensating && backlashOn))
            {
                const double thetaQ = thetaC + turnSign * kHalfPi;
                chi = DeltaAngle(beta, thetaQ) / Sgn(-ma.angle) <= Tolerance::Corner ? beta : thetaQ;
            }
            span = LimitSpan(DeltaAngle(ma.angleEnd, chi), ma.angle, -ma.angle / 2);
        }
        else
        {
            double phi;
            if (!arcB)
            {
                span = LimitSpan(DeltaAngle(ma.angleEnd, thetaC + Sgn(ma.angle) * kHalfPi), ma.angle, -ma.angle / 2);
                phi = ma.angleEnd + span;
            }
            else if (sideTypeOut == 1)
            {
                const double base = ma.radius >= mb.radius ? turnSign * psi : turnSign * (MathUtil::Pi - psi);
                span = LimitSpan(base - DeltaAngle(thetaC, ma.angleEnd), ma.angle, -ma.angle / 2);
                phi = ma.angleEnd + span;
            }
            else
            {
                span = 2 * ma.radius > tol ? std::asin(tol / (2 * ma.radius)) : MathUtil::Pi;
                const double toward = std::fabs(DeltaAngle(ma.angleEnd, thetaC));
                if (toward < std::fabs(span)) span = toward;
                if (std::fabs(span) > std::fabs(ma.angle) / 2) span = std::fabs(ma.angle) / 2;
                phi = ma.angleEnd - span * Sgn(ma.angle);
            }
            if (compensating)
            {
                const double delta = DeltaAngle(ma.angleEnd, beta);
                if (std::fabs(span) > std::fabs(delta)) span = delta;
                span = LimitSpan(span, ma.angle, -ma.angle / 2);
            }
            ChordDir(f, K, ma, phi, dirIn);
        }
        spanIn[0] = span;
    }
    else
    {
        for (int k = 0; k < 3; ++k) dirIn[k] = -ma.dirEnd[k];
        spanIn[0] = 0.0;
    }
}

void Blend::ArcSideOut(MotionCmd::Data* a, MotionCmd::Data* b, double thetaC, double psi)
{
    const MotionCmd::Data::MovePayload& ma = a->move;
    const MotionCmd::Data::MovePayload& mb = b->move;
    const bool arcA = IsArc(a), arcB = IsArc(b);
    const Frame f(arcA ? ma.plane : mb.plane);
    const bool compensating = (*settings).motorBacklashType != BacklashType::Off && !backlashInMotors;
    const double tol = blendTolerance[0];
    double K[3];
    f.To(ma.position, K);
    if (arcB)
    {
        const double beta = FindBacklashAngle(mb.angleStart, mb.angle);
        double span = 0.0;
        if (sideTypeOut == 1)
        {
            for (int k = 0; k < 3; ++k) dirOut[k] = mb.dirStart[k];
            double chi = beta;
            if (!(compensating && backlashOn))
            {
                const double thetaQ = thetaC + turnSign * kHalfPi;
                chi = DeltaAngle(beta, thetaQ) / Sgn(mb.angle) <= Tolerance::Corner ? beta : thetaQ;
            }
            span = LimitSpan(DeltaAngle(mb.angleStart, chi), mb.angle, mb.angle / 2);
        }
        else
        {
            double phi;
            if (!arcA)
            {
                span = LimitSpan(DeltaAngle(mb.angleStart, thetaC - Sgn(mb.angle) * kHalfPi), mb.angle, mb.angle / 2);
                phi = mb.angleStart + span;
            }
            else if (sideTypeIn == 1)
            {
                const double base = ma.radius >= mb.radius ? turnSign * psi : turnSign * (MathUtil::Pi - psi);
                span = LimitSpan(base - DeltaAngle(thetaC, mb.angleStart), mb.angle, mb.angle / 2);
                phi = mb.angleStart + span;
            }
            else
            {
                span = 2 * mb.radius > tol ? std::asin(tol / (2 * mb.radius)) : MathUtil::Pi;
                const double thetaO = thetaC >= 0 ? thetaC - MathUtil::Pi : thetaC + MathUtil::Pi;
                const double toward = std::fabs(DeltaAngle(mb.angleStart, thetaO));
                if (toward < std::fabs(span)) span = toward;
                if (std::fabs(span) > std::fabs(mb.angle) / 2) span = std::fabs(mb.angle) / 2;
                phi = mb.angleStart + span * Sgn(mb.angle);
            }
            if (compensating)
            {
                // Only half the way to the next reversal on the outgoing side.
                const double delta = DeltaAngle(mb.angleStart, beta) / 2;
                if (std::fabs(span) > std::fabs(delta)) span = delta;
                span = LimitSpan(span, mb.angle, mb.angle / 2);
            }
            ChordDir(f, K, mb, phi, dirOut);
        }
        spanOut[0] = span;
    }
    else
    {
        for (int k = 0; k < 3; ++k) dirOut[k] = mb.dirStart[k];
        spanOut[0] = 0.0;
    }
}
