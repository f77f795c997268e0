#pragma once
// Whether a run went where its program says: the path that `vtrun gcode`
// prints as records (rapid, feed and arc moves, in machine coordinates) and
// the point trace of `vtrun run --points` on the recording controller.
//
// The trace follows the path when every point lies within a tolerance of
// the path, in the path's order, never further along it than the machine
// can have travelled since the point before (so a move that was left out
// shows, even one that went out and came back), and, for a run that ended
// normally, when the trace has come to the path's end and its last point
// is the path's last position.
//
// Arcs become chords whose sagitta is far below any tolerance used here; the
// positions are compared over all nine axes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace RunTraceCheck
{
struct Vec
{
    double v[9] = {};

    double Distance(const Vec& o) const
    {
        double s = 0;
        for (int i = 0; i < 9; ++i) s += (v[i] - o.v[i]) * (v[i] - o.v[i]);
        return std::sqrt(s);
    }
};

struct Segment
{
    Vec a, b;
    double length = 0;
    double start = 0;   ///< path length at a
    int record = 0;     ///< the record's index among the printed lines
    int line = -1;      ///< the record's program line
};

struct Path
{
    std::vector<Segment> segments;
    Vec begin;           ///< the Begin record's position
    Vec end;             ///< where the last move ends (the begin without moves)
    double largestBlend = 0;   ///< the largest blend tolerance a MotionMode record sets
    bool ended = false;  ///< the records end with "ok"
    std::string error;   ///< the text after "error: " otherwise
    double Length() const { return segments.empty() ? 0 : segments.back().start + segments.back().length; }
};

namespace detail
{
/// The values of "name=a,b,c" in a record line; false when the field is not there.
inline bool Field(const std::string& line, const char* name, double* out, int count)
{
    const std::string key = std::string(" ") + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos) return false;
    const char* p = line.c_str() + at + key.size();
    for (int i = 0; i < count; ++i)
    {
        char* stop = nullptr;
        out[i] = std::strtod(p, &stop);
        if (stop == p) return false;
        p = *stop == ',' ? stop + 1 : stop;
    }
    return true;
}

inline void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// The arc from `start` to `end` about `centre` (its plane given by its
/// normal), turning by about `angle` (radians, counter-clockwise about the
/// normal when positive, whole turns included); a helix moves along the
/// normal, and the axes after Z go linearly. As chords.
inline std::vector<Vec> ArcPoints(const Vec& start, const Vec& end, const double centre[3], const double normal[3],
                                  double angle)
{
    double n[3] = { normal[0], normal[1], normal[2] };
    const double nl = std::sqrt(Dot(n, n));
    std::vector<Vec> points;
    if (!(nl > 0))
    {
        points.push_back(end);
        return points;
    }
    for (double& x : n) x /= nl;
    double u[3], w[3];
    for (int i = 0; i < 3; ++i) u[i] = start.v[i] - centre[i], w[i] = end.v[i] - centre[i];
    const double hs = Dot(u, n), he = Dot(w, n);
    for (int i = 0; i < 3; ++i) u[i] -= hs * n[i], w[i] -= he * n[i];
    const double r = std::sqrt(Dot(u, u)), re = std::sqrt(Dot(w, w));
    if (!(r > 1e-9))
    {
        points.push_back(end);
        return points;
    }
    double v[3];
    Cross(n, u, v);
    const double pi = 3.14159265358979323846;
    const double at = std::atan2(Dot(w, v), Dot(w, u));
    // The printed angle has four decimals: the exact sweep is the end's
    // angle plus the whole turns that bring it nearest to it.
    const double sweep = at + 2 * pi * std::round((angle - at) / (2 * pi));
    const double step = 2 * std::acos(std::max(-1.0, 1 - 2e-5 / std::max(r, re)));
    const int pieces = std::min(200000, std::max(1, (int) std::ceil(std::fabs(sweep) / std::max(step, 1e-9))));
    for (int k = 1; k <= pieces; ++k)
    {
        const double t = (double) k / pieces;
        const double c = std::cos(t * sweep), s = std::sin(t * sweep);
        const double scale = 1 + t * (re / r - 1);
        Vec p;
        for (int i = 0; i < 3; ++i) p.v[i] = centre[i] + (c * u[i] + s * v[i]) * scale + (hs + t * (he - hs)) * n[i];
        for (int i = 3; i < 9; ++i) p.v[i] = start.v[i] + t * (end.v[i] - start.v[i]);
        points.push_back(k == pieces ? end : p);
    }
    return points;
}

/// The nearest place to `p` on the segment from parameter `from` on:
/// its distance, and its parameter in `t`.
inline double Nearest(const Segment& s, const Vec& p, double from, double& t)
{
    if (s.length <= 0)
    {
        t = from;
        return p.Distance(s.a);
    }
    double along = 0;
    for (int i = 0; i < 9; ++i) along += (p.v[i] - s.a.v[i]) * (s.b.v[i] - s.a.v[i]);
    t = std::min(1.0, std::max(from, along / (s.length * s.length)));
    Vec q;
    for (int i = 0; i < 9; ++i) q.v[i] = s.a.v[i] + t * (s.b.v[i] - s.a.v[i]);
    return p.Distance(q);
}
}

/// The path of `vtrun gcode`'s output.
inline Path ParseRecords(const std::string& text)
{
    Path path;
    std::istringstream in(text);
    std::string line;
    Vec at;
    bool begun = false;
    int index = 0;
    while (std::getline(in, line))
    {
        ++index;
        if (line == "ok") path.ended = true;
        if (line.rfind("error: ", 0) == 0) path.error = line.substr(7);
        const std::string type = line.substr(0, line.find(' '));
        if (type == "Begin")
        {
            Vec b;
            if (!detail::Field(line, "position", b.v, 9)) continue;
            if (!begun) path.begin = b;
            at = b;
            begun = true;
            continue;
        }
        if (type == "MotionMode")
        {
            double blend = 0, tolerance = 0;
            if (detail::Field(line, "blend", &blend, 1) && detail::Field(line, "tolerance", &tolerance, 1) && blend != 0)
                path.largestBlend = std::max(path.largestBlend, tolerance);
            continue;
        }
        if (type != "MoveTraverse" && type != "MoveLine" && type != "MoveArc") continue;
        Vec start, end;
        double lineNumber = -1;
        detail::Field(line, "line", &lineNumber, 1);
        if (!detail::Field(line, "startPosition", start.v, 9) || !detail::Field(line, "position", end.v, 9)) continue;
        std::vector<Vec> points;
        double centre[3], normal[3], angle = 0;
        if (type == "MoveArc" && detail::Field(line, "center", centre, 3) && detail::Field(line, "planeNormal", normal, 3)
            && detail::Field(line, "angle", &angle, 1))
            points = detail::ArcPoints(start, end, centre, normal, angle);
        else
            points.push_back(end);
        // A record starts where the one before ended, unless the machine's
        // position was set in between: the path jumps there as the machine does.
        Vec from = start;
        for (const Vec& to : points)
        {
            Segment s;
            s.a = from;
            s.b = to;
            s.length = from.Distance(to);
            s.start = path.Length();
            s.record = index;
            s.line = (int) lineNumber;
            path.segments.push_back(s);
            from = to;
        }
        at = end;
    }
    path.end = begun || !path.segments.empty() ? at : path.begin;
    return path;
}

struct Point
{
    long long cycle = 0;
    int line = 0;
    Vec p;
    /// How much further along the path than the straight distance from the
    /// point before the machine may have gone: 0 for a trace of every cycle;
    /// sparse samples pass what the machine can travel between two of them.
    double reach = 0;
};

/// The points of a `--points` file ("cycle,slot,line,X,...,W" after a header line).
inline std::vector<Point> ReadPoints(const std::string& file)
{
    std::vector<Point> points;
    std::ifstream in(file);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row))
    {
        Point pt;
        const char* p = row.c_str();
        char* stop = nullptr;
        pt.cycle = std::strtoll(p, &stop, 10);
        p = stop + 1;
        std::strtol(p, &stop, 10);
        p = stop + 1;
        pt.line = (int) std::strtol(p, &stop, 10);
        for (double& x : pt.p.v)
        {
            p = stop + 1;
            x = std::strtod(p, &stop);
        }
        points.push_back(pt);
    }
    return points;
}

struct Result
{
    bool ok = true;
    std::string why;        ///< the first place where the trace leaves the path
    double worst = 0;       ///< the largest distance of a point from the path
};

/// Whether `points` follow `path` within `tolerance`; `whole`: the run ended
/// normally, so the trace must also reach the path's end, its last point
/// within `endTolerance` of the path's last position.
inline Result Follow(const std::vector<Point>& points, const Path& path, double tolerance, double endTolerance, bool whole)
{
    Result r;
    char text[512];
    const std::vector<Segment>& s = path.segments;
    size_t k = 0;
    double t = 0;
    const Vec* previous = nullptr;
    for (const Point& pt : points)
    {
        if (s.empty())
        {
            const double d = pt.p.Distance(path.begin);
            r.worst = std::max(r.worst, d);
            if (d > tolerance && r.ok)
            {
                std::snprintf(text, sizeof text, "cycle %lld (line %d): the machine moved %.4f mm, the records hold no move",
                              pt.cycle, pt.line + 1, d);
                r.ok = false;
                r.why = text;
            }
            continue;
        }
        // No further along the path than the machine went since the last point.
        const double reach = s[k].start + t * s[k].length + (previous != nullptr ? pt.p.Distance(*previous) : 0)
                             + pt.reach + 4 * tolerance + 1e-3;
        double nearest = 1e300, tFound = 0;
        size_t found = s.size();
        for (size_t j = k; j < s.size() && s[j].start <= reach; ++j)
        {
            double tj = 0;
            const double d = detail::Nearest(s[j], pt.p, j == k ? t : 0.0, tj);
            nearest = std::min(nearest, d);
            if (d <= tolerance)
            {
                found = j;
                tFound = tj;
                break;
            }
        }
        previous = &pt.p;
        if (found == s.size())
        {
            r.worst = std::max(r.worst, nearest);
            if (r.ok)
            {
                std::snprintf(text, sizeof text,
                              "cycle %lld (line %d) at X%.4f Y%.4f Z%.4f is %.4f mm from the path (record %d, line %d, "
                              "which runs from X%.4f Y%.4f Z%.4f to X%.4f Y%.4f Z%.4f)",
                              pt.cycle, pt.line + 1, pt.p.v[0], pt.p.v[1], pt.p.v[2], nearest, s[k].record,
                              s[k].line + 1, s[k].a.v[0], s[k].a.v[1], s[k].a.v[2], s[k].b.v[0], s[k].b.v[1], s[k].b.v[2]);
                r.ok = false;
                r.why = text;
            }
            continue;
        }
        r.worst = std::max(r.worst, nearest);
        k = found;
        t = tFound;
    }
    if (!whole || !r.ok) return r;
    const double left = path.Length() - (s.empty() ? 0 : s[k].start + t * s[k].length);
    if (left > tolerance)
    {
        std::snprintf(text, sizeof text, "the trace stops %.4f mm before the path's end (at record %d, line %d)", left,
                      s[k].record, s[k].line + 1);
        r.ok = false;
        r.why = text;
        return r;
    }
    const Vec last = points.empty() ? path.begin : points.back().p;
    const double off = last.Distance(path.end);
    if (off > endTolerance)
    {
        std::snprintf(text, sizeof text, "the trace ends at X%.4f Y%.4f Z%.4f, %.4f mm from the records' end X%.4f Y%.4f Z%.4f",
                      last.v[0], last.v[1], last.v[2], off, path.end.v[0], path.end.v[1], path.end.v[2]);
        r.ok = false;
        r.why = text;
    }
    return r;
}
}
