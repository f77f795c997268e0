#pragma once
// Cuts a circular or helical arc in any plane into straight pieces whose chord
// error stays within a tolerance, and walks it point by point: Setup once,
// then Next until it returns 1. The one arc cutter of the program; the
// interpreter's arc segmenter and the core's arc stepper are thin faces of it
// that differ only in their limits, and the motion planner can use it too.
//
// Method: a piece of angle a on radius r deviates from the arc by
// r (1 - cos(a / 2)); the largest step with a chord error of at most tol is
// taken as acos(1 - tol / r), the sweep is divided into the smallest whole
// number of equal steps not larger than that, and each inner point is the
// start vector (plus the helix part) turned about the arc's axis by the
// angle walked so far. The other six axes move linearly with the angle. The
// last point is always the given end, exactly.
//
// Limits (chosen by the caller): a tolerance below Limits::minTolerance (NaN
// included) counts as minTolerance, and no arc is cut into more than
// Limits::maxPieces, so a bad setting or a huge turn count cannot hang the
// caller; beyond the cap the pieces are larger than the tolerance asks. An arc
// whose radius is not above the tolerance, or whose sweep or radius is not a
// finite number, is not cut (0 pieces): Next gives the end at once.
//
// A plain value without heap; one walk belongs to one thread.

#include "core/AxisVec.h"
#include "core/Point3.h"

class ArcWalk
{
public:
    struct Limits
    {
        double minTolerance;   ///< smallest chord tolerance used (mm)
        int maxPieces;         ///< most pieces an arc is cut into
    };

    /// The tolerance actually used: `tolerance`, or minTolerance when it is
    /// below that or NaN.
    static double UsedTolerance(double tolerance, double minTolerance)
    {
        return tolerance >= minTolerance ? tolerance : minTolerance;
    }

    /// Pieces the tolerance asks for before rounding up and capping:
    /// |sweep| / acos(1 - tolerance / radius). Meaningful when radius >
    /// tolerance > 0; a radius far above the tolerance gives infinity.
    static double WantedPieces(double sweep, double radius, double tolerance)
    {
        return std::fabs(sweep) / std::acos(1.0 - tolerance / radius);
    }

    /// start and end: all nine axes; centre: X, Y, Z; helix: the straight
    /// displacement along the axis from start to end; axis: the plane's unit
    /// normal; sweep: signed radians (negative turns clockwise about the
    /// axis); radius and tolerance in mm. Returns the number of pieces.
    int Setup(const AxisVec& start, const AxisVec& end, const Point3& centre, const Point3& helix,
              const Point3& axis, double sweep, double radius, double tolerance, const Limits& limits);

    /// The next point: 0 while more follow, 1 with the end point (and on
    /// every later call).
    int Next(AxisVec& point);

    int GetPieces() const { return pieces; }
    double GetStep() const { return step; }

private:
    AxisVec end{};
    Point3 startVector{};
    double otherStart[6] = {};
    Point3 centre{};
    Point3 helixRate{};
    double otherRate[6] = {};
    Point3 axis{};
    double direction = 1.0;
    double sweep = 0.0;
    double angle = 0.0;
    double step = 0.0;
    int counter = 0;
    int pieces = 0;
};
