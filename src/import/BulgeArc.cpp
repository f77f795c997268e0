/*
 * Turns a chord and its bulge, the tangent of a quarter of the sweep, into the arc's centre,
 * signed radius and sweep, and end tangents.
 */
#include "import/BulgeArc.h"
#include "core/MathUtil.h"
#include <cmath>

BulgeArc::BulgeArc(double sx, double sy, double ex, double ey, double bulge)
{
    const double dx = ex - sx, dy = ey - sy;
    const double c = std::sqrt(dx * dx + dy * dy);
    const double h = 2.0 * std::atan(bulge);
    sweep = 2.0 * h;
    const double r = std::fabs(c / (2.0 * std::sin(h)));
    const double halfPi = MathUtil::Pi / 2.0;
    radius = (h > halfPi || h < -halfPi) ? -r : r;
    const double s = std::fabs(0.5 * c * bulge);
    const double alpha = std::atan2(dy, dx);
    const double mx = (sx + ex) / 2.0, my = (sy + ey) / 2.0;
    // Distance from the chord's midpoint to the centre. It turns negative beyond half a circle,
    // which moves the centre across the chord; a bulge of 1 gives 0.
    const double d = r - s;
    double sign;
    if (bulge > 0)
    {
        cx = mx - d * std::sin(alpha);
        cy = my + d * std::cos(alpha);
        sign = 1.0;
    }
    else
    {
        cx = mx + d * std::sin(alpha);
        cy = my - d * std::cos(alpha);
        sign = -1.0;
    }
    startDir = MathUtil::AngleOf(sign * (cy - sy), sign * (sx - cx));
    endDir = MathUtil::AngleOf(sign * (cy - ey), sign * (ex - cx));
}
