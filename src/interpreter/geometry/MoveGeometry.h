#pragma once
// The derived geometry that every move record (MoveTraverse, MoveLine, MoveArc)
// carries for the planner: the move's delta, the travel of each axis group
// (X Y Z, A B C, U V W), the unit directions at start and end, and each axis's
// share of the move. Pure functions of the record; no interpreter state.

#include "record/MotionCmd.h"
#include "core/AxisVec.h"

namespace Interpreter
{
/// Fills delta (position - startPosition), length, dirStart, dirEnd and ratio.
/// A MoveArc uses its plane, centre, angle, radius and arcLength (its XYZ
/// length is the arc length); any other type is a straight move and gets the
/// neutral arc fields (plane 0, centre half the XYZ delta, sweep pi).
void ComputeMoveGeometry(MotionCmd::Data& record);

/// Sets startPosition to `start` (nine values, which may be the record's own)
/// and fills the geometry of a straight move as ComputeMoveGeometry does for
/// any type but MoveArc.
void ComputeStraightGeometryFrom(MotionCmd::Data& record, const double* start);

/// Makes `record` a MoveLine of program line `line` from `start` to `end` with
/// its geometry computed and every other field 0 (the speed fields are the
/// caller's). Any extra records it held are freed.
void MakeLineRecord(MotionCmd::Data& record, int line, const AxisVec& start, const AxisVec& end);
}
