#pragma once
// One arc move worked out by the arc handler, between checking its words and
// emitting it: the plane geometry, its ends in the space the geometry was
// worked in (program coordinates, or machine coordinates for G53) and the
// move's targets.

#include "interpreter/geometry/ArcGeometry.h"
#include "core/AxisVec.h"

struct ArcPath
{
    /// Modal plane: 0 XY, 1 YZ, 2 ZX.
    int plane = 0;
    /// Start, end and centre in plane coordinates, angles and sweep.
    ArcGeometry geometry;
    /// Start and end, all nine axes in X..W order, in the geometry's space.
    AxisVec start{};
    AxisVec end{};
    /// The target in machine coordinates without and with the program
    /// transformation, and in program coordinates.
    AxisVec machineTarget{};
    AxisVec transformedTarget{};
    AxisVec workTarget{};

    /// The plane's axes as X, Y, Z indices: first, second, normal.
    static void Axes(int plane, int& u, int& v, int& w)
    {
        static const int axes[3][3] = { { 0, 1, 2 }, { 1, 2, 0 }, { 2, 0, 1 } };
        const int p = plane >= 0 && plane <= 2 ? plane : 1;
        u = axes[p][0];
        v = axes[p][1];
        w = axes[p][2];
    }

    /// A point of plane coordinates back in X, Y, Z order, the other six axes
    /// those of `start`.
    AxisVec FromPlane(const Point3& p) const
    {
        AxisVec v = start;
        Point3 q = p;
        q.PermuteXYZ(-plane);
        v.SetXYZFromPoint(q);
        return v;
    }
};
