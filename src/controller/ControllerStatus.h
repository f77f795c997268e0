#pragma once
// Everything a controller reports back: identity, positions, buffer state,
// inputs and outputs, spindle, hand-wheel and encoder readings. A plain record
// so that a whole status can be copied at once: the controller-state object
// publishes it as one snapshot, and readers never see half of one update.
//
// Threads: none of its own; see ControllerState for who writes and who reads.
#include <cstdint>
#include <type_traits>

struct ControllerStatus
{
    static constexpr int axes = 9;

    bool     connected = false;
    int64_t  openTime = 0;          ///< millisecond clock at open, later than any earlier open's; 0 when closed
    int32_t  kind = 0;              ///< 258 real controller, 1 simulator, 0 none
    int32_t  serial = 0;
    int32_t  firmwareVersion = 0;
    bool     firmwareAccepted = false;
    bool     statusValid = false;

    double motorPos[axes] = {};     ///< machine units; NaN until read
    double machinePos[axes] = {};   ///< through the kinematics; NaN when unknown
    double backlashPos[axes] = {};
    double thcPos[axes] = {};
    double probePos[axes] = {};

    double  speed = 0, accel = 0, spindle = 0;
    int32_t bufferAvail = 0;        ///< free places the engine may use
    bool    bufferEmpty = false;
    double  bufferUtil = 0;         ///< 0..1
    int32_t sourceIdx = -1;         ///< ring slot executing now; -1 none
    bool    probed = false;

    int32_t outputs = 0;
    int32_t outFreq1 = 0, outDuty1 = 0, outFreq2 = 0, outDuty2 = 0, outFreq3 = 0, outDuty3 = 0;
    int32_t extIn1 = 0, extIn2 = 0, extOut1 = 0, extOut2 = 0;
    uint16_t inputs = 0, limits = 0, jog = 0, jogPot = 0;
    int32_t  ctrl = 0;
    uint16_t aux1 = 0, aux2 = 0, aux3 = 0, aux4 = 0;
    bool     error = false;

    double  spindleIdxRpm = 0;  int32_t spindleIdxVal = 0;
    double  spindleRpm = 0;     int8_t spindleDir = 0;  int32_t spindleVal = 0;
    double  mpgRpm = 0;         int8_t mpgDir = 0;      int32_t mpgVal = 0;
    double  encRpm = 0;         int8_t encDir = 0;      int32_t encVal = 0;

    ControllerStatus();
    /// The "not connected" state: flags false, identity 0, motor and machine
    /// positions NaN, every other value 0, no source slot.
    void Reset();
};

static_assert(std::is_trivially_copyable<ControllerStatus>::value, "published by plain copy");
