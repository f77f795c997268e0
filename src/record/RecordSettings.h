#pragma once
// The settings the motion record's queries read, as a value: whether an
// optional pause (M1) stops the machine. Its owner hands a new value in at
// start and whenever the operator changes the settings; the planners read it
// on the engine thread through MotionCmd::Data::IsSpeedZero.
#include "core/SettingsValue.h"

#define VT_RECORD_FIELDS(X) X(pauseOptionalEnabled)

struct RecordSettings
{
    VT_SETTINGS_VALUE(RecordSettings, VT_RECORD_FIELDS)
    VT_SETTINGS_HELD(RecordSettings)
};
