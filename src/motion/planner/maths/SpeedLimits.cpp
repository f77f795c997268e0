/*
 * Turns path and axis limits into caps on acceleration, deceleration and speed, first per axis
 * group for entry blend, main segment and exit blend, then per region of the path parameter.
 * RateLimits, VelocityLimits and StopDistance fetch the group lengths from TotalDistance
 * themselves, while RegionLimits and RateRegionLimits take them as an argument. RateLimits has to
 * run before VelocityLimits, which derives centripetal speeds from its results. Both fill nine
 * values indexed 3 * group + part, the layout RegionLimits reads.
 */
#include "motion/planner/maths/SpeedLimits.h"
#include <algorithm>
#include <cmath>
#include "motion/planner/maths/BlendFrame.h"
#include "core/Tolerance.h"

namespace PlannerMaths
{
namespace
{
constexpr double inBlend = 0.99999999999;

/// Lowers `value` to `limit` when the limit is set and smaller, or when the
/// value is not yet limited.
void Lower(double& value, double limit)
{
    // A value of 0 means "not limited yet": from 0, a limit of 300 gives 300, a following 500
    // changes nothing, and a limit of 0 is ignored.
    if (limit > Tolerance::Motion && (value > limit || value <= Tolerance::Motion))
        value = limit;
}

/// Main-segment limit of group g from per-axis `limits`: along the direction
/// for lines, and without direction scaling for the in-plane axes of an arc.
void MainAxisLimits(const MotionCmd::Data* r, int g, const double* limits, double& value)
{
    const MotionCmd::Data::MovePayload& m = r->move;
    int u = -1, v = -1, w = -1;
    // For lines and for groups ABC and UVW, u and v stay -1 and match no axis, so every axis takes
    // the direction-scaled branch below. The arc's normal axis takes that branch too.
    if (g == 0 && r->type == MotionCmd::MoveArc)
        BlendFrame::PlaneAxes(m.plane, u, v, w);
    for (int k = 3 * g; k < 3 * g + 3; ++k)
    {
        // An arc's direction turns along the way, so dirStart says nothing lasting about its
        // in-plane axes; they get the unscaled limit.
        if (k == u || k == v)
            Lower(value, limits[k]);
        else if (std::fabs(m.dirStart[k]) > Tolerance::Motion && limits[k] > Tolerance::Motion)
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

/// The sub-segment (0 entry, 1 main, 2 exit) group g is in during region k.
int SubSegment(const MotionCmd::Data::MovePayload& m, double Lg, int g, int k)
{
    const double* b = m.regionEnd;
    // Blend borders as fractions of the group's own length; Lg must be above zero, which
    // RegionLimits ensures by skipping groups that do not move.
    const double s = m.entryLength[g] > 0.0 ? m.entryLength[g] / Lg : 0.0;
    const double e = m.exitLength[g] > 0.0 ? 1.0 - m.exitLength[g] / Lg : 1.0;
    // A region counts as entry only if it ends within the entry part: with entry 2 of 10, s is
    // 0.2, so a region ending at 0.15 is entry and one ending at 0.3 is main. Region 3 is main in
    // any case.
    if (k <= 2 && s > Tolerance::Motion && s >= b[k] - Tolerance::Motion)
        return 0;
    if (k >= 4 && e < 1.0 - Tolerance::Motion && b[k - 1] + Tolerance::Motion >= e)
        return 2;
    return 1;
}
}

void TotalDistance(const MotionCmd::Data* r, double total[3])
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

void RateLimits(const MotionCmd::Data* r, const uint8_t feedGroup[3], bool motorSpace, double pathLimit,
                const double* axisLimits, bool partsAtPath, double out9[9])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    TotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        double* out = out9 + 3 * g;
        out[0] = out[1] = out[2] = 0.0;
        if (total[g] <= Tolerance::Motion)
            continue;
        double main = feedGroup[g] ? pathLimit : 0.0;
        if (!motorSpace)
            MainAxisLimits(r, g, axisLimits, main);
        // With partsAtPath the main segment's axis limits are not carried into the blend; the axes
        // the blend itself moves are applied further down.
        out[0] = partsAtPath && m.entryLength[g] > 0.0 ? pathLimit : main;
        out[1] = main;
        out[2] = partsAtPath && m.exitLength[g] > 0.0 ? pathLimit : main;
        if (motorSpace)
            continue;
        if (m.entryRadius[g] > Tolerance::Motion) BlendAxisLimits(m.entryNormal, axisLimits, g, out[0]);
        if (m.exitRadius[g] > Tolerance::Motion) BlendAxisLimits(m.exitNormal, axisLimits, g, out[2]);
    }
}

void VelocityLimits(const MotionCmd::Data* r, const uint8_t feedGroup[3], bool motorSpace, double commanded,
                    const double* axisSpeed, const double acc[9], const double dec[9], double vel[9])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    TotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        double* out = vel + 3 * g;
        out[0] = out[1] = out[2] = 0.0;
        if (total[g] <= Tolerance::Motion)
            continue;
        double main = feedGroup[g] ? commanded : 0.0;
        if (g == 0 && r->type == MotionCmd::MoveArc)
        {
            // Centripetal limit: v^2 / R within what the arc's axes can take.
            const double a = acc[1], d = dec[1];
            // Speed is capped at sqrt(R * a): radius 4 and acceleration 100 give 20. A main of 0
            // is still unlimited, so it takes the cap as well.
            if (a > Tolerance::Motion && (main > std::sqrt(m.radius * a) + Tolerance::Motion || main == 0.0))
                main = std::sqrt(m.radius * a);
            if (d > Tolerance::Motion && main > std::sqrt(m.radius * d) + Tolerance::Motion)
                main = std::sqrt(m.radius * d);
        }
        if (!motorSpace)
            MainAxisLimits(r, g, axisSpeed, main);
        out[0] = out[1] = out[2] = main;
        const double radius[2] = { m.entryRadius[g], m.exitRadius[g] };
        const double* normal[2] = { m.entryNormal, m.exitNormal };
        for (int side = 0; side < 2; ++side)
        {
            double& v = out[side * 2];
            if (radius[side] <= Tolerance::Motion)
                continue;
            // side * 2 maps entry to part 0 and exit to part 2, skipping the main segment.
            const double ab = acc[3 * g + side * 2], db = dec[3 * g + side * 2];
            if (ab > Tolerance::Motion && v > std::sqrt(radius[side] * ab) + Tolerance::Motion) v = std::sqrt(radius[side] * ab);
            if (db > Tolerance::Motion && v > std::sqrt(radius[side] * db) + Tolerance::Motion) v = std::sqrt(radius[side] * db);
            if (!motorSpace)
                BlendAxisLimits(normal[side], axisSpeed, g, v);
        }
    }
}

/// Converts each group's limits into limits on the path parameter and keeps
/// the smallest per region. Unset group limits do not lower anything.
void RegionLimits(const MotionCmd::Data* r, double L, const double total[3], const double limits[9], double start,
                  double out[7])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    for (int k = 0; k < 7; ++k)
    {
        double value = start;
        for (int g = 0; g < 3; ++g)
        {
            if (total[g] <= Tolerance::Motion)
                continue;
            const double limit = limits[3 * g + SubSegment(m, total[g], g, k)];
            if (limit <= Tolerance::Motion)
                continue;
            // The group covers total[g] while the parameter covers L, so its limit scales by their
            // ratio: L 100, group length 50 and limit 10 give 20.
            const double path = L / total[g] * limit;
            if (path < value || value <= Tolerance::Motion)
                value = path;
        }
        out[k] = value;
    }
}

void RateRegionLimits(const MotionCmd::Data* r, double L, const double total[3], const double limits[9],
                      double pathLimit, double out[7])
{
    // The start value is also a ceiling, since RegionLimits only lowers a start that is set.
    RegionLimits(r, L, total, limits, std::max(pathLimit, *std::max_element(limits, limits + 9)), out);
}

void StopDistance(const MotionCmd::Data* r, const uint8_t feedGroup[3], double L, double factor, double pathDec,
                  const double* axisDec, double stop[3])
{
    const MotionCmd::Data::MovePayload& m = r->move;
    double total[3];
    TotalDistance(r, total);
    for (int g = 0; g < 3; ++g)
    {
        stop[g] = 0.0;
        if (total[g] <= Tolerance::Motion || L <= Tolerance::Motion)
            continue;
        // 0 means no deceleration known yet, so the first limited axis sets it and later ones can
        // only reduce it.
        double A = feedGroup[g] && pathDec > Tolerance::Motion ? pathDec : 0.0;
        for (int k = 3 * g; k < 3 * g + 3; ++k)
        {
            const double dir = std::fabs(m.dirStart[k]);
            const double dk = axisDec[k];
            if (dir > Tolerance::Motion && dk > Tolerance::Motion && (A <= Tolerance::Motion || dk / dir < A))
                A = dk / dir;
        }
        // The group's share of the path speed: speed 100, length 50 of L 100 and factor 1 give 50;
        // with A 250 the stop takes 2500 / 500 = 5.
        const double vg = m.speed * total[g] / L * factor;
        stop[g] = A > Tolerance::Motion ? vg * vg / (2.0 * A) : 0.0;
    }
}
}
