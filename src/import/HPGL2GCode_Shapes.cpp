// The drawing commands of the HPGL importer: pen moves, circles, arcs,
// rectangles, input window and scaling.
#include "import/HPGL2GCode.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include <cmath>

namespace
{
constexpr double step5 = MathUtil::Pi / 36;
/// Radii below this many plotter units count as 0.
constexpr double tinyRadius = 1e-3;

bool SamePoint(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}

void HPGL2GCode::PenMoves(const std::vector<double>& items)
{
    for (size_t k = 0; k + 1 < items.size(); k += 2)
    {
        const P2 q = relative ? P2{ penPos.x + items[k], penPos.y + items[k + 1] } : P2{ items[k], items[k + 1] };
        penPos = q;
        if (!penDown)
        {
            prevPos = penPos;
            continue;
        }
        // A pen that draws leaves no dot of its own when lifted.
        dotPending = false;
        std::vector<Point3>& buffer = polygonMode ? polygon : stroke;
        const Point3 from = T(prevPos);
        if (buffer.empty() || !SamePoint(buffer.back(), from)) buffer.push_back(from);
        buffer.push_back(T(penPos));
        if (!polygonMode) strokeCount += 2;
        prevPos = penPos;
    }
    if (!polygonMode && penDown)
    {
        if (strokeCount >= 3 || (strokeCount == 2 && !SamePoint(stroke.front(), stroke.back()))) AddPath(stroke);
        // A long stroke's room goes; a short one's is kept for the next.
        if (stroke.capacity() > 4096) std::vector<Point3>().swap(stroke);
        else stroke.clear();
        strokeCount = 0;
    }
}

void HPGL2GCode::PenUp(const std::vector<double>& items)
{
    // A pen put down without a move leaves a dot when it is lifted, also
    // when the lift moves on at once.
    if (dotPending) AddPath({ T(penPos) });
    dotPending = false;
    penDown = false;
    PenMoves(items);
}

void HPGL2GCode::Circle(const std::vector<double>& items)
{
    if (items.empty()) return;
    const double r = items[0];
    if (polygonMode)
    {
        double angle = 0;
        do
        {
            angle += step5;
            polygon.push_back(T(P2{ penPos.x + r * std::cos(angle), penPos.y + r * std::sin(angle) }));
        } while (angle <= 2 * MathUtil::Pi);
        return;
    }
    if (!(std::fabs(r) >= tinyRadius)) return;   // a circle of no radius is no arc
    const Point3 c = T(penPos);
    const double R = r * (scaleX + scaleY) / 2;
    ImportPath* path = writer.GetLayer("Pen: " + juce::String(pen))->AddPath();
    pathPoints += 3;
    path->AddPoint(c.x, c.y + R, 0.0, 1.0);
    path->AddPoint(c.x, c.y - R, 0.0, 1.0);
    path->AddPoint(c.x, c.y + R, 0.0, 0.0);
}

void HPGL2GCode::Arc(const std::vector<double>& items, bool relativeCentre)
{
    if (items.size() <= 2) return;
    const P2 centre = relativeCentre ? P2{ penPos.x + items[0], penPos.y + items[1] } : P2{ items[0], items[1] };
    double sweep = items[2];
    const double r = std::hypot(penPos.x - centre.x, penPos.y - centre.y);
    // A radius far below a plotter unit is 0: written as an arc it would be
    // one of no radius, which no controller takes.
    if ((centre.x == penPos.x && centre.y == penPos.y) || sweep == 0 || !(r >= tinyRadius)) return;
    // fmod instead of subtracting 360 in a loop: a huge sweep would never
    // get smaller by subtraction.
    if (sweep > 360) sweep = std::fmod(sweep, 360.0) == 0 ? 360.0 : std::fmod(sweep, 360.0);
    double a = Units::RadToDeg(std::asin((penPos.y - centre.y) / r));
    if (centre.x > penPos.x) a = 180 - a;
    double e = a + sweep;
    if (e > 360) e = std::fmod(e, 360.0) == 0 ? 360.0 : std::fmod(e, 360.0);
    if (e < 0) e += 360;
    const P2 end{ centre.x + r * std::cos(Units::DegToRad(e)), centre.y + r * std::sin(Units::DegToRad(e)) };
    if (polygonMode)
    {
        polygon.push_back(T(penPos));
        double alpha = Units::DegToRad(a);
        const double alphaEnd = Units::DegToRad(a + sweep);
        while (alpha <= alphaEnd)
        {
            alpha += step5;
            polygon.push_back(T(P2{ centre.x + r * std::cos(alpha), centre.y + r * std::sin(alpha) }));
        }
    }
    else
    {
        const Point3 c = T(centre), from = T(sweep > 0 ? penPos : end), to = T(sweep > 0 ? end : penPos);
        const double R = r * (scaleX + scaleY) / 2;
        const double s = Units::RadToDeg(std::atan2(from.y - c.y, from.x - c.x));
        const double f = Units::RadToDeg(std::atan2(to.y - c.y, to.x - c.x));
        double d = f - s;
        if (d < 0) d += 360;
        ImportPath* path = writer.GetLayer("Pen: " + juce::String(pen))->AddPath();
        pathPoints += 3;
        const double sr = Units::DegToRad(s), fr = Units::DegToRad(f);
        if (std::fabs(sweep) >= 360)
        {
            // A whole circle: its start and end coincide, so one bulge
            // cannot carry it; two half circles in the sweep's direction.
            const double b = sweep > 0 ? 1.0 : -1.0;
            path->AddPoint(c.x + R * std::cos(sr), c.y + R * std::sin(sr), 0.0, b);
            path->AddPoint(c.x - R * std::cos(sr), c.y - R * std::sin(sr), 0.0, b);
            path->AddPoint(c.x + R * std::cos(sr), c.y + R * std::sin(sr), 0.0, 0.0);
        }
        else
        {
            path->AddPoint(c.x + R * std::cos(sr), c.y + R * std::sin(sr), 0.0, std::tan(Units::DegToRad(d) / 4));
            path->AddPoint(c.x + R * std::cos(fr), c.y + R * std::sin(fr), 0.0, 0.0);
        }
    }
    penPos = prevPos = end;
    // The arc started where the pen was put down: no dot is left there.
    dotPending = false;
}

void HPGL2GCode::Rectangle(const std::vector<double>& items, bool relativeCorner)
{
    polygon.clear();
    if (items.size() <= 1) return;
    const P2 corner = relativeCorner ? P2{ penPos.x + items[0], penPos.y + items[1] } : P2{ items[0], items[1] };
    AddPath({ T(penPos), T(P2{ penPos.x, corner.y }), T(corner), T(P2{ corner.x, penPos.y }), T(penPos) });
}

void HPGL2GCode::InputWindow(const std::vector<double>& p, bool percent)
{
    const size_t n = p.size();
    if (n == 0)
    {
        p1 = P2{};
        p2 = paper;
        userMin = p1;
        userMax = p2;
        return;
    }
    const P2 size{ p2.x - p1.x, p2.y - p1.y };
    if (n == 2)
    {
        p1 = percent ? P2{ p1.x + p[0] / 100 * size.x, p1.y + p[1] / 100 * size.y } : P2{ p[0], p[1] };
        p2 = P2{ p1.x + size.x, p1.y + size.y };
    }
    else if (n == 4)
    {
        if (percent)
        {
            p1 = P2{ p1.x + p[0] / 100 * size.x, p1.y + p[1] / 100 * size.y };
            p2 = P2{ p2.x - p[2] / 100 * size.x, p2.y - p[3] / 100 * size.y };
        }
        else
        {
            p1 = P2{ p[0], p[1] };
            p2 = P2{ p[2], p[3] };
        }
    }
}

void HPGL2GCode::Scale(const std::vector<double>& p)
{
    const size_t n = p.size();
    if (n <= 3)
    {
        scaleX = scaleY = unitMM;
        return;
    }
    if (n == 4 || p[4] < 2)
    {
        const double sx = unitMM * (p2.x - p1.x) / (p[1] - p[0]);
        const double sy = unitMM * (p2.y - p1.y) / (p[3] - p[2]);
        // A user window of no width or height gives no scale at all: the
        // coordinates would be written as numbers that are none.
        if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
        {
            ++rejectedScales;
            return;
        }
        userMin = P2{ p[0], p[2] };
        userMax = P2{ p[1], p[3] };
        scaleX = sx;
        scaleY = sy;
        return;
    }
    if (p[1] == 1 && p[3] == 1)
    {
        p1 = P2{ p[0], p[1] };
        return;
    }
    if (p[1] == 0 || p[3] == 0)
    {
        ++rejectedScales;
        return;
    }
    scaleX = unitMM * p[1];
    scaleY = unitMM * p[3];
    userMin = P2{ p[0], p[2] };
    userMax = P2{ p[0] + 1, p[2] + 1 };
    p1 = P2{};
    p2 = P2{ p[1], p[3] };
}
