/*
 * Converts between two wire lengths and a point by treating each wire as the radius of a circle
 * around its motor.
 */
#include "kinematics/Kinematics_Bipod.h"
#include <algorithm>
#include <cmath>

void Kinematics_Bipod::SetParams(const std::vector<double>& values)
{
    if (values.size() == 1) distance = values[0];
}

void Kinematics_Bipod::GetParams(std::vector<double>& values) const
{
    PutParam(values, 0, distance);
}

bool Kinematics_Bipod::Forward(const double* j, double* a) const
{
    const double d = distance;
    if (! (d > 0.0) || ! std::isfinite(d)) return false;
    // Subtracting the two circle equations leaves x alone. With d = 100 and both wires 100, x is
    // 10000 / 200 = 50, h is 7500 and y about 86.6.
    const double x = (j[0] * j[0] - j[1] * j[1] + d * d) / (2.0 * d);
    const double h = j[0] * j[0] - x * x;
    // Written as a negated comparison so that NaN is refused along with a negative h.
    if (! (h >= 0.0)) return false;
    const double y = std::sqrt(h);
    if (! std::isfinite(x) || ! std::isfinite(y)) return false;
    std::copy(j + 2, j + 9, a + 2);
    a[0] = x;
    a[1] = y;
    return true;
}

bool Kinematics_Bipod::Inverse(const double* a, double* j) const
{
    const double d = distance;
    if (! (d > 0.0) || ! std::isfinite(d)) return false;
    if (! (a[1] >= 0.0)) return false;
    const double left = std::sqrt(a[0] * a[0] + a[1] * a[1]);
    const double right = std::sqrt((d - a[0]) * (d - a[0]) + a[1] * a[1]);
    if (! std::isfinite(left) || ! std::isfinite(right)) return false;
    std::copy(a + 2, a + 9, j + 2);
    j[0] = left;
    j[1] = right;
    return true;
}
