#include "motion/engine/MotionInterpKin.h"

MotionInterpKin::MotionInterpKin() = default;
MotionInterpKin::~MotionInterpKin() = default;

int32_t MotionInterpKin::GetState()
{
    return planner.GetState();
}

void MotionInterpKin::SetState(StateEnum s)
{
    planner.SetState(s);
}

void MotionInterpKin::SwitchState()
{
    planner.SwitchState();
}

double MotionInterpKin::GetVelocity()
{
    // The speed of what the controller was actually given, not of the plan:
    // the motor window may have slowed the motion below the planned speed.
    return planner.measuredSpeed;
}

double MotionInterpKin::GetVelocity(int group)
{
    return GroupLength(planner.axisVelocity, group);
}

double MotionInterpKin::GetAcceleration()
{
    return LargestGroup(planner.axisAccel);
}

double MotionInterpKin::GetAcceleration(int group)
{
    return GroupLength(planner.axisAccel, group);
}

double MotionInterpKin::GetBacklash(int axis)
{
    return ReportsBacklash(axis) ? planner.backlashNow(axis) : 0.0;
}

double MotionInterpKin::GetBacklashValue(int axis)
{
    return ReportsBacklashValue(axis) ? planner.backlashPlay(axis) : 0.0;
}
