#pragma once
// The built-in interpolator as the engine sees it: an adapter that forwards to
// the planner it holds and reads the planner's velocity, acceleration and
// backlash values. The planner held is the stand-in (StandInPlanner.h) until
// the trajectory planner replaces it.
//
// Threads: the motion-engine thread; GetState from any thread.
#include "motion/engine/MotionInterp.h"
#include "motion/engine/StandInPlanner.h"

class __attribute__((visibility("default"))) MotionInterpTrivial : public MotionInterp
{
public:
    int32_t GetState() override { return planner.GetState(); }
    void SetState(StateEnum s) override { planner.SetState(s); }
    void SwitchState() override { planner.SwitchState(); }
    double GetVelocity() override { return LargestGroup(planner.GetVelocityVector()); }
    double GetVelocity(int group) override { return GroupLength(planner.GetVelocityVector(), group); }
    double GetAcceleration() override { return LargestGroup(planner.GetAccelerationVector()); }
    double GetAcceleration(int group) override { return GroupLength(planner.GetAccelerationVector(), group); }
    /// The stand-in compensates no backlash.
    double GetBacklash(int) override { return 0.0; }
    double GetBacklashValue(int) override { return 0.0; }

private:
    StandInPlanner planner;
};
