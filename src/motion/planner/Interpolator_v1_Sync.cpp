// The spindle-synchronised move (rigid tapping): the move feeds in at the
// speed the spindle sets, reverses the spindle at depth and follows it back to
// where it began, and never leaves the travel limits on the way.
//
// The path speed follows the spindle speed (not its angle): while the spindle
// slows down to reverse, the move slows with it and overshoots the depth by
// what the spindle turns meanwhile; the way back is as long as the way in.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/TravelLimitSets.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

void ClearEntry(MotionCmd::Data::MovePayload& m)
{
    for (int g = 0; g < 3; ++g)
    {
        m.entryLength[g] = m.entryRadius[g] = m.entryStartAngle[g] = m.entryEndAngle[g] = m.entrySweep[g] = 0.0;
        for (int j = 0; j < 3; ++j)
            m.entryPoint[3 * g + j] = m.entryCenter[3 * g + j] = m.entryNormal[3 * g + j] = m.entryDir[3 * g + j] = 0.0;
    }
}

/// The smaller of two limits, where a limit of at most Tolerance::Motion is no limit.
double Tighter(double a, double b)
{
    if (a <= Tolerance::Motion) return b;
    if (b <= Tolerance::Motion) return a;
    return std::min(a, b);
}
}

// ---- reading -----------------------------------------------------------------

void Interpolator_v1::AnalyzeSpeedMode4()
{
    MotionCmd::Data* r = nextRecord;
    const int size = src->GetBufferSize();
    const int before = (r->slot - 1 + size) % size;
    backlash.limitHit = 0;
    backlash.limitProbe = 0;
    backlash.limitRef = RecordRef(r->slot, 0);
    if (r->type == MotionCmd::MoveArc)
    {
        // Only a straight move can be turned round on its own path.
        PlanToRestBefore(PlanMode::SyncImpossible, MotionCmd::StateErrorSync);
        return;
    }
    if (CheckSpeedMode4LimitsBegin(r))
    {
        r->move.speedMode = 0;
        backlash.limitRef = RecordRef(before, ExCountOf(before));
        planMode = PlanMode::TravelLimit;
        if (before == planEnd.slot)
            state = MotionCmd::StateErrorMachineLimit;
        else
        {
            planEnd = backlash.limitRef;
            CalcSpeed(planStart, planEnd);
        }
        return;
    }
    analyzeLimit = backlash.Analyze(r);
    if (before != planEnd.slot)
    {
        // Motion is still pending before the move: it comes to rest at the
        // move's start first; the analysis cursor reaches the move afterwards.
        planMode = PlanMode::StopAtCursor;
        planEnd = RecordRef(before, ExCountOf(before));
        nextRecord = RecordAt(planEnd);
        analyzeRef = planEnd;
        analyzeExCount = planEnd.exIndex;
        if (nextRecord == nullptr)
        {
            state = MotionCmd::StateErrorConnection;
            return;
        }
        Analyze();
        return;
    }
    analyzeRef = RecordRef(r->slot, 0);
    analyzeLimit = r->slot;
    analyzeExCount = r->DataExCount();
    Analyze();
}

// The way in and the way back run between the start and the end point, so
// both must lie inside every active limit; the motor side is tried with the
// backlash offset in force and with the one either direction would bring.
bool Interpolator_v1::CheckSpeedMode4LimitsBegin(MotionCmd::Data* r)
{
    const PlannerSettings& s = *settings;
    const int mode = MotionLimits::IgnoreMode(*r, s.ignoreLimits);
    const bool internal = s.motorBacklashType == BacklashType::Internal;
    const MotionLimits machine = TravelLimitSets::Of(s, 0), motor = TravelLimitSets::Of(s, 1);
    // The run's message names the axis and the side of the limit.
    auto violation = [&](int axis, int side) {
        backlash.limitAxis = axis;
        backlash.limitSide = side;
        backlash.limitLine = r->line;
        return true;
    };
    for (int i = 0; i < 9; ++i)
    {
        const double start = backlash.lastPosition[i] + (internal ? backlash.offsetNow[i] : 0.0);
        const double points[2] = { start, r->move.position[i] };
        for (double p : points)
        {
            if (MotionLimits::Checked(0, mode))
            {
                if (machine.negActive[i] && p < machine.neg[i] - Tolerance::Motion) return violation(i, -1);
                if (machine.posActive[i] && p > machine.pos[i] + Tolerance::Motion) return violation(i, 1);
            }
            if (!MotionLimits::Checked(1, mode))
                continue;
            const double offsets[3] = { internal ? backlash.offsetNow[i] : 0.0, 0.0, internal ? s.motorBacklash[i] : 0.0 };
            for (double o : offsets)
            {
                if (motor.negActive[i] && p - o < motor.neg[i] - Tolerance::Motion) return violation(i, -1);
                if (motor.posActive[i] && p - o > motor.pos[i] + Tolerance::Motion) return violation(i, 1);
            }
        }
    }
    return false;
}

void Interpolator_v1::AnalyzeSyncRecord(MotionCmd::Data* r)
{
    const PlannerSettings& st = *settings;
    planMode = PlanMode::Sync;
    const bool internal = st.motorBacklashType == BacklashType::Internal;
    for (int i = 0; i < 9; ++i) syncStart[i] = axisPosition[i] + (internal ? backlashNow[i] : 0.0);
    syncDistance = 0.0;
    syncStill = 0.0;
    syncPhase = syncPhaseSaved = SyncPhase::In;
    const double v = r->move.speed;
    bool tooFast = st.motionMaxSpeed > Tolerance::Motion && v > st.motionMaxSpeed + Tolerance::Motion;
    for (int i = 0; i < 9; ++i)
        tooFast = tooFast || (st.motorMaxSpeed[i] > Tolerance::Motion && std::fabs(v * r->move.dirStart[i]) > st.motorMaxSpeed[i] + Tolerance::Motion);
    if (tooFast)
    {
        planMode = PlanMode::SyncImpossible;
        state = MotionCmd::StateErrorSync;
        return;
    }
    for (double& d : lookDist) d = 0.0;
    for (double& d : lookStop) d = 0.0;
    planEnd = analyzeRef;
    // The move is entered without a speed bound of its own: in its main part
    // the spindle sets the speed.
    r->move.speed = st.speedTraverse / 60.0;
    CalcSpeed(planStart, planEnd);
}

// ---- one cycle -----------------------------------------------------------------

double Interpolator_v1::SyncSpeedLimit(const MotionCmd::Data* r) const
{
    const PlannerSettings& st = *settings;
    double limit = st.motionMaxSpeed > Tolerance::Motion ? st.motionMaxSpeed : std::numeric_limits<double>::infinity();
    for (int i = 0; i < 9; ++i)
    {
        const double share = std::fabs(r->move.ratio[i]);
        if (share > Tolerance::Motion && st.motorMaxSpeed[i] > Tolerance::Motion)
            limit = std::min(limit, st.motorMaxSpeed[i] / share);
    }
    return limit;
}

void Interpolator_v1::InterpolateSpeedMode4()
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const double dt = stepTime > Tolerance::CycleTime ? stepTime : settings->cycleTime;
    stepTime = dt;
    double p0[9];
    std::memcpy(p0, axisPosition, sizeof(p0));
    const double v0 = pathSpeed;
    // A spindle faster than the axes can follow is followed at their limit.
    const double u = std::min(std::max(0.0, m.speed), SyncSpeedLimit(curRecord));
    double v = v0, s;
    pathAccel = 0.0;
    if (std::fabs(v - u) < Tolerance::Motion)
        s = v * dt;
    else
    {
        const double sign = u > v ? 1.0 : -1.0;
        const double rate = sign > 0 ? m.accelerationMax[3] : m.decelerationMax[3];
        if (rate <= Tolerance::Motion)
        {
            v = u;
            s = u * dt;
        }
        else if (std::fabs(u - v) >= rate * dt - Tolerance::Motion)
        {
            s = v * dt + sign * rate * dt * dt / 2.0;
            v += sign * rate * dt;
            pathAccel = sign * rate;
        }
        else
        {
            const double t1 = std::fabs(u - v) / rate;
            s = t1 * v + sign * rate * t1 * t1 / 2.0 + u * (dt - t1);
            v = u;
        }
    }
    for (int i = 0; i < 9; ++i) axisPosition[i] += s * m.ratio[i];
    syncDistance += s;
    pathSpeed = std::max(0.0, v);
    if ((v0 > Tolerance::Motion || pathSpeed > Tolerance::Motion) && CheckSpeedMode4Limits(p0, v0))
    {
        src->SpindleStop();
        m.speedMode = 0;
        m.stopAtEnd = 1;
        planMode = PlanMode::TravelLimit;
        CalcSpeed(planStart, planEnd);
        stepTime = settings->cycleTime;
        return;
    }
    if (WaitedTooLongForSpindle(u, dt))
    {
        stepTime = settings->cycleTime;
        return;
    }
    pointPending = true;
    MotionUpdate(p0);
    if (!Send(curRef.slot, curRecord))
        return;
    AdvanceSyncPhase();
    stepTime = settings->cycleTime;
}

// The move's speed is the spindle's, so a spindle that never turns (never
// started, or stopped by hand and not started again) would hold the move, and
// the run, at rest for ever. A pause or stop slowing with the spindle is not
// waiting: it ends on its own once at rest.
bool Interpolator_v1::WaitedTooLongForSpindle(double u, double dt)
{
    const bool waiting = syncPhase != SyncPhase::Pausing && syncPhase != SyncPhase::Stopping
                         && u <= Tolerance::Motion && pathSpeed <= Tolerance::Motion;
    syncStill = waiting ? syncStill + dt : 0.0;
    const double limit = SyncFailure::SpindleWaitLimit(settings->ioOutputSpindleTimeStart);
    if (syncStill <= limit)
        return false;
    syncFailure = SyncFailure::SpindleStill;
    syncFailureLine = curRecord->line;
    syncFailureWait = limit;
    syncStill = 0.0;
    planMode = PlanMode::SyncImpossible;
    state = MotionCmd::StateErrorSync;
    return true;
}

// Braking from the current speed must end inside every active limit: when it
// would not, the move is ended at the limit, from the position before this
// cycle, and planned to rest there.
bool Interpolator_v1::CheckSpeedMode4Limits(const double p0[9], double v0)
{
    const PlannerSettings& s = *settings;
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const int mode = MotionLimits::IgnoreMode(*curRecord, s.ignoreLimits);
    const MotionLimits machine = TravelLimitSets::Of(s, 0), motor = TravelLimitSets::Of(s, 1);
    double cut = std::numeric_limits<double>::infinity();
    int cutAxis = -1;
    for (int i = 0; i < 9; ++i)
    {
        const double share = m.ratio[i];
        if (std::fabs(share) <= Tolerance::Motion)
            continue;
        const double dec = Tighter(s.motionMaxDeceleration, s.motorMaxDeceleration[i]);
        const double b = dec > Tolerance::Motion ? std::fabs(v0 * v0 / (2.0 * dec) * share) : 0.0;
        const bool neg = share < 0.0;
        double limits[2];
        int n = 0;
        if (MotionLimits::Checked(0, mode) && (neg ? machine.negActive[i] : machine.posActive[i]))
            limits[n++] = neg ? machine.neg[i] - (s.motorBacklashType == BacklashType::Internal ? s.motorBacklash[i] : 0.0) : machine.pos[i];
        if (MotionLimits::Checked(1, mode) && (neg ? motor.negActive[i] : motor.posActive[i]))
            limits[n++] = neg ? motor.neg[i] : motor.pos[i];
        for (int k = 0; k < n; ++k)
        {
            const double limit = limits[k];
            const bool passes = neg ? limit - Tolerance::Motion > axisPosition[i] - b : axisPosition[i] + b > limit + Tolerance::Motion;
            const double at = std::fabs((p0[i] - limit) / share);
            if (passes && at < cut)
            {
                cut = at;
                cutAxis = i;
            }
        }
    }
    if (!std::isfinite(cut))
        return false;
    backlash.limitAxis = cutAxis;
    backlash.limitSide = m.ratio[cutAxis] < 0.0 ? -1 : 1;
    backlash.limitLine = curRecord->line;
    std::memcpy(axisPosition, p0, sizeof(axisPosition));
    pathSpeed = v0;
    EndSyncAfter(cut);
    return true;
}

// The move ends `distance` further along its way from where the machine
// stands, as an ordinary move at the current speed.
void Interpolator_v1::EndSyncAfter(double distance)
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const double L = GetLengthMax(curRecord);
    double total[3];
    CalcTotalDistance(curRecord, total);
    ClearEntry(m);
    for (int i = 0; i < 9; ++i) m.position[i] = axisPosition[i] + distance * m.ratio[i];
    for (int g = 0; g < 3; ++g) m.length[g] = L > Tolerance::Motion ? total[g] * distance / L : 0.0;
    std::memcpy(backlash.lastPosition, axisPosition, sizeof(axisPosition));
    m.speed = pathSpeed;
}

// The spindle cannot be reversed: the move must not go on feeding in. It
// comes to rest as soon as it can and the run ends with the synchronisation
// error.
void Interpolator_v1::SyncFailed()
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const double d = m.decelerationMax[3];
    EndSyncAfter(d > Tolerance::Motion ? pathSpeed * pathSpeed / (2.0 * d) : 0.0);
    m.speedMode = 0;
    m.stopAtEnd = 1;
    planMode = PlanMode::SyncImpossible;
    CalcSpeed(planStart, planEnd);
}

// ---- phases ------------------------------------------------------------------

void Interpolator_v1::AdvanceSyncPhase()
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    // The way to go in this direction: the move less its entry part.
    const double way = (1.0 - m.regionEnd[2]) * GetLengthMax(curRecord);
    switch (syncPhase)
    {
        case SyncPhase::In:
        case SyncPhase::Back:
            if (syncDistance >= way - Tolerance::Motion)
            {
                syncPhase = syncPhase == SyncPhase::In ? SyncPhase::ReversedAtDepth : SyncPhase::ReversedAtTop;
                if (!src->SpindleReverse())
                    SyncFailed();
            }
            break;
        case SyncPhase::ReversedAtDepth:
            if (pathSpeed < Tolerance::Motion)
            {
                spindleTurned = false;
                syncPhase = SyncPhase::Back;
                UpdatePointSpindleTurn();
            }
            break;
        case SyncPhase::ReversedAtTop:
            if (!spindleTurned)
                break;
            m.speedMode = 0;
            m.speed = 0.0;
            if (pathSpeed < Tolerance::Motion)
            {
                // Back at the start with what the spindle overran above it
                // still to travel down: an ordinary move that ends at rest.
                spindleTurned = false;
                m.stopAtEnd = 1;
                planMode = PlanMode::StopAtCursor;
                UpdatePointSpindleTurn();
                syncPhase = SyncPhase::In;
            }
            break;
        case SyncPhase::Pausing:
        case SyncPhase::Stopping:
            if (pathSpeed < Tolerance::Motion)
            {
                spindleTurned = false;
                spindleSign = 0;
                state = syncPhase == SyncPhase::Pausing ? MotionCmd::StatePaused : MotionCmd::StateStopSoft;
                syncPhase = syncPhase == SyncPhase::Pausing ? SyncPhase::Paused : SyncPhase::In;
            }
            break;
        case SyncPhase::Paused:
            if (m.speed > Tolerance::Motion)
                syncPhase = syncPhaseSaved;
            break;
        default:
            break;
    }
}

void Interpolator_v1::UpdatePointSpindleTurn()
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    for (int i = 0; i < 9; ++i)
    {
        m.dirStart[i] = -m.dirStart[i];
        m.dirEnd[i] = -m.dirEnd[i];
        m.position[i] = syncStart[i];
        m.startPosition[i] = axisPosition[i];
        m.delta[i] = m.position[i] - m.startPosition[i];
    }
    ClearEntry(m);
    std::memcpy(backlash.lastPosition, axisPosition, sizeof(axisPosition));
    const double current = GetLengthMax(curRecord);
    // The way back is as long as the way in; at the top only the overrun
    // beyond the start is left.
    const double wanted = std::max(0.0, syncPhase == SyncPhase::Back ? syncDistance : syncDistance - current);
    for (int g = 0; g < 3; ++g) m.length[g] = current > Tolerance::Motion ? m.length[g] * wanted / current : 0.0;
    syncDistance = 0.0;
    backlash.Analyze(curRecord);
    m.speed = settings->speedTraverse / 60.0;
    CalcSpeed(planStart, planEnd);
}

void Interpolator_v1::StopSyncForAbort()
{
    MotionCmd::Data::MovePayload& m = curRecord->move;
    const double d = m.decelerationMax[3];
    EndSyncAfter(d > Tolerance::Motion ? pathSpeed * pathSpeed / (2.0 * d) : 0.0);
    m.speedMode = 0;
    m.stopAtEnd = 1;
    // What is left of the move starts where the machine stands.
    StepPlanStartBack();
    planMode = planModeSaved = PlanMode::AbortStop;
    CalcSpeedPause();
}

void Interpolator_v1::RequestSyncStop(bool pause)
{
    if (syncPhase < SyncPhase::Pausing)
        syncPhaseSaved = syncPhase;
    syncPhase = pause ? SyncPhase::Pausing : SyncPhase::Stopping;
    if (!src->SpindleStop())
    {
        // A spindle that cannot be stopped cannot be followed to rest.
        SyncFailed();
        return;
    }
    if (region == Region::Segment)
        CheckSpeedMode(curRecord);
}
