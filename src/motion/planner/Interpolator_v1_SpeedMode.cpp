// Speed modes: inverse time and per-revolution feeds turned into record
// speeds, and per-revolution speeds following the spindle while moving.
#include "motion/planner/Interpolator_v1.h"
#include <cmath>

namespace
{
constexpr double eps = 1e-11;
}

bool Interpolator_v1::CheckSpeedMode(MotionCmd::Data* r)
{
    if (!IsMove(r))
        return false;
    MotionCmd::Data::MovePayload& m = r->move;
    const int mode = m.speedMode;
    if (mode < 1 || mode > 4)
        return false;
    const double F = m.programmedSpeed;
    if (state == MotionCmd::StateRead)
    {
        if (mode == 1)
        {
            m.speed = r->GetLengthMax() * F / 60.0;
            return false;
        }
        const double n = src->GetSpindleRPM();
        // A controller that reports no spindle speed (no feedback, or a
        // spindle not yet reported) leaves the speed the interpreter derived
        // from the programmed spindle speed: a zero here would stall the move.
        if (!(std::fabs(n) > eps) || !std::isfinite(n))
            return false;
        if (mode == 4)
        {
            const double v = n * F / 60.0;
            spindleSign = std::fabs(v) <= eps ? 0 : (v > 0 ? 1 : -1);
            m.speed = std::fabs(v);
        }
        else
            m.speed = std::fabs(n) * F / 60.0;
        return false;
    }
    if (state != MotionCmd::StateInterpolate || (mode != 2 && mode != 3))
        return false;
    const double n = src->GetSpindleRPM();
    if (!(std::fabs(n) > eps) || !std::isfinite(n))
        return false;
    const double g = std::fabs(n) * F / 60.0;
    if (std::fabs(g - m.speed) <= eps)
        return false;
    m.speed = g;
    return true;
}
