#include "import/gerber/GerberStandardApertures.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include <cmath>

namespace
{
void Rectangle(GerberPointList& out, double x, double y)
{
    out.push_back(Point3{ -x / 2, -y / 2, 0 });
    out.push_back(Point3{ -x / 2, y / 2, 0 });
    out.push_back(Point3{ x / 2, y / 2, 0 });
    out.push_back(Point3{ x / 2, -y / 2, 0 });
}

/// The hole rule shared by the four kinds: none, a rectangle, or a circle.
/// Answers true when the hole is a rectangle.
bool Hole(GerberPointList& out, double hx, double hy, double reach)
{
    if (!(hx > 0)) return false;
    if (hy > 0)
    {
        Rectangle(out, hx, hy);
        return true;
    }
    GerberAperture::AddCircle(out, hx, GerberAperture::Side::Within, reach);
    return false;
}

bool SweptCircle(GerberPointList& out, double diameter, double reach)
{
    if (!(diameter / 2 > 0)) return false;
    GerberAperture::AddCircle(out, diameter, GerberAperture::Side::Around, reach);
    return true;
}
}

// ---- circle

void GerberApertureCircle::GetOutline(GerberPointList& out) const { AddCircle(out, diameter, Side::Around, reach); }
void GerberApertureCircle::GetHoleOutline(GerberPointList& out) const { Hole(out, holeX, holeY, reach); }
bool GerberApertureCircle::GetTrackOutline(GerberPointList& out) const { return SweptCircle(out, diameter, reach); }

// ---- rectangle

void GerberApertureRectangle::GetOutline(GerberPointList& out) const { Rectangle(out, sizeX, sizeY); }
void GerberApertureRectangle::GetHoleOutline(GerberPointList& out) const { Hole(out, holeX, holeY, reach); }
bool GerberApertureRectangle::GetTrackOutline(GerberPointList& out) const
{
    if (!(sizeX > 0 && sizeY > 0)) return false;
    Rectangle(out, sizeX, sizeY);
    return true;
}

// ---- oval: two half circles joined by straight sides along the longer axis

void GerberApertureOval::GetOutline(GerberPointList& out) const
{
    if (sizeX == sizeY)
    {
        AddCircle(out, sizeX, Side::Around, reach);
        return;
    }
    const bool wide = sizeX > sizeY;
    const double c = std::fabs(sizeX - sizeY) / 2;
    const int n = CirclePoints((wide ? sizeY : sizeX) / 2, reach);
    // The corners of the end circles lie around them: the straight sides
    // and the ends hold the whole pad.
    const double r = CornerRadius((wide ? sizeY : sizeX) / 2, n, Side::Around);
    const int half = n / 2;
    for (int k = 0; k <= n; ++k)
    {
        // The end circle changes at the half-way point, which both halves share.
        const double a = k * MathUtil::TwoPi / n;
        const double shift = k <= half ? c : -c;
        if (wide) out.push_back(Point3{ shift + r * std::sin(a), r * std::cos(a), 0 });
        else out.push_back(Point3{ r * std::cos(a), shift + r * std::sin(a), 0 });
        if (k == half) out.push_back(wide ? Point3{ -c + r * std::sin(a), r * std::cos(a), 0 }
                                          : Point3{ r * std::cos(a), -c + r * std::sin(a), 0 });
    }
}

void GerberApertureOval::GetHoleOutline(GerberPointList& out) const { Hole(out, holeX, holeY, reach); }
bool GerberApertureOval::GetTrackOutline(GerberPointList& out) const { return SweptCircle(out, sizeX, reach); }

// ---- regular polygon

void GerberAperturePoly::GetOutline(GerberPointList& out) const
{
    if (vertices < 3) return;
    const double r = diameter / 2;
    const double turn = Units::DegToRad(rotation);
    for (int k = 0; k < vertices; ++k)
    {
        const double a = k * MathUtil::TwoPi / vertices + turn;
        out.push_back(Point3{ r * std::cos(a), r * std::sin(a), 0 });
    }
}

void GerberAperturePoly::GetHoleOutline(GerberPointList& out) const
{
    if (!(holeX > 0)) return;
    if (holeY > 0)
    {
        Rectangle(out, holeX, holeY);
        if (rotation != 0) Rotate(out, rotation, 0, 0);
        return;
    }
    // Within the hole, as every hole.
    const double r = holeX / 2;
    const int n = CirclePoints(r, reach);
    for (int k = 0; k < n; ++k)
    {
        const double a = k * MathUtil::TwoPi / n;
        out.push_back(Point3{ -r * std::sin(a), r * std::cos(a), 0 });
    }
}

bool GerberAperturePoly::GetTrackOutline(GerberPointList& out) const { return SweptCircle(out, diameter, reach); }
