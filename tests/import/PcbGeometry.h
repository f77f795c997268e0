#pragma once
// Geometry checks of generated board programs, independent of how the
// importer builds its paths: the program's text is replayed into cut
// segments and plunge points, and measured against copper given by the test
// (polygons in millimetres, made here from circles and rectangles).
//
// A cut is a feed move while the tool is below the surface (Z < 0); a plunge
// is the point where a feed move takes Z below the surface.
#include "clipper.hpp"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace PcbGeometry
{
struct Point { double x, y; };
struct Segment { Point a, b; };
using Polygon = std::vector<Point>;
/// Outlines and holes alike, none overlapping another (see Combine); a point
/// is copper when an odd number of them hold it.
using Copper = std::vector<Polygon>;

inline Polygon Circle(double cx, double cy, double r, int n = 360)
{
    Polygon p;
    for (int k = 0; k < n; ++k)
    {
        const double a = 2 * M_PI * k / n;
        p.push_back({ cx + r * std::cos(a), cy + r * std::sin(a) });
    }
    return p;
}

inline Polygon Rectangle(double x0, double y0, double x1, double y1)
{
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

/// A straight track of width w from a to b with round ends.
inline Polygon Track(Point a, Point b, double w, int n = 180)
{
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    Polygon p;
    for (int k = 0; k <= n; ++k)
    {
        const double t = angle + M_PI / 2 + M_PI * k / n;
        p.push_back({ a.x + w / 2 * std::cos(t), a.y + w / 2 * std::sin(t) });
    }
    for (int k = 0; k <= n; ++k)
    {
        const double t = angle - M_PI / 2 + M_PI * k / n;
        p.push_back({ b.x + w / 2 * std::cos(t), b.y + w / 2 * std::sin(t) });
    }
    return p;
}

/// The dark parts united, then the clear parts cut away (each part filled
/// whole, whatever its direction): the copper as the board shows it.
inline Copper Combine(const Copper& dark, const Copper& clear = {})
{
    auto toPaths = [](const Copper& parts) {
        ClipperLib::Paths paths;
        for (const Polygon& poly : parts)
        {
            ClipperLib::Path path;
            for (const Point& p : poly) path.emplace_back(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
            if (ClipperLib::Area(path) < 0) std::reverse(path.begin(), path.end());
            paths.push_back(path);
        }
        return paths;
    };
    ClipperLib::Clipper c;
    c.AddPaths(toPaths(dark), ClipperLib::ptSubject, true);
    c.AddPaths(toPaths(clear), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    c.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Copper copper;
    for (const ClipperLib::Path& path : result)
    {
        Polygon poly;
        for (const ClipperLib::IntPoint& p : path) poly.push_back({ p.X / 1e6, p.Y / 1e6 });
        copper.push_back(poly);
    }
    return copper;
}

/// The program's cuts and plunges.
struct Program
{
    std::vector<Segment> cuts;
    std::vector<Point> plunges;
};

/// Replays G00/G01 lines (modal motion word, axes that are not written keep
/// their value); comments, "%", M words and other lines change nothing.
inline Program Replay(const std::vector<std::string>& lines)
{
    Program p;
    double x = 0, y = 0, z = 1e9;
    int motion = 0;
    for (const std::string& line : lines)
    {
        if (line.empty() || line[0] == ';' || line[0] == '%' || line[0] == '(') continue;
        double nx = x, ny = y, nz = z;
        bool moves = false;
        for (size_t k = 0; k < line.size(); ++k)
        {
            const char c = line[k];
            if (c != 'G' && c != 'X' && c != 'Y' && c != 'Z') continue;
            char* end = nullptr;
            const double v = std::strtod(line.c_str() + k + 1, &end);
            if (c == 'G') motion = static_cast<int>(v);
            if (c == 'X') nx = v, moves = true;
            if (c == 'Y') ny = v, moves = true;
            if (c == 'Z') nz = v, moves = true;
        }
        if (!moves || (motion != 0 && motion != 1)) continue;
        if (motion == 1 && z >= 0 && nz < 0) p.plunges.push_back({ nx, ny });
        if (motion == 1 && z < 0 && nz < 0 && (nx != x || ny != y)) p.cuts.push_back({ { x, y }, { nx, ny } });
        x = nx, y = ny, z = nz;
    }
    return p;
}

inline double PointSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

inline double SegmentSegment(const Segment& s, Point a, Point b)
{
    const double d1 = Cross(s.a, s.b, a), d2 = Cross(s.a, s.b, b), d3 = Cross(a, b, s.a), d4 = Cross(a, b, s.b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
    return std::min(std::min(PointSegment(a, s.a, s.b), PointSegment(b, s.a, s.b)),
                    std::min(PointSegment(s.a, a, b), PointSegment(s.b, a, b)));
}

inline bool Inside(Point p, const Copper& copper)
{
    int crossings = 0;
    for (const Polygon& poly : copper)
        for (size_t k = 0, j = poly.size() - 1; k < poly.size(); j = k++)
        {
            const Point& a = poly[k];
            const Point& b = poly[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) ++crossings;
        }
    return crossings % 2 == 1;
}

/// Distance of a cut segment from the copper: 0 when it touches or enters it.
inline double CutDistance(const Segment& s, const Copper& copper)
{
    if (Inside(s.a, copper) || Inside(s.b, copper)) return 0;
    double nearest = 1e300;
    for (const Polygon& poly : copper)
        for (size_t k = 0, j = poly.size() - 1; k < poly.size(); j = k++) nearest = std::min(nearest, SegmentSegment(s, poly[j], poly[k]));
    return nearest;
}

struct Measure
{
    /// The cut's smallest distance from the copper (1e300 without cuts).
    double nearest = 1e300;
    /// Share of the copper's edge (sampled every 0.02 mm) that a cut passes
    /// within `reach` of.
    double isolated = 0;
    /// Length of the cut segments that stay farther than `stray` from all
    /// copper: loops around copper that is not there.
    double strayLength = 0;
    double cutLength = 0;
};

/// `reach`: how far from the edge an isolating cut may run (the outermost
/// pass's offset plus a tolerance); `stray`: farther than this from every
/// copper edge a cut isolates nothing.
inline Measure Check(const Program& program, const Copper& copper, double reach, double stray)
{
    Measure m;
    for (const Segment& s : program.cuts)
    {
        const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        m.cutLength += length;
        const double distance = CutDistance(s, copper);
        m.nearest = std::min(m.nearest, distance);
        // A segment that comes nowhere near the copper isolates nothing (the
        // mitred corners of a contour reach out farther, but their segments
        // begin on the contour's straight parts).
        if (distance > stray) m.strayLength += length;
    }
    int samples = 0, near = 0;
    for (const Polygon& poly : copper)
        for (size_t k = 0, j = poly.size() - 1; k < poly.size(); j = k++)
        {
            const Point a = poly[j], b = poly[k];
            const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 0.02));
            for (int i = 0; i < n; ++i)
            {
                const Point p{ a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n };
                ++samples;
                for (const Segment& s : program.cuts)
                    if (PointSegment(p, s.a, s.b) <= reach)
                    {
                        ++near;
                        break;
                    }
            }
        }
    m.isolated = samples > 0 ? static_cast<double>(near) / samples : 1.0;
    return m;
}

/// True when every plunge lies within `radius` of one of the pads.
inline bool PlungesOnPads(const Program& program, const std::vector<Point>& pads, double radius, std::string& why)
{
    for (const Point& p : program.plunges)
    {
        bool on = false;
        for (const Point& pad : pads) on = on || std::hypot(p.x - pad.x, p.y - pad.y) <= radius;
        if (!on)
        {
            why = "plunge at " + std::to_string(p.x) + ", " + std::to_string(p.y) + " is on no pad";
            return false;
        }
    }
    return true;
}

/// A region's outline with its arcs drawn in chords within 0.1 micrometre
/// of the arc.
struct Outline
{
    Polygon points;
    Outline& To(double x, double y)
    {
        points.push_back({ x, y });
        return *this;
    }
    Outline& Arc(double cx, double cy, double r, double fromDegrees, double toDegrees)
    {
        const double step = 2 * std::acos(1 - 1e-7 / r);
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(toDegrees - fromDegrees) * M_PI / 180 / step)));
        for (int k = 0; k <= n; ++k)
        {
            const double a = (fromDegrees + (toDegrees - fromDegrees) * k / n) * M_PI / 180;
            points.push_back({ cx + r * std::cos(a), cy + r * std::sin(a) });
        }
        return *this;
    }
};

namespace Exact
{
// Shapes of copper as a file draws them, each exact: the distance of a
// point from it (0 inside).

inline double Capsule(Point p, Point a, Point b, double radius) { return std::max(0.0, PointSegment(p, a, b) - radius); }

inline double Disc(Point p, Point c, double radius) { return std::max(0.0, std::hypot(p.x - c.x, p.y - c.y) - radius); }

inline double Box(Point p, Point c, double w, double h)
{
    const double dx = std::max(0.0, std::fabs(p.x - c.x) - w / 2), dy = std::max(0.0, std::fabs(p.y - c.y) - h / 2);
    return std::hypot(dx, dy);
}

/// A track of width w along the arc round c of radius r from angle a0 to a1
/// (counter-clockwise, radians), with the round ends of a round aperture.
inline double ArcBand(Point p, Point c, double r, double a0, double a1, double w)
{
    double a = std::atan2(p.y - c.y, p.x - c.x);
    while (a < a0) a += 2 * M_PI;
    if (a <= a1) return std::max(0.0, std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) - w / 2);
    return std::min(Disc(p, { c.x + r * std::cos(a0), c.y + r * std::sin(a0) }, w / 2),
                    Disc(p, { c.x + r * std::cos(a1), c.y + r * std::sin(a1) }, w / 2));
}

inline double Polygon(Point p, const PcbGeometry::Polygon& poly)
{
    if (Inside(p, { poly })) return 0;
    double d = 1e300;
    for (size_t k = 0, j = poly.size() - 1; k < poly.size(); j = k++) d = std::min(d, PointSegment(p, poly[j], poly[k]));
    return d;
}
}
}
