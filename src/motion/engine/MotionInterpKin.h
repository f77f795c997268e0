#pragma once
// The motor-space planner as the engine sees it: an adapter that forwards to
// the Interpolator_v2 it holds and reads its measured motion. The engine never
// creates one; whoever registers it with eng_RegisterInterpolator owns it and
// unregisters it before deleting it. The engine's default stays
// MotionInterpTrivial.
//
// Velocities, accelerations and backlash values are per motor, measured from
// the motor positions actually sent; GetVelocity() is the path speed of the
// motion sent, in axis space.
//
// Threads: the motion-engine thread; GetState from any thread.
#include "motion/engine/EngRecordSource.h"
#include "motion/engine/MotionInterp.h"
#include "motion/motorplan/Interpolator_v2.h"

class __attribute__((visibility("default"))) MotionInterpKin : public MotionInterp
{
public:
    MotionInterpKin();
    ~MotionInterpKin() override;

    int32_t GetState() override;
    void SetState(StateEnum s) override;
    void SwitchState() override;
    double GetVelocity() override;
    double GetVelocity(int group) override;
    double GetAcceleration() override;
    double GetAcceleration(int group) override;
    double GetBacklash(int axis) override;
    double GetBacklashValue(int axis) override;

    /// The planner, for readers of its public members (plug-ins, tests).
    Interpolator_v2& Planner() { return planner; }
    const Interpolator_v2& Planner() const { return planner; }

private:
    EngRecordSource source;
    Interpolator_v2 planner{ &source };
};
