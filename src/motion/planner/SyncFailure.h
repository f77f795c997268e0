#pragma once
// Why a spindle-synchronised move (rigid tapping) ended the run with the
// synchronisation error, as far as the planner can tell the engine: the value
// of Interpolator_v1's `syncFailure`. Plain int constants, as SyncPhase.
#include <algorithm>

namespace SyncFailure
{
enum Value : int
{
    Unknown = 0,        ///< no reason recorded (too fast, an arc, a reversal refused)
    SpindleStill = 1,   ///< the move stood still because the spindle did not turn
};

/// Seconds a synchronised move may stand still for a spindle that does not
/// turn. A spindle commanded just before the move needs the controller to
/// reach that command (its buffer runs ahead of the machine) and then to
/// start turning; the settings give no spindle acceleration, only the start
/// time the operator allows it (`ioOutputSpindleTimeStart`), which is added.
inline double SpindleWaitLimit(double spindleStartTime)
{
    constexpr double kLatency = 5.0;
    return kLatency + std::max(0.0, spindleStartTime);
}
}
