/*
 * Copies all nine values in both directions and registers the class during static initialisation.
 */
#include "kinematics/Kinematics_Trivial.h"
#include <algorithm>

namespace
{
// The closing 0 is the count of parameter names, so no texts follow it.
KinematicsItemStore<Kinematics_Trivial> trivialEntry(1, "Trivial", "Direct axis to motor mapping", 0);
}

KinematicsItem& Kinematics_TrivialEntry()
{
    return trivialEntry;
}

bool Kinematics_Trivial::Forward(const double* joints, double* axes) const
{
    std::copy(joints, joints + 9, axes);
    return true;
}

bool Kinematics_Trivial::Inverse(const double* axes, double* joints) const
{
    std::copy(axes, axes + 9, joints);
    return true;
}
