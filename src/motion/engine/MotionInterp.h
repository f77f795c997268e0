#pragma once
// The interface through which the motion engine drives an interpolator. The
// engine calls every operation on the motion-engine thread, except GetState,
// which the user interface also reads (a single word). An interpolator reaches
// the engine only through the eng_* functions (EngExports.h), so one written
// outside the library works like the built-in one once registered with
// eng_RegisterInterpolator.
#include "record/MotionCmd.h"

/// The output callback handed to interpolators (eng_GetInterpolatorOutputCB):
/// one planned record with the machine position reached for it; false when
/// the controller was lost or the wait for room was given up.
using InterpolatorOutputFn = bool (*)(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly);

class __attribute__((visibility("default"))) MotionInterp
{
public:
    using StateEnum = MotionCmd::StateEnum;

    virtual ~MotionInterp() {}
    /// The current state (MotionCmd::StateEnum).
    virtual int32_t GetState() = 0;
    /// The engine forces a state: StateIdle to reset or restart, StateFinish
    /// to end, StateErrorProbe.
    virtual void SetState(StateEnum state) = 0;
    /// One step: read one record, or produce one point through the output callback.
    virtual void SwitchState() = 0;
    /// Path speed: the speed of the fastest axis group (XYZ, ABC, UVW).
    virtual double GetVelocity() = 0;
    virtual double GetVelocity(int group) = 0;
    virtual double GetAcceleration() = 0;
    virtual double GetAcceleration(int group) = 0;
    /// Backlash offset to send for an axis (ReportsBacklash), else 0.
    virtual double GetBacklash(int axis) = 0;
    /// Backlash value added to positions (ReportsBacklashValue), else 0.
    virtual double GetBacklashValue(int axis) = 0;

    /// The length of one group's three components of a nine-value vector.
    static double GroupLength(const double* v, int group);
    /// The largest group length; an earlier group wins ties.
    static double LargestGroup(const double* v);

protected:
    /// The backlash rule every interpolator reports by: the offset in force
    /// on `axis` counts under either kind of compensation, the play added to
    /// the positions only under internal compensation; an axis outside 0..8
    /// has neither.
    static bool ReportsBacklash(int axis);
    static bool ReportsBacklashValue(int axis);
};
