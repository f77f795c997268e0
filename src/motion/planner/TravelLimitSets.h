#pragma once
// The two travel-limit sets of the planner's settings record, as the values
// the limit maths takes.
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/maths/MotionLimits.h"

namespace TravelLimitSets
{
/// The machine limits (space 0) or the motor limits (space 1) of `s`.
inline MotionLimits Of(const PlannerSettings& s, int space)
{
    return space != 0 ? MotionLimits::Of(s.motorLimitNeg, s.motorLimitPos, s.motorLimitNegAct, s.motorLimitPosAct)
                      : MotionLimits::Of(s.motionLimitNeg, s.motionLimitPos, s.motionLimitNegAct, s.motionLimitPosAct);
}
}
