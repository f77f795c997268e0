#pragma once
// The motion record family: the record kinds (`MotionCmd::Type`), their names
// and the record itself (`MotionCmd::Data`, defined in MotionCmdData.h and
// pulled in at the end of this header, so one include gives the whole family).
//
// Interpolator plug-ins link against these names, so the class is exported from
// the product library. Stateless; callable from any thread.
#include <cstdint>
#include <juce_core/juce_core.h>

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

    class Data;

    /// The kind's name ("Begin" .. "Comment"); "Unknown" for 0 and for every
    /// value outside 1..27.
    static juce::String Typ2Str(Type type);
};

#include "motion/record/MotionCmdData.h"
