#pragma once
// A simulated spindle: the direction and set speed it was last commanded, and
// the speed it actually turns at, which ramps towards direction x |set speed|
// by 10 rev/min per millisecond, so a reversal or a stop passes through every
// speed in between instead of jumping. Both simulated controllers use it, so
// a spindle-synchronised move follows the same spindle in the simulator, in
// the recording controller and in tests.
//
// Plain value; no lock: its owner guards it.
#include <cstdint>

struct SimSpindle
{
    static constexpr double rampPerMs = 10.0;

    int32_t direction = 0;   ///< 1 clockwise, -1 counter-clockwise, 0 stopped
    double set = 0;          ///< rev/min as commanded
    double actual = 0;       ///< rev/min, signed, as it turns

    void Run(int32_t newDirection, double speed)
    {
        direction = newDirection;
        set = speed;
    }
    /// 1 stop, 2 reverse (a stopped spindle stays stopped); others nothing.
    void Command(int32_t command);
    /// Lets `elapsedMs` milliseconds pass.
    void Ramp(double elapsedMs);
    /// The commanded speed, signed by the direction.
    double Commanded() const { return direction * set; }
    int8_t Sign() const { return (int8_t) (actual > 0 ? 1 : actual < 0 ? -1 : 0); }
};
