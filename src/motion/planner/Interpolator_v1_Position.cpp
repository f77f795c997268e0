// The position after one step along the current region (lines, arcs, helices,
// blend arcs and straight entry moves), the per-axis velocity and
// acceleration estimates, the backlash play and the backlash of a record.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <cmath>
#include <cstring>

namespace
{

double Sign(double x)
{
    // Zero counts as positive, so the result is never 0 and an angle step keeps its size.
    return x < 0.0 ? -1.0 : 1.0;
}

/// Places group axes on a blend arc: centre + R (cos a * row 0 + sin a * row 1)
/// of the arc's frame.
void OnBlendArc(double* axes, const double* rot, const double* centre, double radius, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Axis j takes entries 3j and 3j + 1 of the frame; entry 3j + 2 has no part, because the arc
    // stays in its plane.
    for (int j = 0; j < 3; ++j)
        axes[j] = radius * (c * rot[3 * j] + s * rot[3 * j + 1]) + centre[j];
}

// Points from the position to the centre with size speed² / radius: 20 on radius 10 gives 40.
// Without a radius the output is left as it was, so the caller must have zeroed it.
void CentripetalAccel(double* accel, const double* pos, const double* centre, double radius, double speed)
{
    if (radius <= Tolerance::Motion)
        return;
    for (int j = 0; j < 3; ++j)
        accel[j] = (centre[j] - pos[j]) / radius * speed * speed / radius;
}
}

// Needs stepTime, pathAccel and the region's ratios set beforehand. With `exact`, a group whose
// sub-segment ends with this region is put on the stored end point, which removes the summed
// rounding.
void Interpolator_v1::PositionUpdate(bool exact)
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const int k = region;
    const double dt = stepTime;
    // Uses the speed at the start of the step, so pathSpeed may change only after the groups have
    // moved. Speed 10, acceleration 4 and 0.5 s give 5.5.
    const double s = pathSpeed * dt + pathAccel * dt * dt / 2.0;
    const double* b = m.regionEnd;
    double previous[9];
    std::memcpy(previous, axisPosition, sizeof(previous));
    for (double& a : axisAccelNormal) a = 0.0;
    double total[3];
    CalcTotalDistance(curRecord, total);
    const double L = GetLengthMax(curRecord);
    for (int g = 0; g < 3; ++g)
    {
        const double Lg = total[g];
        if (Lg <= Tolerance::Motion)
            continue;
        double* axes = axisPosition + 3 * g;
        const double* ratio = m.ratio + 3 * g;
        const double groupSpeed = L > Tolerance::Motion ? Lg / L * pathSpeed : 0.0;
        // Borders as fractions of the group's path, comparable with regionEnd: entry 10 and exit
        // 20 of 100 give 0.1 and 0.8.
        const double startB = m.entryLength[g] / Lg;
        const double endB = 1.0 - m.exitLength[g] / Lg;
        // The same choice as SubSegment makes for CalcRatio; the two must agree, or the step would
        // use ratios meant for another sub-segment.
        if (k >= 4 && m.exitLength[g] > Tolerance::Motion && b[k - 1] + Tolerance::Motion >= endB)
            BlendStep(g, true, exact && std::fabs(1.0 - b[k]) < Tolerance::Motion, s, groupSpeed);
        else if (k <= 2 && m.entryLength[g] > Tolerance::Motion && startB >= b[k] - Tolerance::Motion)
            BlendStep(g, false, exact && std::fabs(startB - b[k]) < Tolerance::Motion, s, groupSpeed);
        else if (exact && std::fabs(endB - b[k]) < Tolerance::Motion)
        {
            arcAngle[3 * g + 1] = m.angleEnd;
            std::memcpy(axes, m.position + 3 * g, 3 * sizeof(double));
        }
        else if (g == 0 && curRecord->type == MotionCmd::MoveArc && m.radius > Tolerance::Motion)
        {
            // Plane 0 gives 0, 1, 2 and plane 1 gives 2, 0, 1. The added 3 is needed because %
            // keeps a negative sign.
            const int u = ((-m.plane) % 3 + 3) % 3, v = ((1 - m.plane) % 3 + 3) % 3, w = ((2 - m.plane) % 3 + 3) % 3;
            double& angle = arcAngle[1];
            // s * ratio[u] is the length along the circle, so dividing by the radius gives
            // radians: 2 * 0.5 / 10 = 0.1. Both in-plane axes follow from the angle and cannot
            // drift off the circle; the rise is summed.
            angle += Sign(m.angle) * s * ratio[u] / m.radius;
            const double R = RadiusAt(0, m.radius, angle);
            axes[u] = m.center[u] + R * std::cos(angle);
            axes[v] = m.center[v] + R * std::sin(angle);
            axes[w] += ratio[w] * s;
        }
        else
        {
            for (int j = 0; j < 3; ++j) axes[j] += ratio[j] * s;
        }
        if (g == 0 && curRecord->type == MotionCmd::MoveArc && k == 3)
        {
            // The helix rise does not bend the path; only the in-plane motion does.
            const double planar = m.length[0] > Tolerance::Motion ? std::fabs(m.radius * m.angle) / m.length[0] : 0.0;
            // With an in-plane length of 3 and a rise of 4, the length is 5 and 0.6 of the speed
            // counts.
            CentripetalAccel(axisAccelNormal, axes, m.center, m.radius, groupSpeed * planar);
        }
    }
    pathSpeed += pathAccel * dt;
    pointPending = true;
    MotionUpdate(previous);
}

void Interpolator_v1::MotionUpdate(const double previous[9])
{
    double delta[9];
    double c = 0.0;
    for (int i = 0; i < 9; ++i) delta[i] = axisPosition[i] - previous[i];
    for (int g = 0; g < 3; ++g)
        c = std::max(c, std::sqrt(delta[3 * g] * delta[3 * g] + delta[3 * g + 1] * delta[3 * g + 1]
                                  + delta[3 * g + 2] * delta[3 * g + 2]));
    const double e = stepTime;
    if (c > 0.0 && e > 0.0)
    {
        for (int i = 0; i < 9; ++i)
        {
            const double v = delta[i] / e;
            // Each velocity is an average over its step, so two of them lie half of both steps
            // apart: steps of 2 and 4 ms give 3 ms.
            axisAccel[i] = (v - axisVelocity[i]) / ((e + prevStepTime) * 0.5);
            axisVelocity[i] = v;
            // pathAccel belongs to the group that moved furthest, so c scales the others down.
            axisAccelTangent[i] = delta[i] / c * pathAccel;
        }
        prevStepTime = e;
    }
    else if (c > 0.0)
        prevStepTime += e;
    else
    {
        for (int i = 0; i < 9; ++i) axisVelocity[i] = axisAccel[i] = axisAccelTangent[i] = 0.0;
    }
    const double* play = settings->motorBacklash;
    for (int i = 0; i < 9; ++i)
    {
        if (delta[i] > 0.0)
        {
            if (backlashSide[i] > 0.0)
                backlashSide[i] = 0.0;
            // Moving up uses up the play but stops at zero.
            backlashPlay[i] -= std::min(delta[i], backlashPlay[i]);
        }
        else if (delta[i] < 0.0)
        {
            // The setting is read only on reversal and then held. With 0.05, moves of -0.02 and
            // -0.04 bring the play to 0.02, then 0.05, its limit.
            if (!(backlashSide[i] > 0.0))
                backlashSide[i] = play[i];
            backlashPlay[i] += std::min(-delta[i], backlashSide[i] - backlashPlay[i]);
        }
    }
}

void Interpolator_v1::GetDataBacklash()
{
    // The rest of a cut record is still the same record, so its backlash is not taken again; the
    // flag is used up here.
    if (recordCut)
    {
        recordCut = false;
        return;
    }
    std::memcpy(backlashPrev, backlashNow, sizeof(backlashPrev));
    const int type = settings->motorBacklashType;
    if (type != BacklashType::External && type != BacklashType::Internal)
        return;
    bool changed = false;
    for (int i = 0; i < 9; ++i)
    {
        backlashNow[i] = curRecord->move.backlashOffset[i];
        changed = changed || std::fabs(backlashNow[i] - backlashPrev[i]) > Tolerance::Motion;
    }
    if (type == BacklashType::External && changed)
        Send(curRef.slot, curRecord, true);
}

void Interpolator_v1::BlendStep(int g, bool exitSide, bool exact, double s, double groupSpeed)
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    double* axes = axisPosition + 3 * g;
    // Each group has three angles: entry, main arc and exit.
    double& angle = arcAngle[3 * g + (exitSide ? 2 : 0)];
    const double radius = exitSide ? m.exitRadius[g] : m.entryRadius[g];
    const double* centre = (exitSide ? m.exitCenter : m.entryCenter) + 3 * g;
    if (exact)
    {
        angle = exitSide ? m.exitEndAngle[g] : m.entryEndAngle[g];
        std::memcpy(axes, (exitSide ? m.exitPoint : m.entryPoint) + 3 * g, 3 * sizeof(double));
    }
    else if (radius > Tolerance::Motion)
    {
        const double sweep = exitSide ? m.exitSweep[g] : m.entrySweep[g];
        // On a blend arc CalcRatio stores the group's share of the path in the first ratio, so
        // this one entry scales the step.
        angle += Sign(sweep) * s * m.ratio[3 * g] / radius;
        OnBlendArc(axes, blendRotation + 9 * g, centre, RadiusAt(g, radius, angle), angle);
    }
    else
    {
        // A straight entry move (backlash compensation).
        for (int j = 0; j < 3; ++j) axes[j] += m.ratio[3 * g + j] * s;
    }
    CentripetalAccel(axisAccelNormal + 3 * g, axes, centre, radius, groupSpeed);
}
