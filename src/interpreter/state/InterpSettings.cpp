/*
 * Builds the interpreter's settings value from the program-wide settings record, copying field by
 * field at every call, so a caller holds a snapshot that later changes to the record leave alone.
 */
#include "interpreter/state/InterpSettings.h"
#include "core/SettingsData.h"

InterpSettings InterpSettings::Current()
{
    const SettingsData& s = SettingsDataInstance;
    InterpSettings v;
    v.units = s.units;
    v.speedFeed = s.speedFeed;
    v.speedSpindle = s.speedSpindle;
    for (int i = 0; i < 3; ++i) v.motionBlendTolerance[i] = s.motionBlendTolerance[i];
    v.motionCAMTolerance = s.motionCAMTolerance;
    v.displayResolution = s.displayResolution;
    v.singleStepEnabled = s.singleStepEnabled != 0;
    v.gcodeOptionalBlock = s.gcodeOptionalBlock != 0;
    v.displayLoopLimit = s.displayLoopLimit;
    return v;
}
