/*
 * Turns circles into polygons with corners enough for both the curve tolerance and the later
 * growth, and keeps an aperture's outlines once they are made. KeepOutlines stores what the
 * virtual Get functions give; from then on the Kept functions only read members, while before it
 * they fill the caller's scratch list. A change of `reach` after KeepOutlines leaves the kept
 * points as they are.
 */
#include "import/gerber/GerberAperture.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include "import/ImportSettings.h"
#include <algorithm>
#include <cmath>

int GerberAperture::CirclePoints(double radius)
{
    const double t = ImportSettings::Current().curveTolerance;
    // The step is half the angle whose chord cuts `t` deep: tolerance 0.01 at radius 1 gives
    // 6.2832 / 0.1415, so 45 points.
    const double n = std::ceil(MathUtil::TwoPi / std::acos(1.0 - t / radius));
    // A NaN (radius 0, tolerance above the diameter) compares false and stays at 12.
    if (!(n > 12.0)) return 12;
    return n > maxCirclePoints ? maxCirclePoints : static_cast<int>(n);
}

int GerberAperture::CirclePoints(double radius, double reach, double most)
{
    const int tolerance = CirclePoints(radius);
    if (!(radius > 0) || !std::isfinite(radius)) return tolerance;
    const int fine = GerberCurves::StepsAround(radius, MathUtil::TwoPi, reach, most);
    return std::min(std::max(tolerance, fine), static_cast<int>(maxCirclePoints));
}

double GerberAperture::CornerRadius(double radius, int n, Side side)
{
    // Radius 1 with 12 corners gives 1 / cos 15°, about 1.035. Below 3 corners the cosine is about
    // zero or negative and cannot be divided by.
    return side == Side::Around && n >= 3 ? radius / std::cos(MathUtil::Pi / n) : radius;
}

void GerberAperture::AddCircle(GerberPointList& out, double diameter, Side side, double reach, double cx, double cy,
                               double z, double most)
{
    const int n = CirclePoints(diameter / 2.0, reach, most);
    const double r = CornerRadius(diameter / 2.0, n, side);
    for (int k = 0; k < n; ++k)
    {
        const double a = k * MathUtil::TwoPi / n;
        out.push_back(Point3{ cx + r * std::cos(a), cy + r * std::sin(a), z });
    }
}

void GerberAperture::Rotate(GerberPointList& points, double degrees, double cx, double cy)
{
    const double a = Units::DegToRad(degrees);
    const double c = std::cos(a), s = std::sin(a);
    for (Point3& p : points)
    {
        // Both offsets are taken before p.x changes, since p.y needs the old one; z, the exposure,
        // stays.
        const double dx = p.x - cx, dy = p.y - cy;
        p.x = cx + c * dx - s * dy;
        p.y = cy + s * dx + c * dy;
    }
}

size_t GerberAperture::KeepOutlines()
{
    keptOutline.clear();
    keptHole.clear();
    keptTrack.clear();
    GetOutline(keptOutline);
    GetHoleOutline(keptHole);
    keptDrawsTracks = GetTrackOutline(keptTrack);
    kept = true;
    return keptOutline.size() + keptHole.size() + keptTrack.size();
}

const GerberPointList& GerberAperture::KeptOutline(GerberPointList& scratch) const
{
    if (kept) return keptOutline;
    GetOutline(scratch);
    return scratch;
}

const GerberPointList& GerberAperture::KeptHoleOutline(GerberPointList& scratch) const
{
    if (kept) return keptHole;
    GetHoleOutline(scratch);
    return scratch;
}

const GerberPointList* GerberAperture::KeptTrackOutline(GerberPointList& scratch) const
{
    // The flag tells "draws no tracks" apart from a kept outline that is merely empty.
    if (kept) return keptDrawsTracks ? &keptTrack : nullptr;
    return GetTrackOutline(scratch) ? &scratch : nullptr;
}
