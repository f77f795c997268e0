/*
 * Appends DXF groups to one growing string that the tests then read as a whole file. Methods
 * return the same object, so the order of a chain is the order in the drawing, and G called after
 * an entity adds groups to it until the next code 0. Nothing checks that sections and blocks are
 * closed or that values make sense, so broken drawings can be written too.
 */
#pragma once
// Small DXF drawings written by the tests: group by group, as the common CAD
// programs write them (codes right-aligned in three characters).
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace DxfFixture
{
class Text
{
public:
    Text& G(int code, const std::string& value)
    {
        char c[16];
        std::snprintf(c, sizeof(c), "%3d\n", code);
        text += c;
        // Appended by its length, so a value with a NUL inside reaches the drawing whole.
        text += value;
        text += '\n';
        return *this;
    }
    Text& G(int code, double value)
    {
        char v[64];
        // 17 digits bring a double back exactly, and whole numbers get no decimal point: 8.0
        // becomes "8", so counts and flags can pass through here.
        std::snprintf(v, sizeof(v), "%.17g", value);
        return G(code, std::string(v));
    }
    Text& Entities() { return G(0, "SECTION").G(2, "ENTITIES"); }
    Text& Blocks() { return G(0, "SECTION").G(2, "BLOCKS"); }
    Text& EndSection() { return G(0, "ENDSEC"); }
    Text& Eof() { return G(0, "EOF"); }
    Text& Entity(const char* type, const std::string& layer) { return G(0, type).G(8, layer); }
    Text& Line(const std::string& layer, double x1, double y1, double x2, double y2)
    {
        return Entity("LINE", layer).G(10, x1).G(20, y1).G(30, 0.0).G(11, x2).G(21, y2).G(31, 0.0);
    }
    Text& Arc(const std::string& layer, double cx, double cy, double r, double a1, double a2)
    {
        return Entity("ARC", layer).G(10, cx).G(20, cy).G(30, 0.0).G(40, r).G(50, a1).G(51, a2);
    }
    Text& Circle(const std::string& layer, double cx, double cy, double r)
    {
        return Entity("CIRCLE", layer).G(10, cx).G(20, cy).G(30, 0.0).G(40, r);
    }
    /// (x, y, bulge) per vertex.
    Text& LwPolyline(const std::string& layer, bool closed, std::initializer_list<std::initializer_list<double>> v)
    {
        Entity("LWPOLYLINE", layer).G(90, static_cast<double>(v.size())).G(70, closed ? 1.0 : 0.0);
        for (const auto& p : v)
        {
            const double* q = p.begin();
            G(10, q[0]).G(20, q[1]);
            // A bulge of 0 is left out, as is one not given: { 10, 0 } writes only codes 10 and
            // 20.
            if (p.size() > 2 && q[2] != 0) G(42, q[2]);
        }
        return *this;
    }
    Text& Polyline(const std::string& layer, int flags, std::initializer_list<std::initializer_list<double>> v)
    {
        Entity("POLYLINE", layer).G(66, 1.0).G(70, static_cast<double>(flags));
        for (const auto& p : v)
        {
            const double* q = p.begin();
            // A fourth number in the list is the vertex's z; to give it, the bulge must be given
            // too.
            Entity("VERTEX", layer).G(10, q[0]).G(20, q[1]).G(30, p.size() > 3 ? q[3] : 0.0);
            if (p.size() > 2 && q[2] != 0) G(42, q[2]);
        }
        // Groups chained after this land in the SEQEND, not in the POLYLINE.
        return Entity("SEQEND", layer);
    }
    Text& Ellipse(const std::string& layer, double cx, double cy, double mx, double my, double ratio, double t1,
                  double t2)
    {
        return Entity("ELLIPSE", layer).G(10, cx).G(20, cy).G(30, 0.0).G(11, mx).G(21, my).G(31, 0.0)
            .G(40, ratio).G(41, t1).G(42, t2);
    }
    /// Control points (x, y); knots as given.
    Text& Spline(const std::string& layer, int degree, std::initializer_list<double> knots,
                 std::initializer_list<std::pair<double, double>> points)
    {
        // The counts come from the lists as passed and are not matched to the degree, so a spline
        // that does not fit together can be written.
        Entity("SPLINE", layer).G(70, 8.0).G(71, static_cast<double>(degree))
            .G(72, static_cast<double>(knots.size())).G(73, static_cast<double>(points.size())).G(74, 0.0);
        for (double k : knots) G(40, k);
        for (const auto& p : points) G(10, p.first).G(20, p.second).G(30, 0.0);
        return *this;
    }
    Text& Point(const std::string& layer, double x, double y)
    {
        return Entity("POINT", layer).G(10, x).G(20, y).G(30, 0.0);
    }
    Text& Block(const std::string& name, double bx, double by)
    {
        return G(0, "BLOCK").G(8, "0").G(2, name).G(70, 0.0).G(10, bx).G(20, by).G(30, 0.0);
    }
    Text& EndBlock() { return G(0, "ENDBLK").G(8, "0"); }
    // Angle in degrees. A block with base (1, 0) and a line to (2, 0), inserted at (5, 5) with
    // scale 2 and angle 90, gives (5, 5) to (5, 7).
    Text& Insert(const std::string& layer, const std::string& block, double x, double y, double sx = 1,
                 double sy = 1, double angle = 0)
    {
        return Entity("INSERT", layer).G(2, block).G(10, x).G(20, y).G(30, 0.0).G(41, sx).G(42, sy).G(43, 1.0)
            .G(50, angle);
    }

    std::string text;
};
}
