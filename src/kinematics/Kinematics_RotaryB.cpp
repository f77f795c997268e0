/*
 * Copies all nine values unchanged both ways, the distance being merely stored.
 */
#include "kinematics/Kinematics_RotaryB.h"
#include <algorithm>

void Kinematics_RotaryB::SetParams(const std::vector<double>& values)
{
    // An empty list resets the distance to zero; values after the first are ignored.
    distance = values.empty() ? 0.0 : values[0];
}

void Kinematics_RotaryB::GetParams(std::vector<double>& values) const
{
    PutParam(values, 0, distance);
}

bool Kinematics_RotaryB::Forward(const double* joints, double* axes) const
{
    std::copy(joints, joints + 9, axes);
    return true;
}

bool Kinematics_RotaryB::Inverse(const double* axes, double* joints) const
{
    std::copy(axes, axes + 9, joints);
    return true;
}
