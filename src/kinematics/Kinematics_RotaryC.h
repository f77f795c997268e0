#pragma once
// A rotary table about Z with its centre at X0 Y0: the table's C angle turns
// the motor X/Y frame against the program's. No parameters; C itself and the
// other values pass through.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsBase.h"

class Kinematics_RotaryC : public KinematicsBase
{
public:
    int GetIdx() const override { return 500; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }
};
