// The simulator's clock keeps fractional cycle lengths exactly and never
// bursts after falling far behind.
#include <gtest/gtest.h>
#include "controller/SimPacer.h"

namespace
{
TEST(SimPacer, CountsFractionalCyclesExactlyHoweverLateItWakes)
{
    struct Case { double seconds; int64_t wakeNs; int64_t spanNs; };
    const Case cases[] = {
        { 0.001,  1'000'000, 1'000'000'000 },
        { 0.0025, 1'000'000, 1'000'000'000 },   // whole milliseconds would give 500, not 400
        { 0.0025,   700'000, 1'000'000'000 },
        { 0.0033, 1'300'000, 999'900'000 },
        { 0.5,    3'000'000, 2'000'000'000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        SimPacer pacer;
        const int64_t start = 5'000'000'000;
        pacer.SetCycle(c.seconds, start);
        int64_t total = 0, worst = 0;
        for (int64_t t = start; t <= start + c.spanNs; t += c.wakeNs)
        {
            const int64_t n = pacer.Take(t);
            total += n;
            worst = std::max(worst, n);
        }
        const int64_t last = start + (c.spanNs / c.wakeNs) * c.wakeNs;
        EXPECT_EQ(total, (int64_t) ((double) (last - start) / (c.seconds * 1e9)));
        EXPECT_LE(worst, c.wakeNs / (int64_t) (c.seconds * 1e9) + 1);
    }
}

TEST(SimPacer, FarBehindRestartsInsteadOfBursting)
{
    SimPacer pacer;
    pacer.SetCycle(0.001, 0);
    EXPECT_EQ(pacer.Take(5'500'000), 5);                 // a few owed cycles: caught up
    EXPECT_EQ(pacer.Take(2'000'000'000), 1);             // two seconds late: one, then on from here
    EXPECT_EQ(pacer.Take(2'000'000'000 + 3'000'000), 3);
}

// The times of the cycles a Take hands out lie between the last wake and this
// one, in order, also when falling far behind restarted the time base.
TEST(SimPacer, TakenCyclesAreTimedAtOrBeforeTheWake)
{
    SimPacer pacer;
    pacer.SetCycle(0.001, 0);
    const int64_t wakes[] = { 5'500'000, 1'200'000'000, 1'203'000'000 };
    int64_t previous = 0;
    for (const int64_t now : wakes)
    {
        SCOPED_TRACE(now);
        const int64_t due = pacer.Take(now);
        ASSERT_GT(due, 0);
        for (int64_t k = 0; k < due; ++k)
        {
            const int64_t t = pacer.TimeOfTaken(due, k);
            EXPECT_LE(t, now);
            EXPECT_GT(t, previous);
            previous = t;
        }
    }
}

TEST(SimPacer, ChangingTheCycleRestartsTheTimeBase)
{
    SimPacer pacer;
    pacer.SetCycle(0.001, 0);
    EXPECT_EQ(pacer.Take(10'000'000), 10);
    pacer.SetCycle(0.002, 10'000'000);
    EXPECT_EQ(pacer.Take(11'000'000), 0);
    EXPECT_EQ(pacer.Take(14'000'000), 2);
    EXPECT_EQ(pacer.UntilNext(14'500'000), 1'500'000);
}
}
