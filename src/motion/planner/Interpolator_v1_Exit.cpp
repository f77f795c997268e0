// The backward pass's rule for one record: its exit speed from the record
// after it, then the planned speed at the end of each of its regions.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "motion/planner/maths/CornerMaths.h"
#include <algorithm>
#include <cmath>

namespace
{

// A whole too small to divide by gives 0, so a group or record without length counts as having no
// share.
double Ratio(double part, double whole)
{
    return whole > Tolerance::Motion ? part / whole : 0.0;
}
}

// N must already have been planned, because its velocityEnd[0] is where R's exit speed is worked
// out from. With first set, N is not looked at.
void Interpolator_v1::ExitVelocity(MotionCmd::Data* R, MotionCmd::Data* N, bool first)
{
    const PlannerSettings& st = *settings;
    MotionCmd::Data::MovePayload& m = R->move;
    double* v = m.velocityEnd;
    const double* vmax = m.velocityMax;
    const double* dec = m.decelerationMax;
    const double* b = m.regionEnd;
    const double LR = GetLengthMax(R);

    const bool sharp = PlannerMaths::AnySharpCorner(m.angleToNext, st.motionJoinAngle);
    // Without a following move the record ends at rest, except that the first one may leave at its
    // full limit in PlanAhead mode.
    if (first || !IsMove(N))
        v[6] = first && planMode == PlanMode::PlanAhead ? vmax[6] : 0.0;
    else if (R->IsSpeedZero() || (!maxSpeedMode && sharp))
        v[6] = 0.0;
    else if (dec[6] <= Tolerance::Motion)
        v[6] = N->move.velocityMax[0];
    else
    {
        const MotionCmd::Data::MovePayload& n = N->move;
        const double LN = GetLengthMax(N);
        const double firstLen = n.regionEnd[0] * LN;
        // Decelerating over N's first region with N's own limit there.
        const double dn = n.decelerationMax[0];
        // The highest speed from which N can still slow to its velocityEnd[0]: with 10 there, a
        // rate of 100 and a length of 1.5, sqrt(100 + 300) = 20.
        double ve = std::sqrt(n.velocityEnd[0] * n.velocityEnd[0] + 2.0 * std::max(0.0, dn) * firstLen);
        double totalR[3], totalN[3];
        CalcTotalDistance(R, totalR);
        CalcTotalDistance(N, totalN);
        for (int g = 0; g < 3; ++g)
        {
            // Travel of the group per unit of record length: multiplying by it turns a path speed
            // into the group's speed, dividing turns it back.
            const double Dn = Ratio(totalN[g], LN), Dr = Ratio(totalR[g], LR);
            if (feedGroup[g])
            {
                if (n.length[g] <= Tolerance::Motion && totalR[g] <= Tolerance::Motion)
                    continue;
                const double vg = n.velocityEnd[0] * Dn;
                // A feed group that has length in N but stands still in R gives a bound of 0, so R
                // ends at rest.
                const double bound = Dr > Tolerance::Motion ? std::sqrt(vg * vg + 2.0 * std::max(0.0, dn) * firstLen) / Dr : 0.0;
                ve = std::min(ve, bound);
            }
            else if (totalN[g] > Tolerance::Motion && totalR[g] <= Tolerance::Motion)
            {
                // A rotary group that starts here must reach its speed in one step.
                double B = 1.0;
                for (int k = 3 * g; k < 3 * g + 3; ++k)
                    if (std::fabs(n.ratio[k]) > Tolerance::Motion) B = std::max(B, st.motorStepsPerUnit[k]);
                const double vg = ve * Dn;
                // Time for one motor step at vg, but at least one cycle: 100 steps per unit at a
                // speed of 0.5 take 0.02.
                const double T = vg > Tolerance::Motion ? std::max(st.cycleTime, 1.0 / (B * vg)) : st.cycleTime;
                double dExit[9];
                CalcMaxDeceleration(N, dExit);
                const double dLimit = dExit[3 * g + 2];
                if (dLimit > Tolerance::Motion && vg / T > dLimit)
                    ve = std::min(ve, Ratio(LN, totalN[g]) * T * dLimit);
            }
            else if (totalN[g] <= Tolerance::Motion && totalR[g] > Tolerance::Motion)
            {
                double dExit[9];
                CalcMaxDeceleration(R, dExit);
                const double dLimit = dExit[3 * g + 2];
                // A group that ends with R has one cycle to lose its speed: with a cycle of 0.001
                // and a limit of 1000 it may leave at 1 at most.
                if (dLimit > Tolerance::Motion && ve * Dr / st.cycleTime > dLimit)
                    ve = std::min(ve, Ratio(LR, totalR[g]) * st.cycleTime * dLimit);
            }
        }
        v[6] = std::min({ ve, n.velocityMax[0], vmax[6] });
    }
    // Runs downwards because each v[k] is derived from v[k + 1], starting at the exit speed set
    // above.
    for (int k = 5; k >= 0; --k)
    {
        const double Lk1 = (b[k + 1] - b[k]) * LR;
        if (Lk1 <= Tolerance::Motion)
            v[k] = std::min(v[k + 1], vmax[k]);
        else if (dec[k] <= Tolerance::Motion)
            v[k] = vmax[k + 1];
        else
            v[k] = std::min({ std::sqrt(v[k + 1] * v[k + 1] + 2.0 * dec[k + 1] * Lk1), vmax[k + 1], vmax[k] });
    }
    // Must follow the loop, as it replaces the speeds found there: an entry piece of group 0
    // without a radius is passed at rest.
    if (m.entryLength[0] > Tolerance::Motion && m.entryRadius[0] <= Tolerance::Motion)
        v[0] = v[1] = v[2] = 0.0;
}
