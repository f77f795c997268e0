#include "interpreter/geometry/MoveGeometry.h"
#include "core/MathUtil.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Interpreter
{
namespace
{
double GroupLength(const double* v, int group)
{
    const double* g = v + 3 * group;
    const double sum = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    // Most moves leave two groups still: a sum of squares that is 0 is +0,
    // whose root is +0 without taking it.
    return sum == 0.0 ? 0.0 : std::sqrt(sum);
}

/// Unit vector of one group of v, whose GroupLength is `length`, into the
/// same group of out; a zero (or not finite) length gives a zero vector.
void UnitGroup(const double* v, int group, double length, double* out)
{
    if (length == 0.0)
    {
        for (int k = 3 * group; k < 3 * group + 3; ++k) out[k] = 0.0;
        return;
    }
    for (int k = 3 * group; k < 3 * group + 3; ++k) out[k] = length > 0.0 ? v[k] / length : 0.0;
}

void UnitInto(double x, double y, double z, double* out, int u, int v, int w)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    const double f = length > 0.0 ? 1.0 / length : 0.0;
    out[u] = x * f;
    out[v] = y * f;
    out[w] = z * f;
}

/// The plane's axes (u, v, w) as X, Y, Z indices: XY for 0, YZ for -1, ZX for -2.
void PlaneAxes(int plane, int& u, int& v, int& w)
{
    if (plane == -1) { u = 1; v = 2; w = 0; }
    else if (plane == -2) { u = 2; v = 0; w = 1; }
    else { u = 0; v = 1; w = 2; }
}

// The tangent of a circle about c at point p, turning with the sign of the
// sweep, plus the helix rise per radian along the plane's normal.
void ArcDirections(MotionCmd::Data::MovePayload& m)
{
    int u, v, w;
    PlaneAxes(m.plane, u, v, w);
    const double s = m.angle > 0.0 ? 1.0 : (m.angle < 0.0 ? -1.0 : 0.0);
    const double sweep = std::fabs(m.angle);
    const double rise = sweep > 0.0 ? (m.position[w] - m.startPosition[w]) / sweep : 0.0;
    const double* c = m.center;
    const double* p0 = m.startPosition;
    const double* p1 = m.position;
    UnitInto(s * (c[v] - p0[v]), -s * (c[u] - p0[u]), rise, m.dirStart, u, v, w);
    UnitInto(s * (c[v] - p1[v]), -s * (c[u] - p1[u]), rise, m.dirEnd, u, v, w);
}

void Ratios(MotionCmd::Data::MovePayload& m, bool arc)
{
    const double longest = std::max({ m.length[0], m.length[1], m.length[2] });
    if (!(longest > 0.0))
    {
        for (double& r : m.ratio) r = 0.0;
        return;
    }
    for (int g = 0; g < 3; ++g)
    {
        double* r = m.ratio + 3 * g;
        // A group that does not move (most moves: the rotary and the second
        // linear axes) has length and direction 0, so its ratios are 0 (the
        // products below would give exactly that, at three divisions). An
        // arc's first group is set below whatever its length.
        if (m.length[g] == 0.0) { r[0] = r[1] = r[2] = 0.0; continue; }
        for (int k = 0; k < 3; ++k) r[k] = m.length[g] * m.dirStart[3 * g + k] / longest;
    }
    if (!arc) return;
    int u, v, w;
    PlaneAxes(m.plane, u, v, w);
    m.ratio[u] = std::fabs(m.angle) * m.radius / longest;
    m.ratio[v] = m.ratio[u];
    m.ratio[w] = m.arcLength * m.dirStart[w] / longest;
}

void ArcGeometry(MotionCmd::Data::MovePayload& m)
{
    for (int i = 0; i < 9; ++i) m.delta[i] = m.position[i] - m.startPosition[i];
    for (int g = 0; g < 3; ++g) m.length[g] = GroupLength(m.delta, g);
    for (int g = 0; g < 3; ++g) UnitGroup(m.delta, g, m.length[g], m.dirStart);
    std::memcpy(m.dirEnd, m.dirStart, sizeof(m.dirEnd));
    m.length[0] = m.arcLength;
    ArcDirections(m);
    Ratios(m, true);
}

/// Two doubles in one register: the first two components of a group take
/// one division each time instead of two (each lane is divided exactly as a
/// single value is).
typedef double Pair __attribute__((vector_size(16)));

/// One axis group of a straight move: its unit vector (UnitGroup's) as the
/// start and end direction, and its ratios (Ratios'), from the group's delta
/// `v` and length; `longest` is the largest group length.
inline void StraightGroup(MotionCmd::Data::MovePayload& m, int group, const double* v, double length,
                          double longest)
{
    const Pair lengths = { length, length };
    Pair u01 = { 0.0, 0.0 };
    double u2 = 0.0;
    if (length != 0.0 && length > 0.0)
    {
        const Pair v01 = { v[0], v[1] };
        u01 = v01 / lengths;
        u2 = v[2] / length;
    }
    Pair r01 = { 0.0, 0.0 };
    double r2 = 0.0;
    if (longest > 0.0 && length != 0.0)
    {
        const Pair longests = { longest, longest };
        r01 = lengths * u01 / longests;
        r2 = length * u2 / longest;
    }
    double* const dirStart = m.dirStart + 3 * group;
    double* const dirEnd = m.dirEnd + 3 * group;
    double* const ratio = m.ratio + 3 * group;
    std::memcpy(dirStart, &u01, sizeof(u01));
    std::memcpy(dirEnd, &u01, sizeof(u01));
    std::memcpy(ratio, &r01, sizeof(r01));
    dirStart[2] = u2;
    dirEnd[2] = u2;
    ratio[2] = r2;
}

/// The geometry of a straight move from `start` to m.position. Everything is
/// worked out in registers and each field written once: a field written in
/// pieces and read back whole at once (a copy) waits for the stores.
__attribute__((always_inline)) inline void StraightGeometry(MotionCmd::Data::MovePayload& m, const double* start)
{
    double d[9];
    for (int i = 0; i < 9; ++i) d[i] = m.position[i] - start[i];
    // Nearly every move leaves A to W still. A still group's length is +0
    // (its squares sum to +0), and so are its directions and ratios, as
    // StraightGroup gives them for a length of 0.
    bool still = true;
    for (int i = 3; i < 9; ++i) still &= d[i] == 0.0;
    const double length[3] = { GroupLength(d, 0), still ? 0.0 : GroupLength(d, 1), still ? 0.0 : GroupLength(d, 2) };
    const double longest = std::max({ length[0], length[1], length[2] });
    for (int i = 0; i < 9; ++i) m.delta[i] = d[i];
    for (int g = 0; g < 3; ++g) m.length[g] = length[g];
    StraightGroup(m, 0, d, length[0], longest);
    if (still)
        for (int k = 3; k < 9; ++k) m.dirStart[k] = m.dirEnd[k] = m.ratio[k] = 0.0;
    else
        for (int g = 1; g < 3; ++g) StraightGroup(m, g, d + 3 * g, length[g], longest);
    m.plane = 0;
    m.radius = 0.0;
    m.arcLength = 0.0;
    m.helixOffset[0] = 0.0; m.helixOffset[1] = 0.0; m.helixOffset[2] = 1.0;
    for (int k = 0; k < 3; ++k) m.center[k] = d[k] / 2.0;
    m.planeNormal[0] = 0.0; m.planeNormal[1] = 0.0; m.planeNormal[2] = 1.0;
    m.angle = MathUtil::Pi;
    m.angleStart = 0.0;
    m.angleEnd = 0.0;
}
}

void ComputeMoveGeometry(MotionCmd::Data& record)
{
    if (record.type == MotionCmd::MoveArc) ArcGeometry(record.move);
    else StraightGeometry(record.move, record.move.startPosition);
}

void ComputeStraightGeometryFrom(MotionCmd::Data& record, const double* start)
{
    MotionCmd::Data::MovePayload& m = record.move;
    double s[9];
    for (int i = 0; i < 9; ++i) s[i] = start[i];
    for (int i = 0; i < 9; ++i) m.startPosition[i] = s[i];
    StraightGeometry(m, s);
}

void MakeLineRecord(MotionCmd::Data& record, int line, const AxisVec& start, const AxisVec& end)
{
    record.DataExClear();
    record.Initialize();
    record.type = MotionCmd::MoveLine;
    record.line = line;
    std::memcpy(record.move.startPosition, start.axis, sizeof(record.move.startPosition));
    std::memcpy(record.move.position, end.axis, sizeof(record.move.position));
    ComputeMoveGeometry(record);
}
}
