/*
 * Moves a simulated spindle's speed towards its signed target without overshooting: from 100 to
 * -100, 5 ms gives 50 and 30 ms more stops at -100.
 */
#include "controller/SimSpindle.h"
#include <algorithm>
#include <cmath>

void SimSpindle::Command(int32_t command)
{
    if (command == 1) direction = 0;
    else if (command == 2) direction = -direction;
}

void SimSpindle::Ramp(double elapsedMs)
{
    const double target = direction * std::fabs(set);
    const double step = rampPerMs * std::max(0.0, elapsedMs);
    if (actual < target) actual = std::min(target, actual + step);
    else if (actual > target) actual = std::max(target, actual - step);
}
