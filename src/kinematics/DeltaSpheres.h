#pragma once
// The meeting point of three spheres of one radius, the forward step that both
// delta robots share. Centre 1 lies in the plane X = 0.
//
// Returns false when the spheres do not meet, and for degenerate centres (all
// three on one vertical plane, which divides by zero) instead of an infinite
// or NaN point. Of the two meeting points it gives the lower one: the effector
// hangs below the arms.
//
// Threads: pure function; any thread.

struct DeltaSphereCentres
{
    double y1, z1;           ///< centre 1 (x is 0)
    double x2, y2, z2;       ///< centre 2
    double x3, y3, z3;       ///< centre 3
};

bool DeltaSpheresMeet(const DeltaSphereCentres& c, double radius, double& x, double& y, double& z);
