#pragma once
// How long the engine may wait for room in the controller's buffer before it
// gives the controller up. A controller that executes a dwell the engine
// handed it is busy by design and makes no room until the dwell is over, so
// what remains of the dwells handed over is added to the ordinary bound. A
// controller that stops making room for any other reason is still given up
// after the bound.
//
// A dwell counts from the moment it is handed over: the requests queued ahead
// of it are covered by the ordinary bound. Dwells handed over back to back
// add up. Engine thread only.
#include <algorithm>
#include <cmath>
#include <cstdint>

class DwellAllowance
{
public:
    /// A dwell of `seconds` handed to the controller at `nowMs`.
    void Dwell(double seconds, int64_t nowMs)
    {
        if (! (seconds > 0)) return;
        // Whole milliseconds, rounded up; an absurd dwell is held to about
        // thirty years so the sums never overflow.
        const double ms = std::min(std::ceil(seconds * 1000.0), 1e12);
        endsMs = std::max(endsMs, nowMs) + (int64_t) ms;
    }

    /// The longest wait for room that starts at `nowMs`, for the ordinary
    /// bound `boundMs`.
    int64_t WaitLimitMs(int64_t boundMs, int64_t nowMs) const
    {
        return std::max<int64_t>(0, boundMs) + std::max<int64_t>(0, endsMs - nowMs);
    }

    /// Whether the dwells handed over are due to end within a few
    /// milliseconds of `nowMs`, or are past their end.
    bool NearEnd(int64_t nowMs) const { return nowMs + nearEndMs >= endsMs; }

    /// Forgets the dwells handed over (a new controller, a run's end).
    void Reset() { endsMs = 0; }

private:
    static constexpr int64_t nearEndMs = 5;
    int64_t endsMs = 0;
};
