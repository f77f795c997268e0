/*
 * Holds one path as a list of vertices and builds, reverses, flattens, measures and moves it. A
 * vertex's bulge belongs to the segment that leaves it, so code walking the segments takes the
 * bulge from the earlier vertex of each pair. Arcs bend in X and Y alone; the axes from index 2 on
 * run straight along them.
 */
#include "import/ImportPath.h"
#include "import/BulgeArc.h"
#include "core/MathUtil.h"
#include <algorithm>
#include <cmath>

void ImportPath::AddPoint(double x, double y, double z, double bulge)
{
    ImportVertex v;
    // Axes beyond X, Y and Z stay NaN, meaning not given; a zero would be a position.
    v.pos.SetAllNaN();
    v.pos.axis[0] = x;
    v.pos.axis[1] = y;
    v.pos.axis[2] = z;
    v.bulge = bulge;
    vertices.push_back(v);
}

void ImportPath::AddVertexCopy(const ImportVertex& v, double bulge)
{
    ImportVertex c = v;
    c.bulge = bulge;
    vertices.push_back(c);
}

void ImportPath::Close()
{
    // The closing segment takes the bulge the last vertex already has; the added copy starts no
    // segment and gets 0.
    if (Count() >= 3 && !vertices.front().pos.Equals(vertices.back().pos))
        AddVertexCopy(vertices.front(), 0.0);
}

void ImportPath::Reverse()
{
    std::reverse(vertices.begin(), vertices.end());
    // Each bulge moves to the other end of its segment and changes sign. A, B, C with bulges 0.5,
    // 0, 0 become C, B, A with 0, -0.5, 0. Going upwards reads each value before it is
    // overwritten.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) vertices[i].bulge = -vertices[i + 1].bulge;
    if (!vertices.empty()) vertices.back().bulge = 0.0;
}

int ImportPath::InterpolateArcs(double tolerance, long long* budget)
{
    if (vertices.empty()) return 0;
    int kept = 0;
    VertexList out;
    out.reserve(vertices.size());
    out.push_back(vertices[0]);
    out.back().bulge = 0.0;
    for (size_t k = 1; k < vertices.size(); ++k)
    {
        const ImportVertex& s = vertices[k - 1];
        const ImportVertex& e = vertices[k];
        if (std::fabs(s.bulge) > ImportGeometry::arcBulge)
        {
            const BulgeArc arc(s.pos.X(), s.pos.Y(), e.pos.X(), e.pos.Y(), s.bulge);
            const double r = std::fabs(arc.radius);
            // n counts points, both ends included. Radius 10, tolerance 0.01 and a quarter turn
            // give 1.5708 / 0.0447, so 36 points and 35 chords. A tolerance above twice the radius
            // gives NaN, which fails both tests below and leaves one straight segment.
            const double n = std::ceil(std::fabs(arc.sweep) / std::acos(1.0 - tolerance / r));
            // A bound on the chord count keeps a degenerate arc of a huge
            // drawing from exhausting memory; it is far beyond any real need.
            if (n > 2 && (n >= 1e6 || (budget != nullptr && n - 2 > static_cast<double>(*budget))))
            {
                // The arc stays an arc and is counted in the result. Its bulge goes back on the
                // vertex before the one just added, where it had been cleared. The budget is not
                // charged, so a smaller arc later may still fit.
                ++kept;
                out.push_back(e);
                out.back().bulge = 0.0;
                out[out.size() - 2].bulge = s.bulge;
                continue;
            }
            if (n > 2)
            {
                // Only the inner points are charged, 34 of 36 in the example above.
                if (budget != nullptr) *budget -= static_cast<long long>(n) - 2;
                const int count = static_cast<int>(n);
                const double step = std::fabs(arc.sweep) / (count - 1) * (s.bulge < 0 ? -1.0 : 1.0);
                const double phi0 = MathUtil::AngleOf(s.pos.X() - arc.cx, s.pos.Y() - arc.cy);
                for (int i = 1; i <= count - 2; ++i)
                {
                    ImportVertex v;
                    const double t = static_cast<double>(i) / (count - 1);
                    for (int a = 2; a < AxisVec::Count; ++a)
                        v.pos.axis[a] = s.pos.axis[a] + (e.pos.axis[a] - s.pos.axis[a]) * t;
                    v.pos.axis[0] = arc.cx + r * std::cos(phi0 + i * step);
                    v.pos.axis[1] = arc.cy + r * std::sin(phi0 + i * step);
                    v.bulge = 0.0;
                    out.push_back(v);
                }
            }
        }
        // The end point is copied, not computed, so rounding cannot open a gap to the next
        // segment.
        out.push_back(e);
        out.back().bulge = 0.0;
    }
    vertices.swap(out);
    return kept;
}

namespace
{
void Merge(double v, double& lo, double& hi)
{
    // An axis without a set value leaves the caller's limits as they were.
    if (!AxisVec::IsSetValue(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

/// X and Y of one arc segment: the circle's extreme points where the arc
/// passes them (judged by the end points), else the end points themselves.
void MergeArc(const ImportVertex& s, const ImportVertex& e, AxisVec& min, AxisVec& max)
{
    const BulgeArc arc(s.pos.X(), s.pos.Y(), e.pos.X(), e.pos.Y(), s.bulge);
    const double r = std::fabs(arc.radius);
    const bool ccw = s.bulge > 0;
    const double sx = s.pos.X() - arc.cx, sy = s.pos.Y() - arc.cy;
    const double ex = e.pos.X() - arc.cx, ey = e.pos.Y() - arc.cy;
    const bool bottom = ccw ? (sx < 0 && ex > 0) : (sx > 0 && ex < 0);
    const bool left = ccw ? (sy > 0 && ey < 0) : (sy < 0 && ey > 0);
    const bool top = ccw ? (sx > 0 && ex < 0) : (sx < 0 && ex > 0);
    const bool right = ccw ? (sy < 0 && ey > 0) : (sy > 0 && ey < 0);
    Merge(s.pos.X(), min.axis[0], max.axis[0]);
    Merge(e.pos.X(), min.axis[0], max.axis[0]);
    Merge(s.pos.Y(), min.axis[1], max.axis[1]);
    Merge(e.pos.Y(), min.axis[1], max.axis[1]);
    if (bottom) Merge(arc.cy - r, min.axis[1], max.axis[1]);
    if (top) Merge(arc.cy + r, min.axis[1], max.axis[1]);
    if (left) Merge(arc.cx - r, min.axis[0], max.axis[0]);
    if (right) Merge(arc.cx + r, min.axis[0], max.axis[0]);
}
}

void ImportPath::Extents(AxisVec& min, AxisVec& max) const
{
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const ImportVertex& v = vertices[k];
        if (k >= 1 && std::fabs(vertices[k - 1].bulge) > ImportGeometry::arcBulgeExtents)
            MergeArc(vertices[k - 1], v, min, max);
        else
        {
            Merge(v.pos.X(), min.axis[0], max.axis[0]);
            Merge(v.pos.Y(), min.axis[1], max.axis[1]);
        }
        for (int a = 2; a < AxisVec::Count; ++a) Merge(v.pos.axis[a], min.axis[a], max.axis[a]);
    }
}

void ImportPath::Translate(const AxisVec& offset)
{
    for (ImportVertex& v : vertices)
        for (int a = 0; a < AxisVec::Count; ++a) v.pos.axis[a] += offset.axis[a];
}

void ImportPath::ScaleEach(const AxisVec& factors)
{
    for (ImportVertex& v : vertices)
        for (int a = 0; a < AxisVec::Count; ++a) v.pos.axis[a] *= factors.axis[a];
}

void ImportPath::RotateXY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (ImportVertex& v : vertices)
    {
        // Both coordinates are read first, since X is overwritten before Y is computed.
        const double x = v.pos.X(), y = v.pos.Y();
        v.pos.X() = x * c - y * s;
        v.pos.Y() = x * s + y * c;
    }
}

void ImportPath::MirrorX(double value)
{
    // The mirror line lies at value / 2: with 100, an X of 30 becomes 70.
    for (ImportVertex& v : vertices) v.pos.X() = value - v.pos.X();
}

void ImportPath::CopyXYZToUVW()
{
    for (ImportVertex& v : vertices)
    {
        v.pos.U() = v.pos.X();
        v.pos.V() = v.pos.Y();
        v.pos.W() = v.pos.Z();
    }
}
