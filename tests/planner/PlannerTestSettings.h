#pragma once
// The planners' input record in the tests: the planner under test and the
// blending, backlash and limit objects a test builds by itself read it, and a
// test sets its fields (the program-wide settings are never involved).
#include "motion/planner/PlannerSettings.h"

namespace plannertest
{
inline PlannerSettings& Settings()
{
    static PlannerSettings record = PlannerSettings::Defaults();
    return record;
}
}
