#pragma once
// An H-bot: two motors drive X and Y together through one belt (and a second
// pair drives U and V the same way). No parameters; every position maps.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsBase.h"

class Kinematics_HBot : public KinematicsBase
{
public:
    int GetIdx() const override { return 100; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }
};
