#pragma once
// One vertex of an import path: nine axis values and the bulge of the segment
// that starts here (bulge = tan(included angle / 4), positive counter-clockwise,
// 0 straight). The last vertex's bulge belongs to no segment.
#include "core/AxisVec.h"

struct ImportVertex
{
    AxisVec pos;
    double bulge = 0.0;
};

namespace ImportGeometry
{
/// Bulges above this are arcs for output, knife and interpolation.
constexpr double arcBulge = 1e-10;
/// Bulges above this are arcs for extents and tabs.
constexpr double arcBulgeExtents = 3.2e-5;
}
