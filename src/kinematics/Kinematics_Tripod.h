#pragma once
// A delta robot with rotational joints. Three motors with horizontal axes,
// 120 degrees apart, swing upper arms of `hingeLength`; push rods of
// `armLength` join the arm ends to the effector. Joints 0..2 are the arm
// angles in degrees (0 horizontal, positive downwards); axes 0..2 the
// effector's X, Y, Z (Z negative below the motor axes). The other six values
// pass through.
//
// Forward answers false where the rods cannot meet or the arm ends are
// degenerate; Inverse answers false for a point out of reach, a point in the
// motor plane (Z = 0), and a point the forward would not give back (one that
// only an arm configuration the forward does not report reaches). Either
// writes nothing when it answers false.
//
// Threads: Forward/Inverse on any thread; SetParams not beside them.
#include "kinematics/KinematicsBase.h"

class Kinematics_Tripod : public KinematicsBase
{
public:
    int GetIdx() const override { return 300; }
    /// Takes the four values only from an array of exactly four.
    void SetParams(const std::vector<double>& values) override;
    void GetParams(std::vector<double>& values) const override;
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }

    double armLength = 150.0;
    double effectorOffset = 70.0;
    double fixedOffset = 170.0;
    double hingeLength = 40.0;

private:
    bool ArmAngle(double x0, double y0, double z0, double& degrees) const;
};
