// Speed planning, part one: regions of a move and the velocity, acceleration
// and deceleration each region allows, from the path and per-axis limits, the
// centripetal limit of arcs and blend arcs, and the stopping distance.
//
// A limit of at most 1e-11 is "no limit" everywhere: it never lowers a value,
// and it never takes part in a division.
#include "motion/planner/Interpolator_v1.h"
#include "core/PlannerSettings.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double eps = 1e-11;
constexpr double inBlend = 0.99999999999;

/// Lowers `value` to `limit` when the limit is set and smaller, or when the
/// value is not yet limited.
void Lower(double& value, double limit)
{
    if (limit > eps && (value > limit || value <= eps))
        value = limit;
}

void ArcAxes(int plane, int& u, int& v, int& w)
{
    u = ((-plane) % 3 + 3) % 3;
    v = ((1 - plane) % 3 + 3) % 3;
    w = ((2 - plane) % 3 + 3) % 3;
}

/// Main-segment limit of group g from per-axis `limits`: along the direction
/// for lines, and without direction scaling for the in-plane axes of an arc.
void MainAxisLimits(const MotionCmd::Data* r, int g, const double* limits, double& value)
{
    const MotionCmd::Data::MovePayload& m = r->move;
    int u = -1, v = -1, w = -1;
    if (g == 0 && r->type == MotionCmd::MoveArc)
        ArcAxes(m.plane, u, v, w);
    for (int k = 3 * g; k < 3 * g + 3; ++k)
    {
        if (k == u || k == v)
            Lower(value, limits[k]);
        else if (std::fabs(m.dirStart[k]) > eps && limits[k] > eps)
            Lower(value, limits[k] / std::fabs(m.dirStart[k]));
    }
}

/// Lowers a blend's limit by the per-axis limits of the axes its arc moves.
void BlendAxisLimits(const double* normal, const double* limits, int g, double& value)
{
    for (int j = 0; j < 3; ++j)
        if (std::fabs(normal[3 * g + j]) < inBlend)
            Lower(value, limits[3 * g + j]);
}

/// Per group the acceleration or deceleration of entry part, main segment
/// and exit part: the path limit lowered by the axes' own limits (those come
/// after the kinematics in motor space). With `partsAtPath` a blend part
/// starts from the path limit rather than the main segment's.
void RateLimits(const MotionCmd::Data* r, const uint8_t feedGroup[3], bool motorSpace, double pathLimit,
                const double* axisLimits, bool partsAtPath, double out9[9])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    Interpolator_v1::CalcTotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        double* out = out9 + 3 * g;
        out[0] = out[1] = out[2] = 0.0;
        if (total[g] <= eps)
            continue;
        double main = feedGroup[g] ? pathLimit : 0.0;
        if (!motorSpace)
            MainAxisLimits(r, g, axisLimits, main);
        out[0] = partsAtPath && m.entryLength[g] > 0.0 ? pathLimit : main;
        out[1] = main;
        out[2] = partsAtPath && m.exitLength[g] > 0.0 ? pathLimit : main;
        if (motorSpace)
            continue;
        if (m.entryRadius[g] > eps) BlendAxisLimits(m.entryNormal, axisLimits, g, out[0]);
        if (m.exitRadius[g] > eps) BlendAxisLimits(m.exitNormal, axisLimits, g, out[2]);
    }
}

/// The record speed with the override of its kind.
double CommandedSpeed(const MotionCmd::Data* r, double feedOverride, double traverseOverride)
{
    const double f = r->type == MotionCmd::MoveTraverse ? traverseOverride : feedOverride;
    return r->move.speed * f;
}
}

void Interpolator_v1::CalcTotalDistance(const MotionCmd::Data* r, double total[3])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    for (int g = 0; g < 3; ++g)
    {
        total[g] = 0.0;
        if (m.entryLength[g] > 0.0) total[g] += m.entryLength[g];
        if (m.length[g] > 0.0) total[g] += m.length[g];
        if (m.exitLength[g] > 0.0) total[g] += m.exitLength[g];
    }
}

double Interpolator_v1::GetLengthMax(const MotionCmd::Data* r) const
{
    if (!IsMove(r))
        return 0.0;
    double total[3];
    CalcTotalDistance(r, total);
    double feed = 0.0, all = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        all = std::max(all, total[g]);
        if (feedGroup[g]) feed = std::max(feed, total[g]);
    }
    return feed >= eps ? feed : all;
}

void Interpolator_v1::CalcRegions(MotionCmd::Data* r)
{
    MotionCmd::Data::MovePayload& m = r->move;
    double total[3], s[3], e[3];
    CalcTotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        const bool moves = total[g] > eps;
        s[g] = moves ? std::max(0.0, m.entryLength[g]) / total[g] : 0.0;
        e[g] = moves ? 1.0 - std::max(0.0, m.exitLength[g]) / total[g] : 1.0;
    }
    std::sort(s, s + 3);
    std::sort(e, e + 3);
    for (int i = 0; i < 3; ++i)
    {
        m.regionEnd[i] = s[i];
        m.regionEnd[3 + i] = e[i];
    }
    m.regionEnd[6] = 1.0;
}

void Interpolator_v1::CalcMaxAcceleration(MotionCmd::Data* r, double acc[9])
{
    const PlannerSettings& st = *settings;
    RateLimits(r, feedGroup, motorSpace, st.motionMaxAcceleration, st.motorMaxAcceleration, false, acc);
}

void Interpolator_v1::CalcMaxDeceleration(MotionCmd::Data* r, double dec[9])
{
    const PlannerSettings& st = *settings;
    RateLimits(r, feedGroup, motorSpace, st.motionMaxDeceleration, st.motorMaxDeceleration, true, dec);
}

void Interpolator_v1::CalcMaxVelocity(MotionCmd::Data* r, double vel[9], double acc[9], double dec[9])
{
    const PlannerSettings& st = *settings;
    const MotionCmd::Data::MovePayload& m = r->move;
    CalcMaxAcceleration(r, acc);
    CalcMaxDeceleration(r, dec);
    double commanded = CommandedSpeed(r, feedOverride, traverseOverride);
    if (st.motionMaxSpeed > eps)
        commanded = std::min(commanded, st.motionMaxSpeed);
    double total[3];
    CalcTotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        double* out = vel + 3 * g;
        out[0] = out[1] = out[2] = 0.0;
        if (total[g] <= eps)
            continue;
        double main = feedGroup[g] ? commanded : 0.0;
        if (g == 0 && r->type == MotionCmd::MoveArc)
        {
            // Centripetal limit: v^2 / R within what the arc's axes can take.
            const double a = acc[1], d = dec[1];
            if (a > eps && (main > std::sqrt(m.radius * a) + eps || main == 0.0))
                main = std::sqrt(m.radius * a);
            if (d > eps && main > std::sqrt(m.radius * d) + eps)
                main = std::sqrt(m.radius * d);
        }
        if (!motorSpace)
            MainAxisLimits(r, g, st.motorMaxSpeed, main);
        out[0] = out[1] = out[2] = main;
        const double radius[2] = { m.entryRadius[g], m.exitRadius[g] };
        const double* normal[2] = { m.entryNormal, m.exitNormal };
        for (int side = 0; side < 2; ++side)
        {
            double& v = out[side * 2];
            if (radius[side] <= eps)
                continue;
            const double ab = acc[3 * g + side * 2], db = dec[3 * g + side * 2];
            if (ab > eps && v > std::sqrt(radius[side] * ab) + eps) v = std::sqrt(radius[side] * ab);
            if (db > eps && v > std::sqrt(radius[side] * db) + eps) v = std::sqrt(radius[side] * db);
            if (!motorSpace)
                BlendAxisLimits(normal[side], st.motorMaxSpeed, g, v);
        }
    }
}
