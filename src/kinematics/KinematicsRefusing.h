#pragma once
// The common shape of the head and table kinematics whose transformations are
// not defined: no parameters, and Forward and Inverse answer false and write
// nothing, so callers fall back to "no position" rather than a wrong one.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsBase.h"

template <int Id>
class KinematicsRefusing : public KinematicsBase
{
public:
    int GetIdx() const override { return Id; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    bool Forward(const double*, double*) const override { return false; }
    bool Inverse(const double*, double*) const override { return false; }
    bool Limits(void*, void*, void*, void*) const override { return false; }
};
