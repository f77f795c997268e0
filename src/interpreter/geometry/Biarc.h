#pragma once
// Biarc geometry: two tangent-continuous circular arcs from a point with a
// given direction to a point with a given direction, the way the spline moves
// turn a sampled curve into G2/G3 moves. Pure plane geometry in the x and y of
// Point3 (z is ignored); no interpreter state. BiarcEmitter turns the result
// into arc and line moves.
//
// Method: with tangent lengths D at P1 and e = t D at P0 (t the ratio), the
// control points Q0 = P0 + e T0 and Q1 = P1 - D T1 must be e + D apart, which
// is the quadratic a D^2 + w D + |d|^2 = 0 with d = P0 - P1,
// w = 2 (t T0 + T1) . d and a = 2 t (T0 . T1 - 1) <= 0. Its positive root is
// taken as 2 |d|^2 / (sqrt(w^2 - 4 a |d|^2) - w): the same value as the
// textbook (-w - sqrt(disc)) / 2a, without its cancellation for nearly
// parallel tangents, and still defined when the tangents are equal (a = 0),
// where the textbook form divides by zero. The joint J divides Q0-Q1 in the
// ratio e : D, and each arc is the one that leaves its start along its
// tangent and passes through its end (a straight line when the end lies on
// the tangent).

#include "core/Point3.h"

struct BiarcArc
{
    Point3 start;
    Point3 end;
    /// The end lies on the start tangent (within 1e-6): a straight move.
    bool isLine;
    /// Turning clockwise in the plane (the centre lies to the right of the
    /// start tangent). Not used for a line.
    bool clockwise;
    /// The centre, and the centre minus the start. Not used for a line.
    Point3 centre;
    Point3 centreOffset;
};

struct BiarcFit
{
    /// Number of pieces: 2, or 0 when the two points coincide (nothing to
    /// move). Unused when `error` is set.
    int count = 0;
    BiarcArc arcs[2] = {};
    Point3 joint{ 0.0, 0.0, 0.0 };
    Point3 jointTangent{ 0.0, 0.0, 0.0 };
    /// Null on success, else the reason (an untranslated message text).
    const char* error = nullptr;
};

class Biarc
{
public:
    static constexpr const char* invalidInputMessage = "Spline move with invalid point or tangent is not valid";
    static constexpr const char* invalidRatioMessage = "Spline move with invalid arc ratio is not valid";
    static constexpr const char* noBiarcMessage = "Spline move without a biarc between two curve points is not valid";

    /// Points closer than this (mm) count as the same point.
    static constexpr double samePointDistance = 1e-12;

    /// Two arcs from p0 (direction t0) to p1 (direction t1); ratio: the ratio
    /// of the two tangent lengths, above 0. The tangents are normalised first
    /// (a zero tangent stays zero). Fails with a message for values that are
    /// not finite, a ratio not above 0, or when no biarc joins the points
    /// (equal directions with p1 behind p0).
    static BiarcFit Fit(const Point3& p0, const Point3& t0, const Point3& p1, const Point3& t1, double ratio);

    /// The arc (or line) that leaves p0 along the unit tangent t and ends at p1.
    static BiarcArc FromTangent(const Point3& p0, const Point3& p1, const Point3& t);
};
