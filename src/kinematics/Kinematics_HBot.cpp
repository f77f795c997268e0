#include "kinematics/Kinematics_HBot.h"
#include <algorithm>

bool Kinematics_HBot::Forward(const double* j, double* a) const
{
    double out[9];
    std::copy(j, j + 9, out);
    out[0] = 0.5 * (j[0] + j[1]);
    out[1] = 0.5 * (j[0] - j[1]);
    out[6] = 0.5 * (j[6] + j[7]);
    out[7] = 0.5 * (j[6] - j[7]);
    // Through a local copy so that joints and axes may be the same array.
    std::copy(out, out + 9, a);
    return true;
}

bool Kinematics_HBot::Inverse(const double* a, double* j) const
{
    double out[9];
    std::copy(a, a + 9, out);
    out[0] = a[0] + a[1];
    out[1] = a[0] - a[1];
    out[6] = a[6] + a[7];
    out[7] = a[6] - a[7];
    std::copy(out, out + 9, j);
    return true;
}
