// Continuous jogging: each jogged axis speeds up and slows down on its own
// within its limits, follows the jog word every cycle, and brakes so that it
// comes to rest at an active travel limit instead of passing it.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <cmath>
#include <cstring>

namespace
{

// A limit of 0 means unset. A rotary axis knows only its own limit; any other takes the lower of
// the two that are set, so an axis limit of 500 with an unset path limit gives 500.
double JogLimit(double axis, double path, bool rotary)
{
    if (rotary)
        return axis;
    if (axis > 0.0 && path > 0.0)
        return std::min(axis, path);
    return axis > 0.0 ? axis : path;
}
}

double Interpolator_v1::CalcJogAcc(int i) const
{
    const PlannerSettings& s = *settings;
    return JogLimit(s.motorMaxAcceleration[i], s.motionMaxAcceleration, !feedGroup[i / 3]);
}

double Interpolator_v1::CalcJogDec(int i) const
{
    const PlannerSettings& s = *settings;
    return JogLimit(s.motorMaxDeceleration[i], s.motionMaxDeceleration, !feedGroup[i / 3]);
}

// Distance v * v / (2 * a) to come to rest: a speed of 20 at a rate of 100 needs 2. An unset rate
// gives 0, as if the axis stopped on the spot.
double Interpolator_v1::CalcJogStopDist(double a, double v)
{
    return a > Tolerance::Motion ? v * v / (2.0 * a) : 0.0;
}

void Interpolator_v1::GetJogDirection(int bits)
{
    const PlannerSettings& s = *settings;
    for (int i = 0; i < 9; ++i)
    {
        // Each axis has two bits, the lower for negative and the upper for positive; both or
        // neither set means no jog. A word of 9 (binary 1001) jogs axis 0 negative and axis 1
        // positive.
        const bool neg = (bits >> (2 * i)) & 1, pos = (bits >> (2 * i + 1)) & 1;
        jogDir[i] = pos == neg ? 0.0 : (pos ? 1.0 : -1.0);
    }
    double longest = 0.0;
    for (int g = 0; g < 3; ++g)
        longest = std::max(longest, std::sqrt(jogDir[3 * g] * jogDir[3 * g] + jogDir[3 * g + 1] * jogDir[3 * g + 1]
                                              + jogDir[3 * g + 2] * jogDir[3 * g + 2]));
    // Scales the longest group to length 1, so that jogSpeed is that group's speed along its
    // direction. Two axes of one group jogged together get 0.707 each, while two axes in different
    // groups keep 1.
    if (longest > Tolerance::Motion)
        for (double& d : jogDir) d /= longest;
    if (s.motorBacklashType != BacklashType::Off)
    {
        std::memcpy(backlashPrev, backlashNow, sizeof(backlashPrev));
        bool changed = false;
        for (int i = 0; i < 9; ++i)
        {
            // The direction decides which side of the play the axis takes up: none for positive,
            // the full backlash for negative. An axis that is not jogged keeps its last value.
            if (jogDir[i] > Tolerance::Motion) backlashNow[i] = 0.0;
            else if (jogDir[i] < -Tolerance::Motion) backlashNow[i] = s.motorBacklash[i];
            changed = changed || std::fabs(backlashNow[i] - backlashPrev[i]) > Tolerance::Motion;
        }
        if (s.motorBacklashType == BacklashType::External && changed && !Send(curRef.slot, curRecord, true))
            return;
    }
    // The axes have not moved yet in this cycle, so the present state serves as its start. A
    // resting axis whose new direction points into a limit it stands at loses that direction here.
    CheckJogLimits(axisPosition, jogVelocity);
}

// One axis's velocity h moves towards t for dt at the axis's jog rates: the
// deceleration rate while it slows down, the acceleration rate while it
// speeds up. A reversal slows to rest first, so it never brakes harder than
// the axis may. Returns the distance moved; a rate of 0 means no limit.
double Interpolator_v1::AxisTowards(int i, double& h, double t, double dt) const
{
    if (std::fabs(h - t) < Tolerance::Motion)
        return h * dt;
    if (h * t < 0.0)
    {
        // Time needed to come to rest. If it fills the step, the axis only brakes; otherwise the
        // rest of the step goes to the recursive call, which starts from 0 and so cannot take this
        // branch again. From 10 to -10 at rates of 1000 within 0.02, both halves cover 0.05 in
        // opposite directions and the result is 0.
        const double d = CalcJogDec(i);
        const double u = d > Tolerance::Motion ? std::fabs(h) / d : 0.0;
        if (u >= dt)
        {
            const double moved = h * dt - (h > 0 ? 1.0 : -1.0) * d * dt * dt / 2.0;
            h -= (h > 0 ? 1.0 : -1.0) * d * dt;
            return moved;
        }
        const double stopping = h * u / 2.0;
        h = 0.0;
        return stopping + AxisTowards(i, h, t, dt - u);
    }
    const bool faster = std::fabs(t) > std::fabs(h);
    const double r = faster ? CalcJogAcc(i) : CalcJogDec(i);
    const double sign = t > h ? 1.0 : -1.0;
    if (r < Tolerance::Motion)
    {
        h = t;
        return t * dt;
    }
    // The target is out of reach in this step, so the rate applies for the whole of it.
    if (std::fabs(t - h) > r * dt + Tolerance::Motion)
    {
        const double moved = h * dt + sign * r * dt * dt / 2.0;
        h += sign * r * dt;
        return moved;
    }
    // The target is reached after u and held for the remainder: from 0 to 5 at a rate of 1000
    // within 0.01, u is 0.005 and the distance 0.0125 + 0.025 = 0.0375.
    const double u = std::fabs(h - t) / r;
    const double moved = h * u + sign * r * u * u / 2.0 + t * (dt - u);
    h = t;
    return moved;
}

// Only ever lowers jogSpeed, so a cap found for one axis still holds after the later ones. Callers
// must store the requested speed first, or an old cap would remain.
void Interpolator_v1::CheckJogSpeed()
{
    const PlannerSettings& s = *settings;
    bool feedMoves = false;
    for (int i = 0; i < 9; ++i)
        feedMoves = feedMoves || (feedGroup[i / 3] && std::fabs(jogDir[i]) > Tolerance::Motion);
    if (feedMoves && s.motionMaxSpeed > Tolerance::Motion && s.motionMaxSpeed < jogSpeed)
        jogSpeed = s.motionMaxSpeed;
    // Lowering the common speed rather than one axis keeps the jog direction: with an axis limit
    // of 30, a share of 0.6 and a speed of 100, the axis would run at 60, so the speed becomes 50.
    for (int i = 0; i < 9; ++i)
        if (s.motorMaxSpeed[i] > Tolerance::Motion && std::fabs(jogDir[i]) > Tolerance::Motion && s.motorMaxSpeed[i] < std::fabs(jogSpeed * jogDir[i]))
            jogSpeed = std::fabs(s.motorMaxSpeed[i] / jogDir[i]);
}

void Interpolator_v1::InterpolateJog()
{
    const double dt = stepTime > 0.0 ? stepTime : settings->cycleTime;
    // State at the start of the cycle, kept because braking at a limit discards the free move and
    // works the cycle out again from here.
    double p0[9], w0[9];
    std::memcpy(p0, axisPosition, sizeof(p0));
    std::memcpy(w0, jogVelocity, sizeof(w0));
    for (double& a : axisAccelNormal) a = 0.0;
    double speed = 0.0;
    int bits = src->GetJogDir(&speed);
    // An empty word clears every direction, so the axes slow to rest at their own rates.
    if (jogBraking)
        bits = 0;
    if (bits == jogBits)
    {
        // A speed that was capped still differs from the requested one, so the caps are worked out
        // afresh in each such cycle.
        if (std::fabs(speed - jogSpeed) > Tolerance::Motion)
        {
            jogSpeed = speed;
            CheckJogSpeed();
        }
    }
    else
    {
        jogSpeed = speed;
        GetJogDirection(bits);
        // Leaving before jogBits is stored keeps the old word, so the next call still sees a
        // change and sets the direction up again.
        if (state != MotionCmd::StateInterpolate)
            return;
        jogBits = bits;
        CheckJogSpeed();
    }
    for (int i = 0; i < 9; ++i)
        axisPosition[i] += AxisTowards(i, jogVelocity[i], jogSpeed * jogDir[i], dt);
    // BrakeAtJogLimit reads stepTime and must use the same duration as the move above. The limit
    // check comes before MotionUpdate and UpdateJogLimits because it may still change the
    // positions they work with.
    stepTime = dt;
    CheckJogLimits(p0, w0);
    MotionUpdate(p0);
    UpdateJogLimits();
    stepTime = settings->cycleTime;

    // Both the wanted direction and the actual velocity must be zero; an axis still slowing down
    // keeps the jog alive.
    bool resting = true;
    for (int i = 0; i < 9; ++i)
        resting = resting && std::fabs(jogDir[i]) < Tolerance::Motion && std::fabs(jogVelocity[i]) < Tolerance::Motion;
    if (!Send(curRef.slot, curRecord))
        return;
    if (resting)
    {
        jogBraking = false;
        planStart = RecordRef(curRecord->slot, 0);
        planMode = PlanMode::Collect;
        state = MotionCmd::StateRead;
        // The controller link takes the position it reached as its own.
        curRecord->type = MotionCmd::Synchronize;
        Send(curRef.slot, curRecord);
    }
}

// Brakes each axis so that it stops at an active travel limit in its
// direction of travel; an axis already standing at the limit is held.
void Interpolator_v1::CheckJogLimits(const double p0[9], const double w0[9])
{
    const PlannerSettings& s = *settings;
    // 0 checks machine and motor limits, 1 only the machine's, 2 only the motors', and other
    // values neither.
    const int m = s.ignoreLimits;
    for (int i = 0; i < 9; ++i)
    {
        const double v = jogVelocity[i];
        for (int side = 0; side < 2; ++side)   // 0 negative, 1 positive
        {
            if ((side == 0 && !(v < -Tolerance::Motion)) || (side == 1 && !(v > Tolerance::Motion)))
                continue;
            for (int kind = 0; kind < 2; ++kind)   // 0 machine, 1 motor
            {
                if ((kind == 0 && m != 0 && m != 1) || (kind == 1 && m != 0 && m != 2))
                    continue;
                const int* active = kind == 0 ? (side == 0 ? s.motionLimitNegAct : s.motionLimitPosAct)
                                              : (side == 0 ? s.motorLimitNegAct : s.motorLimitPosAct);
                if (!active[i])
                    continue;
                double limit = kind == 0 ? (side == 0 ? s.motionLimitNeg[i] : s.motionLimitPos[i])
                                         : (side == 0 ? s.motorLimitNeg[i] : s.motorLimitPos[i]);
                // With internal backlash the negative machine limit lies further out by the play:
                // -100 with a backlash of 0.05 becomes -100.05.
                if (kind == 0 && side == 0 && s.motorBacklashType == BacklashType::Internal)
                    limit -= s.motorBacklash[i];
                // A set flag marks an axis as already beyond this limit. It is then held where it
                // stands, and the clamp below leaves it alone instead of jumping it back to the
                // limit.
                const uint8_t* flag = kind == 0 ? (side == 0 ? backlash.beyondMachineNeg : backlash.beyondMachinePos)
                                             : (side == 0 ? backlash.beyondMotorNeg : backlash.beyondMotorPos);
                BrakeAtJogLimit(i, limit, side == 0 ? -1.0 : 1.0, flag[i] != 0, p0, w0);
                // Braking never ends beyond the limit: without a deceleration
                // limit, or by rounding, the axis stops on it.
                if (flag[i] == 0 && (side == 0 ? axisPosition[i] < limit : axisPosition[i] > limit))
                {
                    axisPosition[i] = limit;
                    jogVelocity[i] = jogDir[i] = 0.0;
                }
            }
        }
        // At rest against an active limit in the jog's direction: stay.
        if (std::fabs(jogVelocity[i]) <= Tolerance::Motion && std::fabs(jogDir[i]) > Tolerance::Motion)
        {
            const bool neg = jogDir[i] < 0.0;
            const bool machine = m == 0 || m == 1, motor = m == 0 || m == 2;
            const bool atMachine = machine && (neg ? s.motionLimitNegAct[i] && axisPosition[i] <= s.motionLimitNeg[i] + Tolerance::Motion
                                                   : s.motionLimitPosAct[i] && axisPosition[i] >= s.motionLimitPos[i] - Tolerance::Motion);
            const bool atMotor = motor && (neg ? s.motorLimitNegAct[i] && axisPosition[i] <= s.motorLimitNeg[i] + Tolerance::Motion
                                               : s.motorLimitPosAct[i] && axisPosition[i] >= s.motorLimitPos[i] - Tolerance::Motion);
            if (atMachine || atMotor)
                jogDir[i] = jogVelocity[i] = 0.0;
        }
    }
}

void Interpolator_v1::BrakeAtJogLimit(int i, double limit, double sgn, bool held, const double p0[9],
                                      const double w0[9])
{
    const double dt = stepTime > 0.0 ? stepTime : settings->cycleTime;
    const double d = CalcJogDec(i);
    if (held)
    {
        axisPosition[i] = p0[i];
        jogVelocity[i] = jogDir[i] = 0.0;
        return;
    }
    const double pos = axisPosition[i];
    // Where the axis would come to rest if it braked right after the free move. Short of the
    // limit, that move stands unchanged.
    const double stopAt = pos + sgn * CalcJogStopDist(d, jogVelocity[i]);
    const bool passes = sgn < 0 ? limit > stopAt : stopAt > limit + Tolerance::Motion;
    if (!passes)
        return;
    // Where it would come to rest if it braked from the start of the cycle. If that already
    // reaches the limit, the whole cycle is spent braking.
    const double brakeAt = p0[i] + sgn * CalcJogStopDist(d, w0[i]);
    const bool alreadyBraking = sgn < 0 ? limit >= brakeAt : limit <= brakeAt;
    if (alreadyBraking || std::fabs(w0[i]) <= Tolerance::Motion)
    {
        axisPosition[i] = p0[i] + w0[i] * dt - sgn * d * dt * dt / 2.0;
        jogDir[i] = 0.0;
        jogVelocity[i] = w0[i] - sgn * (d * dt + Tolerance::Motion);
        // Braking ends at rest, never in reverse.
        if (jogVelocity[i] * sgn < 0.0)
        {
            const double u = std::fabs(w0[i]) / (d > Tolerance::Motion ? d : 1.0);
            axisPosition[i] = p0[i] + w0[i] * u / 2.0;
            jogVelocity[i] = 0.0;
        }
        return;
    }
    // Time left at the starting speed before braking must begin. From 0 at speed 20, rate 100 and
    // limit 2.1, brakeAt is 2 and t1 is 0.005.
    const double t1 = std::fabs(limit - brakeAt) / std::fabs(w0[i]);
    // Braking is not due in this cycle, but speeding up would bring it forward, so the starting
    // speed is held. jogDir stays set and the next cycle decides again.
    if (t1 > dt)
    {
        axisPosition[i] = p0[i] + w0[i] * dt;
        jogVelocity[i] = w0[i];
        return;
    }
    const double rest = dt - t1;
    // Continuing the example with a cycle of 0.01: the axis gets to 0.19875 at speed 19.5, from
    // where it needs 1.90125 to stop, exactly at 2.1.
    axisPosition[i] = p0[i] + w0[i] * dt - sgn * d * rest * rest / 2.0;
    jogDir[i] = 0.0;
    jogVelocity[i] = w0[i] - sgn * d * rest;
}

// Only clears flags: once an axis is back at or within a limit, that limit brakes it normally
// again. The machine limits are compared with the backlash play added, the motor limits without
// it.
void Interpolator_v1::UpdateJogLimits()
{
    const PlannerSettings& s = *settings;
    for (int i = 0; i < 9; ++i)
    {
        const double p = axisPosition[i];
        if (s.motionLimitNeg[i] <= p + backlashPlay[i]) backlash.beyondMachineNeg[i] = false;
        if (s.motionLimitPos[i] >= p + backlashPlay[i]) backlash.beyondMachinePos[i] = false;
        if (p >= s.motorLimitNeg[i]) backlash.beyondMotorNeg[i] = false;
        if (p <= s.motorLimitPos[i]) backlash.beyondMotorPos[i] = false;
    }
}
