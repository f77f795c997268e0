// Speed modes: inverse time and per-revolution feeds turned into record
// speeds, and per-revolution speeds following the spindle while moving.
#include "motion/planner/Interpolator_v1.h"
#include "core/Tolerance.h"
#include <cmath>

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
        const bool known = std::fabs(n) > Tolerance::Motion && std::isfinite(n);
        if (mode == 4)
        {
            const double v = known ? n * F / 60.0 : m.speed;
            spindleTurned = false;
            spindleSign = std::fabs(v) <= Tolerance::Motion ? 0 : (v > 0 ? 1 : -1);
            m.speed = std::fabs(v);
        }
        else if (known)
            m.speed = std::fabs(n) * F / 60.0;
        return false;
    }
    if (state != MotionCmd::StateInterpolate)
        return false;
    double n = src->GetSpindleRPM();
    if (!std::isfinite(n))
        n = 0.0;
    if (mode == 4)
    {
        if (region == Region::Segment)
            FollowSpindle(m, n);
        return false;
    }
    if (mode != 2 && mode != 3)
        return false;
    if (!(std::fabs(n) > Tolerance::Motion))
        return false;
    const double g = std::fabs(n) * F / 60.0;
    if (std::fabs(g - m.speed) <= Tolerance::Motion)
        return false;
    m.speed = g;
    return true;
}

// The synchronised move's speed is the spindle's, until the spindle turns
// or stops at a reversal point: from then on the move only slows to rest.
void Interpolator_v1::FollowSpindle(MotionCmd::Data::MovePayload& m, double n)
{
    if (std::fabs(n) > Tolerance::Motion)
    {
        const int s = n > 0 ? 1 : -1;
        if (spindleSign == 0)
            spindleSign = s;
        if (s != spindleSign)
        {
            spindleSign = s;
            spindleTurned = true;
            m.speed = 0.0;
            return;
        }
    }
    else if (spindleSign != 0 && (syncPhase == SyncPhase::ReversedAtDepth || syncPhase == SyncPhase::ReversedAtTop))
    {
        spindleSign = 0;
        spindleTurned = true;
        m.speed = 0.0;
        return;
    }
    m.speed = spindleTurned ? 0.0 : std::fabs(n * m.programmedSpeed / 60.0);
}
