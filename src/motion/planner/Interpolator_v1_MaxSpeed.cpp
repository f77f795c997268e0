// Maximum-speed point-to-point mode.
#include "motion/planner/Interpolator_v1.h"

void Interpolator_v1::MaxSpeedStep()
{
}
