#include "interpreter/geometry/ArcGeometry.h"
#include "core/MathUtil.h"
#include <cmath>

namespace
{
// A mismatch of the two radii is tolerated up to an absolute limit, and up to
// a smaller absolute limit or a relative one, whichever is larger.
constexpr double mismatchAbsolute = 2.8284271247461903;
constexpr double mismatchSmall = 0.028284271247461905;
}

const char* ArcGeometry::CentreFromRadius(double R)
{
    const double du = end.x - start.x, dv = end.y - start.y;
    if (std::fabs(du) <= 1e-13 && std::fabs(dv) <= 1e-13) return sameStartEndMessage;
    const double r = std::fabs(R);
    const double chord = std::hypot(du, dv);
    const double h = chord / 2.0;
    if (!(h - r <= radiusReach)) return radiusTooSmallMessage;
    double q = h / r;
    if (!(q <= 0.999999999999)) q = 1.0;
    const double d = r * std::cos(std::asin(q));
    // The chord direction turned by -90 degrees lies to the right of it: the
    // centre of the shorter clockwise arc.
    const bool right = clockwise == (R > 0.0);
    const double nu = right ? dv / chord : -dv / chord;
    const double nv = right ? -du / chord : du / chord;
    centre.Set((start.x + end.x) / 2.0 + d * nu, (start.y + end.y) / 2.0 + d * nv, end.z);
    return nullptr;
}

double ArcGeometry::UnwrapEnd(double a0, double a1, bool cw)
{
    // At most one step for angles from atan2; a value that is not a number
    // would never leave the loops.
    if (!std::isfinite(a0) || !std::isfinite(a1)) return a1;
    if (cw)
        while (!(a1 + 1e-12 < a0)) a1 -= MathUtil::TwoPi;
    else
        while (!(a0 < a1 - 1e-12)) a1 += MathUtil::TwoPi;
    return a1;
}

const char* ArcGeometry::Finish()
{
    startRadius = std::hypot(start.x - centre.x, start.y - centre.y);
    endRadius = std::hypot(end.x - centre.x, end.y - centre.y);
    const double mismatch = std::fabs(startRadius - endRadius);
    if (mismatch > mismatchAbsolute || (mismatch / endRadius > mismatchSmall && mismatch > mismatchSmall))
        return radiusMismatchMessage;
    if (!(startRadius >= minRadius) || !(endRadius >= minRadius)) return zeroRadiusMessage;
    startAngle = std::atan2(start.y - centre.y, start.x - centre.x);
    endAngle = UnwrapEnd(startAngle, std::atan2(end.y - centre.y, end.x - centre.x), clockwise);
    const double extra = (turns > 1 ? static_cast<double>(turns) - 1.0 : 0.0) * MathUtil::TwoPi;
    sweep = (clockwise ? -extra : extra) + endAngle - startAngle;
    return nullptr;
}
