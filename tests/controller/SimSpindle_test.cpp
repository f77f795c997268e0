// The simulated spindle both simulated controllers share: it ramps at 10
// rev/min per millisecond, so a reversal and a stop pass through every speed
// in between, as the spindle a synchronised move follows must.
#include <gtest/gtest.h>
#include "controller/SimSpindle.h"

namespace {

TEST(SimSpindle, AReversalAndAStopRampThroughZero)
{
    SimSpindle s;
    s.Run(1, 600);
    s.actual = 600;
    s.Command(2);
    EXPECT_EQ(s.Commanded(), -600.0);   // as commanded at once ...
    struct Step { double ms; double actual; int8_t sign; };
    // ... but turning only as fast as it ramps.
    for (const Step& k : { Step{ 30, 300, 1 }, Step{ 30, 0, 0 }, Step{ 0.5, -5, -1 }, Step{ 100, -600, -1 } })
    {
        s.Ramp(k.ms);
        EXPECT_NEAR(s.actual, k.actual, 1e-9);
        EXPECT_EQ(s.Sign(), k.sign);
    }
    s.Command(1);
    EXPECT_EQ(s.Commanded(), 0.0);
    s.Ramp(20);
    EXPECT_NEAR(s.actual, -400, 1e-9);
    s.Ramp(1000);
    EXPECT_EQ(s.actual, 0.0);
    s.Command(2);   // a stopped spindle stays stopped
    s.Ramp(10);
    EXPECT_EQ(s.actual, 0.0);
}

} // namespace
