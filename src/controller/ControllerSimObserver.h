#pragma once
// What the simulated controller tells an observer about the requests it runs,
// for tools that keep a trace of a run. An unset observer costs one pointer
// test per request.
//
// Threads: every call is made with the simulator's consumer lock held, so
// calls never overlap. Accepted runs on the caller's thread (the motion
// engine's, with the ControllerState mutex held) once for each request the
// simulator takes, queued or not, in the order they are made, while the
// engine certainly still holds the record of its slot; a queued request's
// Accepted comes before its Executed. Executed runs on the "Sim" thread in
// the cycle that consumes a queued request, and right after Accepted for one
// that is not queued (IsQueued false). A queued request discarded by an
// emergency stop is never executed. Neither may wait for the engine or call
// back into the simulator.
#include <cstdint>

struct ControllerSimRequest
{
    static constexpr int axes = 9;
    enum Type : int32_t
    {
        PktMarker = 1, PktMove = 2, PktBacklash = 3, PktSetPosition = 4, PktDelay = 5,
        PktSpindle = 6, PktSpindleCmd = 7, PktOutput = 8, PktPWM = 9, PktExtOut = 10,
        // Not queued: executed as they are made.
        PktBegin = 11, PktEnd = 12, PktEmergencyStop = 13,
        // Requests the simulator does not act on, made known all the same.
        PktFlush = 14, PktDiscardPending = 15, PktProbe = 16, PktTXOut = 17, PktI2C = 18,
        PktInput = 19, PktExtIn = 20, PktAux = 21, PktTHC = 22
    };
    static constexpr int maxData = 64;   ///< data bytes kept for observers

    int32_t type = 0, slot = -1;
    int32_t steps[axes] = {};
    int16_t backlash[axes] = {};
    float velocity = 0, acceleration = 0;
    uint32_t mask = 0;
    double seconds = 0;
    double speed = 0, frequency = 0, duty = 0;
    int32_t direction = 0, command = 0, pin = 0, value = 0, port = 0, channel = 0;
    bool immediate = false;
    int32_t mode = 0;             ///< Begin's mode; EmergencyStop's on (0/1)
    float requestedSpeed = 0;     ///< Spindle's speed as requested
    int32_t length = 0;           ///< ExtOut's, TXOut's, I2C's length as requested
    uint8_t data[maxData] = {};   ///< their first bytes (up to maxData)
    int32_t address = 0, resultParam = 0, readMode = 0, bus = 0;   ///< the reads'; Probe's kind and THC's on in `value`

    void SetData(const uint8_t* bytes, int32_t count)
    {
        length = count;
        for (int32_t i = 0; bytes != nullptr && i < count && i < maxData; ++i) data[i] = bytes[i];
    }

    /// Whether the request waits in the simulator's queue for its cycle.
    bool IsQueued() const { return type <= PktExtOut && ! immediate; }
};

class ControllerSimObserver
{
public:
    virtual ~ControllerSimObserver() = default;
    virtual void Accepted(const ControllerSimRequest& request) = 0;
    /// `cycle`: the simulator's cycle (from 0 since Open) the request ran in.
    virtual void Executed(int64_t cycle, const ControllerSimRequest& request) = 0;
};
