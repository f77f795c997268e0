#include "motion/planner/Blend.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/SharedOverride.h"
#include "motion/planner/maths/BlendMaths.h"
#include "motion/planner/maths/CornerMaths.h"
#include "motion/planner/maths/Geometry.h"
#include "core/Tolerance.h"

namespace
{
constexpr int kTrivialKinematics = 1;

bool IsArc(const MotionCmd::Data* r) { return r->type == MotionCmd::MoveArc; }

using PlannerMaths::Dot3;
}

Blend::Blend() : settings(&PlannerSettings::Empty())
{
    angleCount = 0;
    std::fill(std::begin(backlashAngles), std::end(backlashAngles), 0.0);
    blendOn = 1;
    std::fill(std::begin(blendTolerance), std::end(blendTolerance), 0.0);
    std::fill(std::begin(groupBlend), std::end(groupBlend), uint8_t(0));
    sideTypeIn = 1;
    sideTypeOut = 1;
    std::fill(std::begin(dirIn), std::end(dirIn), 0.0);
    std::fill(std::begin(dirOut), std::end(dirOut), 0.0);
    std::fill(std::begin(spanIn), std::end(spanIn), 0.0);
    std::fill(std::begin(spanOut), std::end(spanOut), 0.0);
    std::fill(std::begin(blendRadius), std::end(blendRadius), 0.0);
    std::fill(std::begin(tangentLength), std::end(tangentLength), 0.0);
    turnSign = 1.0;
    backlashOn = 0;
}

void Blend::Init() { InitPause(); }

void Blend::InitPause()
{
    std::fill(std::begin(groupBlend), std::end(groupBlend), uint8_t(0));
    sideTypeIn = 0;
    sideTypeOut = 0;
}

bool Blend::DecideGroups(const MotionCmd::Data* a)
{
    const PlannerSettings& s = (*settings);
    bool any = false;
    for (int g = 0; g < 3; ++g)
    {
        const double angle = a->move.angleToNext[g];
        // One group too sharp to round means the machine stops at the corner,
        // so no group may be rounded there either.
        if (PlannerMaths::IsBreakCorner(angle, s.motionBreakAngle[g]))
        {
            std::fill(std::begin(groupBlend), std::end(groupBlend), uint8_t(0));
            return false;
        }
        groupBlend[g] = PlannerMaths::IsSharpCorner(angle, s.motionJoinAngle[g]) ? 1 : 0;
        // Written so that a tolerance that is not a number blends nothing.
        if (!(blendTolerance[g] >= Tolerance::Corner)) groupBlend[g] = 0;
        any = any || groupBlend[g];
    }
    return any;
}

void Blend::AnalyzePoints(MotionCmd::Data* a, MotionCmd::Data* b)
{
    if (DecideGroups(a)) StartBlend(a, b);
}

void Blend::StartBlend(MotionCmd::Data* a, MotionCmd::Data* b)
{
    // Corner points may have been moved by backlash compensation: keep the
    // radii consistent with them.
    if (IsArc(a)) a->move.radius = GetDistance(a->move.center, a->move.position);
    if (IsArc(b)) b->move.radius = GetDistance(b->move.center, a->move.position);
    const PlannerSettings& s = (*settings);
    backlashOn = 0;
    for (int i = 0; i < 9; ++i)
        if (s.motorBacklash[i] > Tolerance::Corner && !backlashInMotors) backlashOn = 1;

    DetermineType(a, b);
    GetDirVectors(a, b);
    CalcBlendingArc(a, b);

    const bool arcCorner = IsArc(a) || IsArc(b);
    CornerPoints p{};
    // The arc construction also shortens the arcs (and the line beside one),
    // so it runs only once the corner is known to have a blend circle.
    if (groupBlend[0] && arcCorner && !ArcCircles(a, b, p)) groupBlend[0] = 0;
    bool any = false;
    for (int g = 0; g < 3; ++g)
    {
        if (!groupBlend[g]) continue;
        any = true;
        if (g == 0 && arcCorner) continue;
        LinePoints(g, a, p);
        a->move.length[g] -= tangentLength[g];
        b->move.length[g] -= tangentLength[g];
        a->move.angleToNext[g] = 0.0;
    }
    if (any) WriteBlend(a, b, p);
}

void Blend::GetDirVectors(MotionCmd::Data* a, MotionCmd::Data* b)
{
    for (int k = 0; k < 9; ++k)
    {
        dirIn[k] = -a->move.dirEnd[k];
        dirOut[k] = b->move.dirStart[k];
    }
    std::fill(std::begin(spanIn), std::end(spanIn), 0.0);
    std::fill(std::begin(spanOut), std::end(spanOut), 0.0);
    turnSign = 1.0;
    if (groupBlend[0] && (IsArc(a) || IsArc(b))) ArcDirVectors(a, b);
}

void Blend::CalcBlendingArc(MotionCmd::Data* a, MotionCmd::Data* b)
{
    const PlannerSettings& st = (*settings);
    for (int g = 0; g < 3; ++g)
    {
        blendRadius[g] = 0.0;
        tangentLength[g] = 0.0;
        if (!groupBlend[g]) continue;
        const double cosPhi = std::clamp(Dot3(dirIn + 3 * g, dirOut + 3 * g), -1.0, 1.0);
        const double phi = std::acos(cosPhi);
        // The incoming line gives up to three quarters of its length; the
        // outgoing one only half, since its far end has a corner of its own.
        double roomIn = 0.75 * a->move.length[g];
        double roomOut = 0.5 * b->move.length[g];
        // On an arc the blend may use the chord of the arc's usable span.
        if (g == 0 && sideTypeIn != 0) roomIn = 2.0 * a->move.radius * std::sin(std::fabs(spanIn[0]) * 0.5);
        if (g == 0 && sideTypeOut != 0) roomOut = 2.0 * b->move.radius * std::sin(std::fabs(spanOut[0]) * 0.5);
        // A blend circle inside an arc's circle stays well inside it.
        double cap = std::numeric_limits<double>::infinity();
        if (g == 0 && sideTypeIn == -1) cap = std::min(cap, 0.5 * a->move.radius);
        if (g == 0 && sideTypeOut == -1) cap = std::min(cap, 0.5 * b->move.radius);
        double v = std::min(a->move.speed, b->move.speed) * SharedOverride::Load(settings->speedFeedOverride);
        if (Tolerance::Corner < st.motionMaxSpeed && st.motionMaxSpeed < v) v = st.motionMaxSpeed;
        double acc = st.motionMaxAcceleration;
        double dec = st.motionMaxDeceleration;
        PlannerMaths::CornerLimits(a->move.dirEnd, b->move.dirStart, g, st.motorMaxSpeed, st.motorMaxAcceleration,
                                   st.motorMaxDeceleration, v, acc, dec);
        double R, T;
        // A corner whose numbers are not usable (directions parallel although
        // the angle said otherwise) stays sharp rather than corrupt the path.
        if (!PlannerMaths::BlendArcSize(phi, blendTolerance[g], roomIn, roomOut, cap, v, acc, dec, R, T))
        {
            groupBlend[g] = 0;
            continue;
        }
        blendRadius[g] = R;
        tangentLength[g] = T;
    }
}

void Blend::LinePoints(int g, const MotionCmd::Data* a, CornerPoints& p) const
{
    const double R = blendRadius[g];
    const double T = tangentLength[g];
    double u[3];
    for (int j = 0; j < 3; ++j) u[j] = dirIn[3 * g + j] + dirOut[3 * g + j];
    const double lu = std::sqrt(Dot3(u, u));
    const double h = std::sqrt(R * R + T * T);
    for (int j = 0; j < 3; ++j)
    {
        const int k = 3 * g + j;
        const double K = a->move.position[k];
        const double uj = u[j] / lu;
        p.Pa[k] = K + T * dirIn[k];
        p.Pb[k] = K + T * dirOut[k];
        p.C[k] = K + h * uj;
        p.M[k] = K + (h - R) * uj;
    }
}

void Blend::WriteBlend(MotionCmd::Data* a, MotionCmd::Data* b, const CornerPoints& p)
{
    MotionCmd::Data::MovePayload& ma = a->move;
    MotionCmd::Data::MovePayload& mb = b->move;
    double n[9];
    double Rg[9][3];
    CalcNorm(ma.dirEnd, mb.dirStart, n);
    CalcRotation(n, Rg);
    double ca[9], cb[9], mc[9];
    for (int k = 0; k < 9; ++k)
    {
        ca[k] = p.Pa[k] - p.C[k];
        cb[k] = p.Pb[k] - p.C[k];
        mc[k] = p.M[k] - p.C[k];
    }
    double ra[9], rb[9], rm[9];
    Rotate(ca, Rg, ra);
    Rotate(cb, Rg, rb);
    Rotate(mc, Rg, rm);
    for (int g = 0; g < 3; ++g)
    {
        if (!groupBlend[g]) continue;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
        {
            ma.position[k] = p.Pa[k];
            ma.exitPoint[k] = p.M[k];
            mb.entryPoint[k] = p.Pb[k];
            ma.exitCenter[k] = p.C[k];
            mb.entryCenter[k] = p.C[k];
            ma.exitNormal[k] = n[k];
            mb.entryNormal[k] = n[k];
        }
        const double R = blendRadius[g];
        const int k = 3 * g;
        const double startA = std::atan2(ra[k + 1], ra[k]);
        const double mid = std::atan2(rm[k + 1], rm[k]);
        const double endB = std::atan2(rb[k + 1], rb[k]);
        ma.exitRadius[g] = R;
        mb.entryRadius[g] = R;
        ma.exitStartAngle[g] = startA;
        ma.exitEndAngle[g] = mid;
        mb.entryStartAngle[g] = mid;
        mb.entryEndAngle[g] = endB;
        ma.exitSweep[g] = DeltaAngle(startA, mid);
        mb.entrySweep[g] = DeltaAngle(mid, endB);
        ma.exitLength[g] = std::fabs(ma.exitSweep[g]) * R;
        mb.entryLength[g] = std::fabs(mb.entrySweep[g]) * R;
    }
}

// The vector and angle functions and the list of arc angles at which an
// in-plane axis reverses: exported members plug-ins call, kept over the
// planner's maths.
double Blend::DeltaAngle(double a1, double a2) { return PlannerMaths::DeltaAngle(a1, a2); }
double Blend::Sgn(double x) { return PlannerMaths::Sgn(x); }
double Blend::GetDistance(const double* p, const double* q) { return PlannerMaths::Distance3(p, q); }
void Blend::CalcNorm(const double* u, const double* v, double* n) { PlannerMaths::CalcNorm(u, v, n); }
void Blend::CalcRotation(const double* n, double (*R)[3]) { PlannerMaths::CalcRotation(n, R); }
void Blend::CalcInvRotation(double (*R)[3], double (*Rinv)[3]) { PlannerMaths::CalcInvRotation(R, Rinv); }
void Blend::Rotate(const double* v, double (*R)[3], double* out) { PlannerMaths::Rotate(v, R, out); }

bool Blend::CalcBacklashAngleArray(MotionCmd::Data*)
{
    if ((*settings).motionKinematicsId != kTrivialKinematics) return false;
    angleCount = PlannerMaths::TrivialReversalAngles(backlashAngles);
    return true;
}

double Blend::FindBacklashAngle(double angle, double dir)
{
    return PlannerMaths::NextReversalAngle(backlashAngles, angleCount, angle, dir);
}
