#pragma once
// The settings the interpreter reads, as a value: modal defaults, preview
// resolution, single step, optional block, loop limit, arc and warp
// resolutions, the spindle display, the servo range, the profile folder and
// the command whitelist of comment commands, and the machine settings that
// system parameters show. Its owner hands a new value in at start and
// whenever the operator changes the settings; every interpreter, the
// program-wide one and the private ones of preview and export, reads the
// value handed in last. A plain value, so tests can hand in values of their
// own.
#include "core/SettingsValue.h"

#define VT_INTERP_FIELDS(X) \
    X(units) X(speedFeed) X(speedSpindle) X(speedTraverse) X(speedTraverseABC) X(speedHome) X(speedProbe) \
    X(motionBlendTolerance) X(motionCAMTolerance) X(displayResolution) X(curveTolerance) X(arcInterpolation) \
    X(transWarpRes) X(singleStepEnabled) X(gcodeOptionalBlock) X(displayLoopLimit) X(displaySpindleRPM) \
    X(profilesFolder) X(profileName) X(gcodeExecWhitelist) X(cameraOffset1) X(cameraOffset2) \
    X(motorStepsPerUnit) X(motorMaxSpeed) X(motorMaxAcceleration) X(motorMaxDeceleration) \
    X(motorLimitNeg) X(motorLimitPos) X(motorLimitNegAct) X(motorLimitPosAct) \
    X(motionMaxSpeed) X(motionMaxAcceleration) X(motionMaxDeceleration) \
    X(motionLimitNeg) X(motionLimitPos) X(motionLimitNegAct) X(motionLimitPosAct) X(ignoreLimits) \
    X(homeOrder) X(homeDir) X(homePos) X(homeSwitchHysteresis) X(refLimitNegPin) X(refLimitPosPin) X(refSensorPin) \
    X(probeSensorPos) X(probeSensorSizeZ) X(probeSensorSizeXY) X(probeSensorDistZ) X(probeSensorDistXY) \
    X(ioOutputSpindlePin) X(ioOutputSpindleDirPin) X(ioOutputSpindleSpeedPin) X(ioOutputSpindleSpeedMin) \
    X(ioOutputSpindleSpeedMax) X(ioOutputSpindleUsePWM) X(ioOutputSpindleUsePWMFreq) X(ioOutputSpindleUseRC) \
    X(ioOutputSpindleTimeStart) X(ioOutputSpindleTimeStop) X(ioOutputMistPin) X(ioOutputFloodPin) \
    X(ioOutputRCServoLo) X(ioOutputRCServoHi)

struct InterpSettings
{
    VT_SETTINGS_VALUE(InterpSettings, VT_INTERP_FIELDS)
    /// Current: the value handed in last (all zero before the first).
    VT_SETTINGS_HELD(InterpSettings)
};
