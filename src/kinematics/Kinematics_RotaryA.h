#pragma once
// A fourth axis A turning about X. The axis values already are the motor
// values, so both transformations copy all nine. `distance` (centre of
// rotation to zero height) is kept for the settings and not used here.
//
// Threads: Forward/Inverse on any thread; SetParams not beside them.
#include "kinematics/KinematicsBase.h"

class Kinematics_RotaryA : public KinematicsBase
{
public:
    int GetIdx() const override { return 800; }
    /// Takes `distance` only from an array of exactly one value.
    void SetParams(const std::vector<double>& values) override;
    void GetParams(std::vector<double>& values) const override;
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }

    double distance = 0.0;
};
