#pragma once
// The motion record family: the record kinds (`MotionCmd::Type`), their names
// and the record itself (`MotionCmd::Data`, defined in MotionCmdData.h and
// pulled in at the end of this header, so one include gives the whole family).
//
// Interpolator plug-ins link against these names, so the class is exported from
// the product library. Stateless; callable from any thread.
#include <cstdint>

// Declared only: a plug-in built on these headers includes nothing of the
// framework, whose symbols the library does not export. Code that names a
// kind includes the framework's text type itself.
namespace juce
{
class String;
}

class __attribute__((visibility("default"))) MotionCmd
{
public:
    MotionCmd() = delete;

    /// The record kind, stored as the first field of every record. The
    /// underlying type is fixed, so any 32-bit value read from a record is a
    /// valid (if unknown) `Type`.
    enum Type : int32_t
    {
        Unknown      = 0,
        Begin        = 1,
        End          = 2,
        MoveTraverse = 3,
        MoveLine     = 4,
        MoveArc      = 5,
        Jog          = 6,
        Probe        = 7,
        Delay        = 8,
        SetPosition  = 9,
        Pause        = 10,
        Spindle      = 11,
        SpindleCmd   = 12,
        CoolantMist  = 13,
        CoolantFlood = 14,
        Output       = 15,
        OutputPWM    = 16,
        ExtOut       = 17,
        TXOut        = 18,
        I2C          = 19,
        Input        = 20,
        ExtIn        = 21,
        Aux          = 22,
        THC          = 23,
        WaitInput    = 24,
        MotionMode   = 25,
        Synchronize  = 26,
        Comment      = 27
    };

    /// The engine's control word: requests and acknowledgements of pauses and
    /// stops. Values 4 and 5 are unused; a larger value is a stronger request
    /// (a stop masks a pause). MotionCtrl (record/MotionCtrl.h) holds
    /// the word and enforces which moves are allowed.
    enum Ctrl : int32_t
    {
        CtrlNone          = 0,
        CtrlPauseBegin    = 1,
        CtrlPause         = 2,
        CtrlPauseEnd      = 3,
        CtrlStopSoftBegin = 6,
        CtrlStopSoft      = 7,
        CtrlStopHardBegin = 8,
        CtrlStopHard      = 9
    };

    /// The interpolator's state as the engine sees it; 10..15 are error
    /// states, each shown to the operator with its own fixed text.
    enum StateEnum : int32_t
    {
        StateIdle              = 0,
        StateRead              = 1,
        StateInterpolate       = 2,
        StateSignalUnexpected  = 3,
        StateSignal            = 4,
        StateProgramPause      = 5,
        StatePaused            = 6,
        StateStopSoft          = 7,
        StateStopHard          = 8,
        StateFinish            = 9,
        StateErrorZeroSpeed    = 10,
        StateErrorMachineLimit = 11,
        StateErrorSync         = 12,
        StateErrorConnection   = 13,
        StateErrorNoPosition   = 14,
        StateErrorProbe        = 15
    };

    class Data;

    /// The kind's name ("Begin" .. "Comment"); "Unknown" for 0 and for every
    /// value outside 1..27.
    static juce::String Typ2Str(Type type);
};

#include "record/MotionCmdData.h"
