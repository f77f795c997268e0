// Reading and look-ahead: one record read or analysed per step, and the
// two-stage decision when a plan window is long enough to plan.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "motion/planner/maths/CornerMaths.h"
#include <algorithm>
#include <cmath>

void Interpolator_v1::ReadNewPoint()
{
    nextRecord = src->Read();
    if (nextRecord == nullptr)
        return;
    CheckSpeedMode(nextRecord);
    if (IsMove(nextRecord) && nextRecord->move.speedMode == 4 && GetLengthMax(nextRecord) > Tolerance::Motion)
    {
        AnalyzeSpeedMode4();
        return;
    }
    backlash.limitHit = 0;
    backlash.limitRef = RecordRef(nextRecord->slot, 0);
    backlash.CheckMotionLimits(nextRecord, 0);
    analyzeLimit = backlash.Analyze(nextRecord);

    if (IsMove(nextRecord) && GetLengthMax(nextRecord) > Tolerance::Motion && nextRecord->move.speed <= Tolerance::Motion)
    {
        if (nextRecord->move.speedMode != 0)
        {
            CheckEndPoint();
            return;
        }
        PlanToRestBefore(PlanMode::ZeroSpeed, MotionCmd::StateErrorZeroSpeed);
        return;
    }
    if (IsMove(nextRecord) && nextRecord->move.speedMode == 3)
    {
        // A move tied to the spindle cannot go slower than the spindle asks:
        // beyond the speed limits it cannot be followed at all.
        const PlannerSettings& st = *settings;
        const double v = nextRecord->move.speed;
        bool tooFast = st.motionMaxSpeed > Tolerance::Motion && v > st.motionMaxSpeed;
        for (int i = 0; i < 9; ++i)
            tooFast = tooFast || (st.motorMaxSpeed[i] > Tolerance::Motion && std::fabs(v * nextRecord->move.dirStart[i]) > st.motorMaxSpeed[i]);
        if (!tooFast)
            return;
        PlanToRestBefore(PlanMode::SyncImpossible, MotionCmd::StateErrorSync);
        return;
    }
    if (backlash.limitHit)
    {
        MotionCmd::Data* limited = src->Peek(backlash.limitRef.slot);
        if (limited != nullptr && limited->DataExCount() > 0)
        {
            backlash.limitRef.exIndex = limited->DataExCount();
            limited = limited->DataEx(limited->DataExCount() - 1);
        }
        nextRecord = limited;
        if (IsMove(limited))
            limited->move.stopAtEnd = 1;
        planMode = PlanMode::TravelLimit;
        planEnd = backlash.limitRef;
        if (planEnd != planStart)
            CalcSpeed(planStart, planEnd);
        else
            state = LimitState();
        return;
    }
    CheckEndPoint();
}

// The move just read cannot be made: plan to rest at its start, that is at
// the end of the record right before it, analysed or not, and end there with
// `errorState`; at once when nothing before it is left to move.
void Interpolator_v1::PlanToRestBefore(int mode, int errorState)
{
    planMode = mode;
    const int size = src->GetBufferSize();
    const int before = (nextRecord->slot - 1 + size) % size;
    planEnd = RecordRef(before, ExCountOf(before));
    const bool nothingLeft = RingOrder(before) < RingOrder(planStart.slot)
        || (planEnd.slot == planStart.slot && planEnd.exIndex <= planStart.exIndex);
    if (nothingLeft)
        state = errorState;
    else
        CalcSpeed(planStart, planEnd);
}

void Interpolator_v1::CheckEndPoint()
{
    if (nextRecord->type == MotionCmd::End || nextRecord->IsSpeedZero() || nextRecord->type == MotionCmd::Jog)
    {
        analyzeRef = RecordRef(nextRecord->slot, 0);
        analyzeLimit = nextRecord->slot;
        analyzeExCount = nextRecord->DataExCount();
        Analyze();
    }
}

// The cursor visits each slot's own record: extra records are compensation
// moves that the record's own analysis already accounts for.
bool Interpolator_v1::AnalyzeNextPoint()
{
    if (analyzeRef.slot == analyzeLimit)
        return true;
    const int size = src->GetBufferSize();
    analyzeRef = RecordRef((analyzeRef.slot + 1) % size, 0);
    nextRecord = src->Peek(analyzeRef.slot);
    if (nextRecord == nullptr)
    {
        state = MotionCmd::StateErrorConnection;
        return false;
    }
    curExCount = analyzeExCount = nextRecord->DataExCount();
    Analyze();
    return false;
}

bool Interpolator_v1::ReachedReadAhead()
{
    const int size = src->GetBufferSize();
    const int ahead = ((analyzeRef.slot - planStart.slot) % size + size) % size;
    return ahead >= settings->readAhead - 1;
}

// The window has as many records as the look-ahead may hold: plan to rest at
// the newest, but interpolate only half of it before reading again.
void Interpolator_v1::PlanReadAhead()
{
    const int size = src->GetBufferSize();
    for (double& d : lookDist) d = 0.0;
    for (double& d : lookStop) d = 0.0;
    planMode = PlanMode::ReadAheadFull;
    planEnd = RecordRef((planStart.slot + settings->readAhead / 2) % size, 0);
    CalcSpeed(planStart, analyzeRef);
}

void Interpolator_v1::Analyze()
{
    const PlannerSettings& st = *settings;
    MotionCmd::Data* r = nextRecord;
    state = MotionCmd::StateRead;
    switch (r->type)
    {
        case MotionCmd::End:
            planMode = maxSpeedMode ? PlanMode::MaxSpeedRead : PlanMode::ProgramEnd;
            break;
        case MotionCmd::MoveTraverse:
            planMode = maxSpeedMode ? PlanMode::MaxSpeedRead : PlanMode::StopAtCursor;
            break;
        case MotionCmd::MoveLine:
        case MotionCmd::MoveArc:
            if (r->move.speedMode == 4 && GetLengthMax(r) > Tolerance::Motion)
            {
                AnalyzeSyncRecord(r);
                return;
            }
            if (!r->IsSpeedZero() && GetLengthMax(r) > Tolerance::Motion && !maxSpeedMode)
            {
                if (PlannerMaths::AnySharpCorner(r->move.angleToNext, st.motionJoinAngle))
                    planMode = PlanMode::StopAtCursor;
                double total[3];
                CalcTotalDistance(r, total);
                for (int g = 0; g < 3; ++g) lookDist[g] += total[g];
            }
            break;
        case MotionCmd::Jog:
            planMode = PlanMode::Jog;
            jogBraking = false;
            jogBits = src->GetJogDir(&jogSpeed);
            GetJogDirection(jogBits);
            CheckJogSpeed();
            curRecord = r;
            curRef = RecordRef(r->slot, 0);
            for (double& v : jogVelocity) v = 0.0;
            planEnd = analyzeRef;
            if (state == MotionCmd::StateRead)
                state = MotionCmd::StateInterpolate;
            return;
        default:
            if (r->IsSpeedZero())
                planMode = maxSpeedMode ? PlanMode::MaxSpeedRead : PlanMode::StopAtCursor;
            break;
    }
    // Half a ring ahead of the window's start the window must end: measured
    // as a distance, so a cursor that jumps onto a later record still ends it.
    const int size = src->GetBufferSize();
    const int ahead = ((r->slot - planStart.slot) % size + size) % size;
    if (ahead >= size - size / 2 && planMode != PlanMode::ProgramEnd && planMode != PlanMode::StopAtCursor)
    {
        planMode = maxSpeedMode ? PlanMode::MaxSpeedRead : PlanMode::StopAtCursor;
        for (double& d : lookDist) d = 0.0;
        for (double& d : lookStop) d = 0.0;
        planEnd = analyzeRef;
        CalcSpeed(planStart, planEnd);
        return;
    }
    switch (planMode)
    {
        case PlanMode::Collect:
        case PlanMode::LookAheadOnce:
            LookAheadCovered(r);
            break;
        case PlanMode::StopAtCursor:
        case PlanMode::ProgramEnd:
        case PlanMode::MaxSpeedRead:
            for (double& d : lookDist) d = 0.0;
            for (double& d : lookStop) d = 0.0;
            planEnd = analyzeRef;
            CalcSpeed(planStart, planEnd);
            break;
        default:
            break;
    }
}

// The two-stage decision: once the distance read covers the newest record's
// stopping distance, the window's end is fixed; once it covers it again, the
// window is planned. The read-ahead count ends a window that never gets there.
void Interpolator_v1::LookAheadCovered(MotionCmd::Data* r)
{
    if (GetLengthMax(r) > Tolerance::Motion)
    {
        // The machine may reach the window's end at the speed of any record
        // read since the window began, not only the newest one's: the
        // distance to cover is the longest of their stopping distances.
        double stop[3];
        CalcMinDistance(r, stop);
        for (int g = 0; g < 3; ++g) lookStop[g] = std::max(lookStop[g], stop[g]);
        const bool covered = lookStop[0] <= lookDist[0] && lookStop[1] <= lookDist[1] && lookStop[2] <= lookDist[2];
        if (covered && (planMode == PlanMode::LookAheadOnce || maxSpeedMode))
        {
            if (maxSpeedMode)
            {
                SetUpMaxSpeed();
                return;
            }
            planMode = PlanMode::PlanAhead;
            CalcSpeed(planStart, analyzeRef);
            return;
        }
        if (covered)
        {
            planMode = PlanMode::LookAheadOnce;
            for (double& d : lookDist) d = 0.0;
            planEnd = analyzeRef;
        }
    }
    if (ReachedReadAhead())
    {
        if (maxSpeedMode)
            SetUpMaxSpeed();
        else
            PlanReadAhead();
    }
}
