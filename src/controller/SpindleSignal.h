#pragma once
// The spindle's speed ratio and the frequency and duty of its speed output,
// as every controller computes them from the spindle settings. Pure; any thread.
#include <cstdint>

struct ControllerSettings;

struct SpindleSignal
{
    double ratio = 0;      ///< 0..1 of the speed range, after the override
    double speed = 0;      ///< the speed scaled by the override when it applied
    double frequency = 0;  ///< Hz
    double duty = 0;       ///< percent (RC servo: pulse width / 200)

    static SpindleSignal Compute(int32_t direction, double speed, const ControllerSettings& settings);
};
