#pragma once
// Where a spindle-synchronised move (rigid tapping) stands: the value of
// Interpolator_v1's `syncPhase` and `syncPhaseSaved`. Plain int constants,
// because those members are ints that plug-ins read.
namespace SyncPhase
{
enum Value : int
{
    In = 0,               ///< feeding in towards the depth
    ReversedAtDepth = 1,  ///< the depth is reached and the spindle reverses
    Back = 2,             ///< following the reversed spindle back out
    ReversedAtTop = 3,    ///< back at the start, the spindle reverses again
    Pausing = 4,          ///< a pause brings the move to rest
    Stopping = 5,         ///< a soft stop brings the move to rest
    Paused = 6,           ///< at rest in a pause; the saved phase goes on
};
}
