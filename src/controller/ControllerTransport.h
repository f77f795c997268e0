#pragma once
// The one seam between a controller device and the wire: a USB bulk pipe or a
// socket. The device builds and checks packets; a transport only moves bytes,
// so tests can put a fake device behind it.
//
// Threads: a transport is used by one thread at a time (its device's owner).
// Every call is bounded by the time-out it is given.
#include <cstdint>

class ControllerTransport
{
public:
    virtual ~ControllerTransport() = default;

    /// Result of Send and Receive besides a byte count.
    static constexpr int TimedOut = 0;
    static constexpr int Failed = -1;

    /// Sends `length` bytes within `timeoutMs`; the number sent, or Failed.
    virtual int Send(const uint8_t* data, int length, int timeoutMs) = 0;
    /// Waits up to `timeoutMs` for one packet and copies at most `capacity`
    /// bytes of it; the number copied, TimedOut, or Failed.
    virtual int Receive(uint8_t* data, int capacity, int timeoutMs) = 0;
    /// Drops packets already waiting (replies to requests given up on).
    virtual void Drain() {}
};
