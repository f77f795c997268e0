#pragma once
// What the planner's current window is doing: the value of `planMode` and
// `planModeSaved` of Interpolator_v1, and of the motor-space planners, which
// take the modes of the windows they step over. Plain int constants, because
// those members are ints that plug-ins read.
namespace PlanMode
{
enum Value : int
{
    Collect = 0,          ///< records are analysed until a stop is possible
    LookAheadOnce = 1,    ///< the look-ahead covers the stopping distance once; planEnd fixed
    StopAtCursor = 2,     ///< plan to a full stop at the analysis cursor
    PlanAhead = 3,        ///< the look-ahead covers it twice: the window ends in motion
    Pause = 4,            ///< a pause: decelerate to rest
    StopSoft = 5,         ///< a soft stop: decelerate to rest
    ProgramEnd = 6,       ///< the analysis reached the end of the program
    TravelLimit = 7,      ///< stop at the last record inside the travel limits, then error
    ZeroSpeed = 8,        ///< a move with no speed: stop before it, then error
    AbortStop = 9,        ///< stop after a negative abort word
    Jog = 10,             ///< a jog record
    Sync = 11,            ///< a spindle-synchronised move
    SyncImpossible = 12,  ///< synchronisation impossible: stop, then error
    ReadAheadFull = 13,   ///< the read-ahead count is reached: the window ends half of it ahead
    MaxSpeed = 14,        ///< maximum-speed mode, under way
    MaxSpeedRead = 15,    ///< maximum-speed mode, as the analysis sets it
};

/// A pause or stop is bringing the motion to rest.
inline bool Braking(int mode) { return mode == Pause || mode == StopSoft || mode == AbortStop; }
/// Either maximum-speed mode.
inline bool MaxSpeedAny(int mode) { return mode == MaxSpeed || mode == MaxSpeedRead; }
}
