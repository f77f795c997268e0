/*
 * Maps a spindle speed to a ratio of its range, then to PWM, RC servo or, with neither set, a
 * step-like frequency output.
 */
#include "controller/SpindleSignal.h"
#include "controller/ControllerSettings.h"
#include <algorithm>
#include <cmath>

SpindleSignal SpindleSignal::Compute(int32_t direction, double speed, const ControllerSettings& st)
{
    SpindleSignal out;
    const double s = std::fabs(speed);
    out.speed = s;
    const double lo = st.ioOutputSpindleSpeedMin, hi = st.ioOutputSpindleSpeedMax;
    if (hi > 0 && hi > lo)
    {
        out.ratio = (std::clamp(s, lo, hi) - lo) / (hi - lo);
        if (out.ratio > 0)
        {
            // Only the ratio is capped: range 0 to 10000, speed 6000, override 2 give ratio 1 but
            // speed 12000.
            out.ratio = std::min(1.0, out.ratio * st.speedSpindleOverride);
            out.speed = s * st.speedSpindleOverride;
        }
    }
    if (st.ioOutputSpindleUsePWM)
    {
        if (direction != 0) { out.frequency = st.ioOutputSpindleUsePWMFreq; out.duty = 100.0 * out.ratio; }
    }
    else if (st.ioOutputSpindleUseRC)
    {
        out.frequency = 50;
        // Ratio 0 gives Lo / 200, ratio 1 gives Hi / 200; Lo 1000, Hi 2000, ratio 0.5 give 7.5.
        out.duty = ((1 - out.ratio) * (st.ioOutputRCServoLo - st.ioOutputRCServoHi) + st.ioOutputRCServoHi) / 200.0;
    }
    else if (direction != 0)
    {
        out.frequency = 3000 * out.ratio;
        out.duty = 50;
    }
    return out;
}
