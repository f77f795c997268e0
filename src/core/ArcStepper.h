#pragma once
// Steps along an arc of axis records: from a start record, a centre, a unit
// rotation axis, a signed angle, a radius, a chord tolerance and a total
// per-axis increment, it cuts the angle into equal steps whose chords stay
// within the tolerance and yields one record per step.
//
// Each step's X, Y, Z are the start's offset from the centre plus the
// increment's share, rotated by the angle reached and moved back to the
// centre (so a Z increment makes a helix); the other six axes are the start
// plus the increment's share. The last step lands exactly on the whole angle.
// The cutting is the core's arc walk (core/ArcWalk.h) with this face's limits.
// A plain value; no heap.
#include "core/ArcWalk.h"

class ArcStepper
{
public:
    /// Most steps an arc is cut into, whatever the tolerance asks for.
    static constexpr int MaxSteps = 1 << 20;

    /// Prepares the steps and answers their number: ceil(|angle| /
    /// acos(1 - tolerance / radius)) when the radius exceeds the tolerance,
    /// else 1. A tolerance that is not above 0 (which would need endless
    /// steps) or a count beyond MaxSteps gives MaxSteps. An angle or radius
    /// that is not a finite number gives 1.
    int Begin(const AxisVec& start, const Point3& centre, const Point3& axis, double angle, double radius,
              double tolerance, const AxisVec& increment);
    /// Writes the next step's record; false when every step was given.
    bool Next(AxisVec& out);
    int StepCount() const { return steps; }

private:
    ArcWalk walk;
    int steps = 0;
    int done = 0;
};
