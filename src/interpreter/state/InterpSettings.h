#pragma once
// The settings the interpreter reads (modal defaults, preview resolution,
// single step, optional block, loop limit), taken from the program-wide
// settings record at the moment of asking. A plain value, so tests and
// private interpreters can also hand in values of their own.

struct InterpSettings
{
    int units = 0;                          // "units": non-zero selects inches
    double speedFeed = 0.0;                 // "speedFeed"
    double speedSpindle = 0.0;              // "speedSpindle"
    double motionBlendTolerance[3] = {};    // "motionBlendTolerance"
    double motionCAMTolerance = 0.0;        // "motionCAMTolerance"
    double displayResolution = 0.0;         // "displayResolution"
    bool singleStepEnabled = false;         // "singleStepEnabled"
    bool gcodeOptionalBlock = false;        // "gcodeOptionalBlock"
    int displayLoopLimit = 0;               // "displayLoopLimit"

    /// The values of the settings record now (fields read without a lock, as
    /// every worker reads them).
    static InterpSettings Current();
};
