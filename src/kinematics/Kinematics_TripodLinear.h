#pragma once
// A delta robot with linear joints: three carriages run up three vertical
// columns placed `radius` from the centre (the first on +Y, the others 120
// degrees on); push rods of `armLength` join them to the effector. Joints
// 0..2 are the carriage heights, shifted by `offset1`..`offset3`; axes 0..2
// the effector's X, Y, Z. The other six values pass through.
// `effectorOffset` is kept for the settings; neither transformation uses it.
//
// Inverse writes all nine outputs first and answers false when a carriage
// height is not a finite number (the point is farther than the rods reach
// from that column, which then holds NaN). Forward answers false, writing
// nothing, when the rods cannot meet.
//
// Threads: Forward/Inverse on any thread; SetParams not beside them.
#include "kinematics/KinematicsBase.h"

class Kinematics_TripodLinear : public KinematicsBase
{
public:
    Kinematics_TripodLinear() { UpdateTowers(); }

    int GetIdx() const override { return 310; }
    /// Takes the six values only from an array of exactly six, then places
    /// the columns again.
    void SetParams(const std::vector<double>& values) override;
    void GetParams(std::vector<double>& values) const override;
    bool Forward(const double* joints, double* axes) const override;
    bool Inverse(const double* axes, double* joints) const override;
    bool Limits(void*, void*, void*, void*) const override { return false; }

    double armLength = 269.0;
    double effectorOffset = 33.0;
    double radius = 110.0;
    double offset1 = 0.0;
    double offset2 = 0.0;
    double offset3 = 0.0;
    /// Column positions, derived from `radius`.
    double towerX[3];
    double towerY[3];

private:
    void UpdateTowers();
};
