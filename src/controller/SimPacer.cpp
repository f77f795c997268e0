#include "controller/SimPacer.h"
#include <cmath>

void SimPacer::SetCycle(double seconds, int64_t nowNs)
{
    if (seconds == lastSeconds) return;
    lastSeconds = seconds;
    cycleNs = seconds > 0 ? seconds * 1e9 : 1e6;
    startNs = nowNs;
    taken = 0;
}

int64_t SimPacer::Take(int64_t nowNs)
{
    const int64_t elapsed = (int64_t) std::floor((double) (nowNs - startNs) / cycleNs);
    int64_t owed = elapsed - taken;
    if (owed <= 0) return 0;
    if (nowNs - TimeOf(taken + 1) > maxLagNs)
    {
        // Too far behind to be a scheduling hiccup: take one cycle now and
        // count the rest from here rather than executing them in a burst.
        startNs = nowNs;
        taken = 0;
        return 1;
    }
    taken = elapsed;
    return owed;
}

int64_t SimPacer::UntilNext(int64_t nowNs) const
{
    const int64_t next = TimeOf(taken + 1);
    return next > nowNs ? next - nowNs : 0;
}

int64_t SimPacer::TimeOf(int64_t index) const
{
    return startNs + (int64_t) std::llround((double) index * cycleNs);
}
