#pragma once
// The circle of a bulge segment. Degenerate input (zero chord) gives NaN
// values, which callers treat as "no arc"; nothing here divides by a checked
// zero or loops.
struct BulgeArc
{
    double radius = 0.0;      // signed: negative for more than half a circle
    double cx = 0.0, cy = 0.0;
    double sweep = 0.0;       // radians, signed (positive counter-clockwise)
    double startDir = 0.0;    // tangent direction at the start, [0, 2 pi)
    double endDir = 0.0;      // tangent direction at the end, [0, 2 pi)

    BulgeArc(double sx, double sy, double ex, double ey, double bulge);
};
