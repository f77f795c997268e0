#pragma once
// The direct mapping: every motor drives one axis; no parameters. Registered
// as id 1, "Trivial", and the registry's fallback, so it is always available.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsItem.h"

class Kinematics_Trivial : public KinematicsBase
{
public:
    int GetIdx() const override { return 1; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }
};

/// The registry entry of the trivial kinematics.
KinematicsItem& Kinematics_TrivialEntry();
