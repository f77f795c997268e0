/*
 * Passes all nine values straight through in both directions; the distance only travels in and out
 * through SetParams and GetParams and has no effect on a position.
 */
#include "kinematics/Kinematics_RotaryA.h"
#include <algorithm>

void Kinematics_RotaryA::SetParams(const std::vector<double>& values)
{
    if (values.size() == 1) distance = values[0];
}

void Kinematics_RotaryA::GetParams(std::vector<double>& values) const
{
    PutParam(values, 0, distance);
}

bool Kinematics_RotaryA::Forward(const double* joints, double* axes) const
{
    std::copy(joints, joints + 9, axes);
    return true;
}

bool Kinematics_RotaryA::Inverse(const double* axes, double* joints) const
{
    std::copy(axes, axes + 9, joints);
    return true;
}
