#pragma once
// The settings the controller link reads, as a value: the connection of the
// primary controller and of discovery, the cycle and packet sizes, the motor,
// input and output configuration a controller is sent, the spindle signal
// (with the spindle override, which the operator changes while the spindle
// turns) and the simulator's backlash and saved position. Its owner hands a
// new value in at start, whenever the operator changes the settings and
// whenever an override changes; the simulator's thread and the callers of the
// controller-state object read the value handed in last.
//
// What the link learns that the settings keep (the firmware and serial of the
// controller opened, the simulator's position when it opens and closes) goes
// up through a ControllerSettingsReport the owner installs: the link never
// writes the settings itself.
#include "core/SettingsReport.h"
#include "core/SettingsValue.h"
#include <cstdint>

#define VT_CONTROLLER_FIELDS(X) \
    X(connectionPort) X(connectionAdapterIP) X(connectionPrimaryDevice) X(connectionPrimarySerial) \
    X(connectionPrimaryIP) X(connectionPrimaryPort) X(cycleTime) X(deviceMaxPacket) X(deviceBuffer) \
    X(motorStepsPerUnit) X(motorBacklash) X(motorBacklashType) X(motorStepWidth) X(motorOutputReverse) \
    X(motorOutputInvert) X(motorOutputOrder) X(motorEnable) X(motorEnableDynamic) X(motorEnableEStop) \
    X(motorEnableInvert) X(driverCurrent) X(driverMicrostepping) \
    X(ioOutputInvert) X(ioInputInvert) X(ioLimitInvert) X(ioJogInvert) X(ioEStopEnabled) X(ioEStopInvert) \
    X(ioErrorEnabled) X(ioErrorInvert) X(ioEncPPR) X(ioEncReverse) X(ioExtFreq) X(ioExtSEL1Invert) \
    X(ioExtSEL2Invert) X(ioI2CFreq) X(ioMPGEnabled) X(ioMPGPPR) X(ioMPGReverse) X(ioSpindleIdxDebounce) \
    X(ioSpindleIdxInvert) X(ioSpindleIdxPPR) X(ioSpindlePPR) X(ioSpindleReverse) X(ioTXBaudRate) \
    X(ioOutputFloodPin) X(ioOutputMistPin) X(ioOutputSpindlePin) X(ioOutputSpindleDirPin) \
    X(ioOutputSpindleSpeedPin) X(ioOutputSpindleSpeedMin) X(ioOutputSpindleSpeedMax) \
    X(ioOutputSpindleUsePWM) X(ioOutputSpindleUsePWMFreq) X(ioOutputSpindleUseRC) \
    X(ioOutputRCServoLo) X(ioOutputRCServoHi) X(speedSpindleOverride) \
    X(refLimitNegPin) X(refLimitPosPin) X(refSensorPin) X(thcAxis) X(thcPin) X(thcRangeMax) X(thcRangeMin) \
    X(thcSpeed) X(simBacklashEnabled) X(simPosition) X(simBacklash)

/// Where the controller link sends what the settings keep. Called on the
/// thread that holds the ControllerState mutex (message or engine thread).
class ControllerSettingsReport
{
public:
    virtual ~ControllerSettingsReport() = default;
    /// A controller opened with this firmware version and serial number.
    virtual void ControllerOpened(int32_t firmware, int32_t serial) = 0;
    /// The simulator's position and backlash slack per axis, in steps, as it
    /// opens and closes; a later open continues from the value handed in.
    virtual void SimulatorPosition(const double (&position)[9], const double (&backlash)[9]) = 0;
};

struct ControllerSettings
{
    VT_SETTINGS_VALUE(ControllerSettings, VT_CONTROLLER_FIELDS)
    /// Current: the value handed in last (all zero before the first).
    VT_SETTINGS_HELD(ControllerSettings)

    /// The report the link sends what it learns to (SettingsReport.h).
    using Reports = SettingsReportSlot<ControllerSettingsReport>;
};
