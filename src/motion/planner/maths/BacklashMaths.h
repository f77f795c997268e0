#pragma once
// The numbers of backlash compensation, on plain values: the offset an axis
// carries for its direction of travel, the direction an arc has just past a
// point, and the shift of a corner between two lines that takes up an offset
// change (the loose mode). Backlash reads its settings and records and calls
// these. Pure: callable from any thread.
#include "core/Tolerance.h"

namespace PlannerMaths
{
/// The offset of an axis after it moves in direction `dir`: `play` once it
/// moves negative (0 after a positive move); unchanged while it does not move
/// (|dir| at most 1e-10) or keeps its direction.
inline void FollowDirection(double dir, double play, double& offset)
{
    if (dir > Tolerance::Corner && offset > 0.0) offset = 0.0;
    else if (dir < -Tolerance::Corner && offset < Tolerance::Corner) offset = play;
}

/// `to` = `from` (nine values) with the in-plane components i1, i2 turned by
/// `angle` (counter-clockwise from i1 towards i2).
void TurnInPlane(const double* from, int i1, int i2, double angle, double* to);

/// Per group, w = s u + r v for the unit directions u (into the corner) and v
/// (out of it) and the offset change w (three values each). False when the
/// lines are parallel (a singular system) or w does not lie in their plane.
bool CornerShift(const double* u, const double* v, const double* w, double& s, double& r);
}
