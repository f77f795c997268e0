/*
 * Looks up the display name of a record kind in a fixed table, with "Unknown" for any value the
 * table does not cover.
 */
#include "record/MotionCmd.h"
#include <juce_core/juce_core.h>

juce::String MotionCmd::Typ2Str(Type type)
{
    // Indexed by the type's value; the order is the numbering of `Type`.
    static const char* const names[] = {
        "Unknown", "Begin", "End", "MoveTraverse", "MoveLine", "MoveArc", "Jog", "Probe",
        "Delay", "SetPosition", "Pause", "Spindle", "SpindleCmd", "CoolantMist",
        "CoolantFlood", "Output", "OutputPWM", "ExtOut", "TXOut", "I2C", "Input", "ExtIn",
        "Aux", "THC", "WaitInput", "MotionMode", "Synchronize", "Comment"
    };
    static_assert(sizeof(names) / sizeof(names[0]) == Comment + 1, "one name per type");

    const int32_t value = type;
    // A record can carry any 32-bit value here; -1 or 28 would read outside the table.
    if (value < 0 || value > Comment)
        return names[Unknown];
    return names[value];
}
