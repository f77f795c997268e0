#pragma once
// STAND-IN for the settings record: the few settings the interpreter reads
// (modal defaults, preview resolution, single step, optional block, loop
// limit). The application fills InterpSettings::Current() from its settings
// record; until that record lands, the defaults below serve.

struct InterpSettings
{
    int units = 0;                          // "units": non-zero selects inches
    double speedFeed = 1000.0;              // "speedFeed"
    double speedSpindle = 1000.0;           // "speedSpindle"
    double motionBlendTolerance[3] = { 0.01, 0.01, 0.01 };   // "motionBlendTolerance"
    double motionCAMTolerance = 0.01;       // "motionCAMTolerance"
    double displayResolution = 0.05;        // "displayResolution"
    bool singleStepEnabled = false;         // "singleStepEnabled"
    bool gcodeOptionalBlock = false;        // "gcodeOptionalBlock"
    int displayLoopLimit = 1000;            // "displayLoopLimit"

    /// The program-wide values; changed only on the message thread.
    static InterpSettings& Current();
};
