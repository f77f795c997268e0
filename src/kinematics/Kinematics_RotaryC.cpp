#include "kinematics/Kinematics_RotaryC.h"
#include "core/Units.h"
#include <algorithm>
#include <cmath>

namespace
{
// Turns (x, y) by the angle; writes through a copy so input and output may be
// the same array.
void Turn(const double* in, double* out, double degrees)
{
    const double t = Units::DegToRad(degrees);
    const double c = std::cos(t);
    const double s = std::sin(t);
    double v[9];
    std::copy(in, in + 9, v);
    v[0] = in[0] * c - in[1] * s;
    v[1] = in[1] * c + in[0] * s;
    std::copy(v, v + 9, out);
}
}

bool Kinematics_RotaryC::Forward(const double* j, double* a) const
{
    Turn(j, a, -j[5]);
    return true;
}

bool Kinematics_RotaryC::Inverse(const double* a, double* j) const
{
    Turn(a, j, a[5]);
    return true;
}
