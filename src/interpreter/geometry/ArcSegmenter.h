#pragma once
// Cuts a circular or helical arc in any plane into straight pieces whose chord
// error stays within a tolerance, and walks it point by point. The arc handler
// and the preview path call Setup (or SetupRelative) once, then Next until it
// returns 1.
//
// The cutting itself is the core's arc walk (core/ArcWalk.h, which explains
// the method); this face gives it the interpreter's limits: a tolerance below
// minTolerance (0 and negative and NaN included) counts as minTolerance, and
// no arc is cut into more than maxPieces, so a bad setting or a huge turn count
// cannot hang the caller. An arc whose radius is not above the tolerance, or
// whose sweep or radius is not a finite number, is not cut (0 pieces): Next
// gives the end at once.

#include "core/ArcWalk.h"

class ArcSegmenter
{
public:
    /// The smallest chord tolerance used (mm): the lower limit the settings
    /// allow for the machine's curve tolerance.
    static constexpr double minTolerance = 0.0001;
    static constexpr int maxPieces = 1000000;

    /// start and end: all nine axes; centre: X, Y, Z; helix: the straight
    /// displacement along the axis from start to end; axis: the plane's unit
    /// normal; sweep: signed radians (negative turns clockwise about the
    /// axis); radius and tolerance in mm. Returns the number of pieces.
    int Setup(const AxisVec& start, const AxisVec& end, const Point3& centre, const Point3& helix,
              const Point3& axis, double sweep, double radius, double tolerance);

    /// The same with the start given as end - delta.
    int SetupRelative(const AxisVec& end, const Point3& centre, const AxisVec& delta, const Point3& helix,
                      const Point3& axis, double sweep, double radius, double tolerance);

    /// The next point: 0 while more follow, 1 with the end point (and on
    /// every later call).
    int Next(AxisVec& point) { return walk.Next(point); }

    int GetPieces() const { return walk.GetPieces(); }
    double GetStep() const { return walk.GetStep(); }

private:
    ArcWalk walk;
};
