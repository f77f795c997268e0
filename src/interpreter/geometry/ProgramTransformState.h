#pragma once
// One saved state of a ProgramTransform, kept on its undo stack: both matrices,
// the axis mapping mode and the warp grid as it was when the state was saved.
//
// The grid is kept whole (not only its size) so that undoing a grid load or a
// grid reset brings the previous height map back instead of dropping it: a
// silently missing grid would let the machine cut without its height
// correction. `warpCount` always equals warpPoints.size().

#include "core/AxisVec.h"
#include "core/Matrix4.h"
#include <vector>

struct ProgramTransformState
{
    Matrix4 forward;
    Matrix4 inverse;
    int warpCount = 0;
    int axisMode = 0;
    std::vector<AxisVec> warpPoints;
};

/// Everything a ProgramTransform holds, its undo stack included: what a run
/// puts back when a line the machine never reached had changed it.
struct ProgramTransformSaved
{
    ProgramTransformState now;
    std::vector<ProgramTransformState> undo;
};
