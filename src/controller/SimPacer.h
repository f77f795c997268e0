#pragma once
// The simulator's clock: how many controller cycles are due at a moment.
//
// The cycle length is kept as a fraction of a second, not rounded to whole
// milliseconds, so a cycle of 2.5 ms runs at 400 cycles a second exactly.
// Cycles are counted from the start of the time base; the count owed is the
// whole number of cycles elapsed minus those already taken, so time is never
// lost or gained however late the caller wakes. A caller that falls far behind
// (a suspended process, a debugger) is not allowed to catch up in one burst:
// beyond `maxLag` the time base restarts at the present.
//
// Threads: one owner (the simulator's thread); no locks.
#include <cstdint>

class SimPacer
{
public:
    /// Sets the cycle length; a change restarts the time base at `nowNs`.
    void SetCycle(double seconds, int64_t nowNs);
    /// Cycles due at `nowNs` that were not taken yet; marks them taken.
    int64_t Take(int64_t nowNs);
    /// Nanoseconds from `nowNs` to the end of the next cycle (0 when one is due).
    int64_t UntilNext(int64_t nowNs) const;
    /// Start time of cycle number `index` counted from the time base.
    int64_t TimeOf(int64_t index) const;
    /// Time of the k-th (0-based) of the `due` cycles the last Take returned.
    /// After a restart that is the present, never a time counted from the old
    /// base: a dwell timed from it would end early by all the time before.
    int64_t TimeOfTaken(int64_t due, int64_t k) const { return TimeOf(taken - due + k + 1); }
    int64_t Taken() const { return taken; }

    static constexpr int64_t maxLagNs = 100'000'000;  ///< 100 ms

private:
    double cycleNs = 1e6;
    double lastSeconds = -1;
    int64_t startNs = 0;
    int64_t taken = 0;
};
