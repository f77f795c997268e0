/*
 * Sets up a status with NaN positions; Reset reuses that constructor, so both agree.
 */
#include "controller/ControllerStatus.h"
#include <limits>

ControllerStatus::ControllerStatus()
{
    for (int i = 0; i < axes; ++i)
        motorPos[i] = machinePos[i] = std::numeric_limits<double>::quiet_NaN();
}

void ControllerStatus::Reset()
{
    *this = ControllerStatus();
}
