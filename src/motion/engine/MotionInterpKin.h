#pragma once
// The motor-space planner as the engine sees it: an adapter that forwards to
// the Interpolator_v2 it holds and reads its measured motion. Registered with
// eng_RegisterInterpolator by whoever wants it (the registering code owns it
// and unregisters it before deleting it); the engine's default stays
// MotionInterpTrivial.
//
// Threads: the motion-engine thread; GetState from any thread.
#include "core/SettingsData.h"
#include "motion/engine/EngRecordSource.h"
#include "motion/engine/MotionInterp.h"
#include "motion/motorplan/Interpolator_v2.h"

class __attribute__((visibility("default"))) MotionInterpKin : public MotionInterp
{
public:
    int32_t GetState() override { return planner.GetState(); }
    void SetState(StateEnum s) override { planner.axis.state = s; }
    void SwitchState() override { planner.SwitchState(); }
    double GetVelocity() override { return LargestGroup(planner.axisVelocity); }
    double GetVelocity(int group) override { return GroupLength(planner.axisVelocity, group); }
    double GetAcceleration() override { return LargestGroup(planner.axisAccel); }
    double GetAcceleration(int group) override { return GroupLength(planner.axisAccel, group); }
    // Backlash is kept on the axis side, as with the default planner.
    double GetBacklash(int axis) override
    {
        const int type = SettingsDataInstance.motorBacklashType;
        return (type == 1 || type == 2) && axis >= 0 && axis < 9 ? planner.axis.backlashNow[axis] : 0.0;
    }
    double GetBacklashValue(int axis) override
    {
        return SettingsDataInstance.motorBacklashType == 2 && axis >= 0 && axis < 9 ? planner.axis.backlashPlay[axis] : 0.0;
    }

private:
    EngRecordSource source;
    Interpolator_v2 planner{ &source };
};
