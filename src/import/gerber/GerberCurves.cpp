#include "import/gerber/GerberCurves.h"
#include <algorithm>
#include <cmath>

namespace GerberCurves
{
namespace
{
constexpr double quarterTurn = 1.5707963267948966;

/// `sweep` cut into steps of at most `step` radians (and at most a
/// quarter turn, where sides touching the arc still meet near it), bounded.
int Steps(double sweep, double step)
{
    const double turn = std::fabs(sweep);
    step = std::min(step, quarterTurn);
    if (!std::isfinite(turn) || !(step > 0)) return 1;
    const double n = std::ceil(turn / step - 1e-9);
    if (!(n >= 1)) return 1;
    return n > maxPoints ? maxPoints : static_cast<int>(n);
}
}

int StepsWithin(double radius, double sweep, double depth)
{
    // A chord of the angle a cuts r (1 - cos (a / 2)) deep.
    if (!(radius > depth)) return Steps(sweep, 1.0);
    return Steps(sweep, 2 * std::acos(1.0 - depth / radius));
}

int StepsAround(double radius, double sweep, double reach, double most)
{
    // Sides touching the circle of radius r + reach from outside meet at
    // (r + reach) / cos (a / 2); a chord cuts r (1 - cos (a / 2)) inside,
    // which is less.
    const double grown = radius + (reach > 0 ? reach : 0.0);
    if (!(radius > 0) || !std::isfinite(grown)) return 1;
    return Steps(sweep, 2 * std::acos(grown / (grown + most)));
}
}
