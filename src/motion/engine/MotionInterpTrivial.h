#pragma once
// The built-in interpolator as the engine sees it: an adapter that forwards to
// the trajectory planner it holds (Interpolator_v1) and reads the planner's
// velocity, acceleration and backlash values. The planner reaches the engine
// through the eng_* functions only (EngRecordSource).
//
// Threads: the motion-engine thread; GetState from any thread.
#include "motion/engine/EngRecordSource.h"
#include "motion/engine/MotionInterp.h"
#include "motion/planner/Interpolator_v1.h"

class __attribute__((visibility("default"))) MotionInterpTrivial : public MotionInterp
{
public:
    int32_t GetState() override { return planner.state.load(); }
    void SetState(StateEnum s) override { planner.state = s; }
    void SwitchState() override { planner.SwitchState(); }
    double GetVelocity() override { return LargestGroup(planner.axisVelocity); }
    double GetVelocity(int group) override { return GroupLength(planner.axisVelocity, group); }
    double GetAcceleration() override { return LargestGroup(planner.axisAccel); }
    double GetAcceleration(int group) override { return GroupLength(planner.axisAccel, group); }
    double GetBacklash(int axis) override { return ReportsBacklash(axis) ? planner.backlashNow[axis] : 0.0; }
    double GetBacklashValue(int axis) override { return ReportsBacklashValue(axis) ? planner.backlashPlay[axis] : 0.0; }

    /// The planner, for readers of its public members (the engine's messages, tests).
    Interpolator_v1& Planner() { return planner; }
    const Interpolator_v1& Planner() const { return planner; }

private:
    EngRecordSource source;
    Interpolator_v1 planner{ &source };
};
