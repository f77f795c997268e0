// Axis reversals inside arcs: an arc is split at every angle where an in-plane
// axis reverses, and the play is taken up between the pieces.
#include "motion/planner/Backlash.h"

void Backlash::AnalyzeArcBacklash(MotionCmd::Data*) {}
void Backlash::CalcBacklashArrayArc(MotionCmd::Data*, double) {}
bool Backlash::AddArcBacklash(MotionCmd::Data*, double) { return false; }
void Backlash::AddArcBacklashExternal(MotionCmd::Data*, double) {}
