#pragma once
// A two-wire wall plotter: two motors hang on one horizontal line `distance`
// apart (the first at X 0, the second at X distance) and reel the wires to
// the effector. Joints 0 and 1 are the wire lengths; Y is the effector's
// distance below the motor line, so it is never negative. The other seven
// values pass through.
//
// Both transformations answer false, writing nothing, when `distance` is not
// positive, when the wires cannot meet, and for a point above the motor line
// (Y < 0), which no pair of wires produces.
//
// Threads: Forward/Inverse on any thread; SetParams not beside them.
#include "kinematics/KinematicsBase.h"

class Kinematics_Bipod : public KinematicsBase
{
public:
    int GetIdx() const override { return 200; }
    /// Takes `distance` only from an array of exactly one value.
    void SetParams(const std::vector<double>& values) override;
    void GetParams(std::vector<double>& values) const override;
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }

    double distance = 100.0;
};
