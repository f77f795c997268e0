// The motor-space mode's own rules: rapids without the traverse override,
// and the arc radius correction. There the position a region starts from is
// the motors' position converted back, which need not lie on the arc being
// entered: placing it on the nominal radius would make the motors jump.
// Instead the arc starts at the distance from its centre where the position
// is, and the difference to the radius of its end point is spread over the
// angle still to go, so the arc ends exactly on its end point.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/SharedOverride.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>

namespace
{

double Distance(const double* a, const double* b, int n)
{
    double d = 0.0;
    for (int j = 0; j < n; ++j) d += (a[j] - b[j]) * (a[j] - b[j]);
    return std::sqrt(d);
}

/// In-plane distance for the main arc: a helix rises along its axis, which
/// is no part of its radius.
double PlaneDistance(const double* a, const double* b, int plane)
{
    const int u = ((-plane) % 3 + 3) % 3, v = ((1 - plane) % 3 + 3) % 3;
    return std::hypot(a[u] - b[u], a[v] - b[v]);
}
}

void Interpolator_v1::CalcRadius(MotionCmd::Data* r)
{
    const MotionCmd::Data::MovePayload& m = r->move;
    const int k = region;
    const double* b = m.regionEnd;
    double total[3];
    CalcTotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        radiusCorrection[g] = radiusSweep[g] = 0.0;
        const double Lg = total[g];
        if (Lg <= Tolerance::Motion || k > 6)
            continue;
        const double* p = axisPosition + 3 * g;
        const double startB = m.entryLength[g] / Lg;
        const double endB = 1.0 - m.exitLength[g] / Lg;
        double angle = 0.0, arcEnd = 0.0;
        if (k >= 4 && m.exitLength[g] > Tolerance::Motion && b[k - 1] + Tolerance::Motion >= endB)
        {
            if (m.exitRadius[g] <= Tolerance::Motion)
                continue;
            radiusStart[g] = Distance(m.exitCenter + 3 * g, p, 3);
            radiusCorrection[g] = Distance(m.exitCenter + 3 * g, m.exitPoint + 3 * g, 3) - radiusStart[g];
            angle = arcAngle[3 * g + 2];
            arcEnd = m.exitStartAngle[g] + m.exitSweep[g];
        }
        else if (k <= 2 && m.entryLength[g] > Tolerance::Motion && startB >= b[k] - Tolerance::Motion)
        {
            if (m.entryRadius[g] <= Tolerance::Motion)
                continue;
            radiusStart[g] = Distance(m.entryCenter + 3 * g, p, 3);
            radiusCorrection[g] = Distance(m.entryCenter + 3 * g, m.entryPoint + 3 * g, 3) - radiusStart[g];
            angle = arcAngle[3 * g];
            arcEnd = m.entryStartAngle[g] + m.entrySweep[g];
        }
        else if (g == 0 && r->type == MotionCmd::MoveArc && m.radius > Tolerance::Motion)
        {
            radiusStart[g] = PlaneDistance(m.center, p, m.plane);
            radiusCorrection[g] = PlaneDistance(m.center, m.position, m.plane) - radiusStart[g];
            angle = arcAngle[1];
            arcEnd = m.angleStart + m.angle;
        }
        else
            continue;
        radiusAngle[g] = angle;
        radiusSweep[g] = arcEnd - angle;
        if (std::fabs(radiusSweep[g]) <= Tolerance::Motion)
            radiusCorrection[g] = radiusSweep[g] = 0.0;
    }
}

double Interpolator_v1::RadiusAt(int g, double nominal, double angle) const
{
    if (!motorSpace || std::fabs(radiusSweep[g]) <= Tolerance::Motion)
        return nominal;
    const double f = std::clamp((angle - radiusAngle[g]) / radiusSweep[g], 0.0, 1.0);
    return radiusStart[g] + f * radiusCorrection[g];
}

double Interpolator_v1::TraverseOverrideNow() const
{
    // The motor-space mode plans rapids at their programmed speed.
    return motorSpace ? 1.0 : SharedOverride::Load(settings->speedTraverseOverride);
}

// The stopping distance the look-ahead must cover, per group. The path has
// no per-axis limits of its own here; the deceleration a stop can count on is
// the motors' along the direction of the move (each motor's limit weighted by
// its share of the direction), but never more than the path may accelerate.
// Unset limits (at most 1e-11) add nothing; with none at all the path limit
// stands in, and with that unset too the group stops at once, so the
// distance is never infinite or undefined.
void Interpolator_v1::MotorSpaceStopDistance(const MotionCmd::Data* r, double stop[3]) const
{
    const PlannerSettings& st = *settings;
    const MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    CalcTotalDistance(r, total);
    const double L = GetLengthMax(r);
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    for (int g = 0; g < 3; ++g)
    {
        stop[g] = 0.0;
        if (total[g] <= Tolerance::Motion || L <= Tolerance::Motion)
            continue;
        double sum = 0.0;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
            if (st.motorMaxDeceleration[k] > Tolerance::Motion)
                sum += (st.motorMaxDeceleration[k] * m.dirStart[k]) * (st.motorMaxDeceleration[k] * m.dirStart[k]);
        double A = std::sqrt(sum);
        if (st.motionMaxAcceleration > Tolerance::Motion && (A > st.motionMaxAcceleration || A <= Tolerance::Motion))
            A = st.motionMaxAcceleration;
        // From the speed the record may run at: the planner can reach it by
        // the window's end whatever its speed now.
        const double vg = m.speed * f * total[g] / L;
        stop[g] = A > Tolerance::Motion ? vg * vg / (2.0 * A) : 0.0;
    }
}
