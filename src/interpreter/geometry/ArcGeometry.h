#pragma once
// The plane geometry of one G2/G3 move: the centre (given, or found from a
// signed radius), the check that start and end lie on one circle, and the
// start angle, end angle and signed sweep. Pure math on points in plane
// coordinates (u, v, w: the plane's two axes first, its normal last), in
// millimetres; no interpreter state, so it links alone into a unit test.
//
// Angles are radians, measured from the u axis towards the v axis; the sweep
// is negative for a clockwise arc and includes the full turns beyond the
// first. A start equal to the end (in u and v) gives one full turn.

#include "core/Point3.h"

class ArcGeometry
{
public:
    static constexpr const char* sameStartEndMessage = "Arc with same start and end position is not valid";
    static constexpr const char* radiusTooSmallMessage = "Arc radius is too small to reach end position";
    static constexpr const char* radiusMismatchMessage =
        "Arc radius to end point and arc radius to start point are different";
    static constexpr const char* zeroRadiusMessage = "Arc with zero radius is invalid";

    /// How far the half chord may exceed |R| (mm) and still count as reached.
    static constexpr double radiusReach = 1e-4;
    /// The smallest radius an arc may have (mm).
    static constexpr double minRadius = 1e-4;

    Point3 start{ 0.0, 0.0, 0.0 };
    Point3 end{ 0.0, 0.0, 0.0 };
    Point3 centre{ 0.0, 0.0, 0.0 };
    bool clockwise = false;
    /// Full turns: 1 and more; a value below 1 counts as 1.
    int turns = 1;

    // Results of Finish.
    double startRadius = 0.0;
    double endRadius = 0.0;
    double startAngle = 0.0;
    /// The end angle moved by whole turns so that it lies beyond the start in
    /// the arc's direction (the extra turns not included).
    double endAngle = 0.0;
    double sweep = 0.0;

    /// Sets `centre` from the signed radius R (mm): a positive R takes the
    /// shorter of the two arcs, a negative R the longer one; the centre's w is
    /// the end's. Null, or the message of the reason it cannot.
    const char* CentreFromRadius(double R);

    /// Checks that start and end lie on one circle about `centre` (in u and v)
    /// and computes the radii, the angles and the sweep. Null, or the message.
    const char* Finish();

    /// The end angle moved by whole turns beyond `start` in the direction, as
    /// Finish does.
    static double UnwrapEnd(double start, double end, bool clockwise);
};
