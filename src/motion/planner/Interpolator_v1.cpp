// The planner's state machine: start of a run, the Interpolate state and the
// walk from record to record. Speed planning, region interpolation, reading
// and the control words have files of their own.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/SharedOverride.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <cstring>

namespace
{

template <typename T, size_t N>
void Zero(T (&a)[N])
{
    for (T& x : a) x = T();
}
}

Interpolator_v1::Interpolator_v1(PlannerRecordSource* source)
    : state(MotionCmd::StateIdle), planMode(PlanMode::Collect), planModeSaved(PlanMode::Collect), planStart(-1, -1),
      planEnd(-1, -1), analyzeRef(0, 0), analyzeLimit(0), curRef(-1, -1), region(Region::First), curExCount(0),
      analyzeExCount(0), recordCut(false), needRegion(true), pauseAllowed(true), signalLevel(0),
      nextRecord(nullptr), curRecord(nullptr), stepTime(0), prevStepTime(0), regionTime(0), tAccelEnd(0),
      tCruiseEnd(0), tRegionEnd(0), firstPhaseSign(1), feedOverride(1.0), traverseOverride(1.0), pathSpeed(0),
      pathAccel(0), feedGroup{ 1, 0, 1 }, jogSpeed(0), jogBits(0), outputCallback(nullptr), maxSpeedMode(false), spindleSign(1), pointPending(false),
      syncPhase(SyncPhase::In), syncPhaseSaved(SyncPhase::In), syncDistance(0), spindleTurned(false), syncStill(0),
      syncFailure(SyncFailure::Unknown), syncFailureLine(-1), syncFailureWait(0), maxSpeedTarget(0), maxSpeedNow(0),
      planMarkSlot(-1), planMarkEnd(-1), src(source), backlashRing(source)
{
    SetSettings(source != nullptr ? source->GetPlannerSettings() : nullptr);
    backlash.ring = &backlashRing;
    Zero(backlashPrev); Zero(backlashNow); Zero(backlashPlay); Zero(backlashSide);
    Zero(axisPosition); Zero(blendRotation); Zero(arcAngle); Zero(lookDist);
    Zero(radiusCorrection);
    Zero(axisVelocity); Zero(axisAccel); Zero(axisAccelTangent); Zero(axisAccelNormal);
    Zero(jogDir); Zero(jogVelocity); Zero(syncStart);
    Zero(maxSpeedVelocity); Zero(maxSpeedAccel); Zero(maxSpeedDir); Zero(maxSpeedTravelled); Zero(maxSpeedTurn);
}

bool Interpolator_v1::IsMove(const MotionCmd::Data* r)
{
    return r != nullptr
        && (r->type == MotionCmd::MoveTraverse || r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveArc);
}

// ---- the step --------------------------------------------------------------

void Interpolator_v1::SetSettings(const PlannerSettings* record)
{
    settings = record != nullptr ? record : &PlannerSettings::Empty();
    backlash.settings = settings;
}

int Interpolator_v1::SwitchState()
{
    switch (state)
    {
        case MotionCmd::StateIdle:
            if (src->GetBufferUnread() >= 1)
            {
                nextRecord = src->Read();
                if (nextRecord == nullptr || nextRecord->type != MotionCmd::Begin)
                {
                    state = MotionCmd::StateErrorNoPosition;
                    return state;
                }
                Init(src->GetInterpolatorOutputCB());
            }
            break;
        case MotionCmd::StateRead:
            if (CheckCtrl(static_cast<MotionCmd::Ctrl>(src->GetCtrl())))
            {
                const bool caughtUp = AnalyzeNextPoint();
                if (state == MotionCmd::StateRead && caughtUp && src->GetBufferUnread() > 0)
                    ReadNewPoint();
            }
            break;
        case MotionCmd::StateInterpolate:
            if (CheckCtrl(static_cast<MotionCmd::Ctrl>(src->GetCtrl())))
                Interpolate();
            break;
        case MotionCmd::StateProgramPause:
        case MotionCmd::StatePaused:
            CheckCtrl(static_cast<MotionCmd::Ctrl>(src->GetCtrl()));
            break;
        default:
            break;
    }
    return state;
}

void Interpolator_v1::Init(PlannerOutputCB callback)
{
    const PlannerSettings& s = *settings;
    outputCallback = callback;
    backlash.Init();
    // The blend mode is the program's: every run starts blending until its
    // own motion-mode record says otherwise.
    backlash.blendOn = 1;
    for (int g = 0; g < 3; ++g)
        backlash.blendTolerance[g] = s.motionBlendTolerance[g];
    backlash.limitHit = 0;
    backlash.limitProbe = 0;
    curExCount = analyzeExCount = 0;
    pathSpeed = pathAccel = prevStepTime = jogSpeed = 0.0;
    jogBits = 0;
    jogBraking = false;
    Zero(jogDir); Zero(jogVelocity);
    syncPhase = syncPhaseSaved = SyncPhase::In;
    syncDistance = 0.0;
    spindleSign = 1;
    spindleTurned = false;
    Zero(syncStart);
    syncStill = syncFailureWait = 0.0;
    syncFailure = SyncFailure::Unknown;
    syncFailureLine = -1;
    maxSpeedTarget = maxSpeedNow = 0.0;
    maxSpeedStopping = PlanMode::Collect;
    Zero(maxSpeedVelocity); Zero(maxSpeedAccel); Zero(maxSpeedDir); Zero(maxSpeedTravelled); Zero(maxSpeedTurn);
    Zero(lookDist);
    Zero(lookStop);
    Zero(axisVelocity); Zero(axisAccel); Zero(axisAccelTangent); Zero(axisAccelNormal);
    needRegion = true;
    pauseAllowed = true;
    recordCut = false;
    pointPending = false;
    signalLevel = 0;
    feedGroup[0] = 1; feedGroup[1] = 0; feedGroup[2] = 1;
    // In motor space every group with length takes the programmed speed.
    if (motorSpace) feedGroup[1] = 1;
    backlash.backlashInMotors = motorSpace;
    Zero(radiusCorrection);
    stepTime = s.cycleTime;
    if (nextRecord != nullptr && nextRecord->type == MotionCmd::Begin)
    {
        const MotionCmd::Data::BeginPayload& b = nextRecord->begin;
        for (int i = 0; i < 9; ++i)
        {
            // Backlash taken up in motor space is not the axis path's.
            backlashPlay[i] = motorSpace ? 0.0 : b.backlash[i];
            // The axis starts on the backlash side only when its play says so.
            const double side = backlashPlay[i] > Tolerance::Motion ? s.motorBacklash[i] : backlashPlay[i];
            backlashPrev[i] = backlashNow[i] = backlashSide[i] = side;
            backlash.offsetNow[i] = backlash.offsetPrev[i] = side;
            axisPosition[i] = b.position[i] - (s.motorBacklashType == BacklashType::Internal ? backlashPlay[i] : 0.0);
            backlash.lastPosition[i] = axisPosition[i];
        }
        feedOverride = SharedOverride::Load(settings->speedFeedOverride);
        traverseOverride = TraverseOverrideNow();
        const int slot = nextRecord->slot;
        planStart = planEnd = analyzeRef = curRef = RecordRef(slot, 0);
        analyzeLimit = backlash.analyzeSlot = slot;
        backlash.CheckMotionLimits(nextRecord, 0);
        backlash.CheckMotionLimits(nextRecord, 1);
        backlash.limitHit = 0;
        backlash.maxSpeedMode = maxSpeedMode;
        state = MotionCmd::StateRead;
        planMode = planModeSaved = PlanMode::Collect;
        curRecord = nextRecord;
        if (!Send(slot, nextRecord))
            return;
    }
    curRecord = nextRecord;
}

bool Interpolator_v1::Send(int slot, MotionCmd::Data* record, bool backlashOnly)
{
    if (record == nullptr)
    {
        // A record the window should hold is gone: stop rather than send nothing.
        state = MotionCmd::StateErrorConnection;
        return false;
    }
    if (!backlashOnly)
        pointPending = false;
    if (outputCallback == nullptr)
        return true;
    if (outputCallback(slot, record, axisPosition, backlashOnly))
        return true;
    state = MotionCmd::StateErrorConnection;
    return false;
}

// ---- walking the ring -------------------------------------------------------

int Interpolator_v1::ExCountOf(int slot)
{
    MotionCmd::Data* d = src->Peek(slot);
    return d != nullptr ? d->DataExCount() : 0;
}

MotionCmd::Data* Interpolator_v1::RecordAt(const RecordRef& ref)
{
    MotionCmd::Data* d = src->Peek(ref.slot);
    if (d == nullptr || ref.exIndex <= 0)
        return d;
    return d->DataEx(ref.exIndex - 1);
}

void Interpolator_v1::ReadNextPoint(MotionCmd::Data*& record, RecordRef* ref, int& exCount)
{
    const int size = src->GetBufferSize();
    if (ref->exIndex >= exCount)
    {
        ref->slot = size > 0 ? (ref->slot + 1) % size : 0;
        ref->exIndex = 0;
        record = src->Peek(ref->slot);
        exCount = record != nullptr ? record->DataExCount() : 0;
        return;
    }
    ++ref->exIndex;
    record = RecordAt(*ref);
}

void Interpolator_v1::StepBack(RecordRef& ref)
{
    if (ref.exIndex > 0)
    {
        --ref.exIndex;
        return;
    }
    const int size = src->GetBufferSize();
    ref.slot = (ref.slot - 1 + size) % size;
    ref.exIndex = ExCountOf(ref.slot);
}

int Interpolator_v1::RingOrder(int slot)
{
    const int size = src->GetBufferSize();
    return size > 0 ? ((slot - src->GetFreeIdx()) % size + size) % size : 0;
}

// ---- the Interpolate state ---------------------------------------------------

void Interpolator_v1::Interpolate()
{
    if (Stopping() && pathSpeed < Tolerance::Motion)
    {
        PassedPauseStop();
        return;
    }
    if (planMode == PlanMode::Jog)
    {
        if (state == MotionCmd::StateInterpolate)
            InterpolateJog();
        return;
    }
    if (PlanMode::MaxSpeedAny(planMode))
    {
        MaxSpeedStep();
        return;
    }
    if (needRegion)
    {
        needRegion = false;
        regionTime = 0.0;
        if (region == Region::Done)
        {
            if (!EnterNextRecord())
                return;
        }
        else
        {
            SkipEmptyRegions();
            if (region > Region::Last)
            {
                if (!EnterNextRecord())
                    return;
            }
            else
                SetUpRegion();
        }
    }
    if (state != MotionCmd::StateInterpolate)
        return;
    if (planMode == PlanMode::Sync && region == Region::Segment)
        InterpolateSpeedMode4();
    else
        InterpolateNextRegion();
}

double Interpolator_v1::RegionFraction(const MotionCmd::Data* r, int k) const
{
    const double* b = r->move.regionEnd;
    return b[k] - (k > 0 ? b[k - 1] : 0.0);
}

// A region is empty when it has no length along the path: a move of no
// length has no region to travel, and costs no cycle.
void Interpolator_v1::SkipEmptyRegions()
{
    const double L = GetLengthMax(curRecord);
    while (region <= Region::Last && RegionFraction(curRecord, region) * std::max(L, 1.0) <= Tolerance::Motion)
        ++region;
    if (L <= Tolerance::Motion)
        region = Region::Done;
}

// Moves on to the next record of the window: sends the non-motion records met
// on the way in order, ends the window or the run where the records say so,
// and sets up the first region of the next move. False when no motion
// follows in this step.
bool Interpolator_v1::EnterNextRecord()
{
    region = Region::First;
    for (;;)
    {
        const RecordRef before = curRef;
        ReadNextPoint(curRecord, &curRef, curExCount);
        if (curRecord == nullptr)
        {
            // The window walked past the records held: nothing sound can follow.
            state = MotionCmd::StateErrorConnection;
            return false;
        }
        if (curRecord->expectSignal < signalLevel)
        {
            src->SetReadIdx((curRef.slot + 1) % src->GetBufferSize());
            src->FreeUnread();
            state = MotionCmd::StateSignal;
            signalLevel = 0;
            return false;
        }
        signalLevel = curRecord->expectSignal;

        if (curRecord->type == MotionCmd::End)
        {
            state = MotionCmd::StateFinish;
            MotionCmd::Data* prev = RecordAt(before);
            if (IsMove(prev) && pointPending && !Send(before.slot, prev))
                return false;
            Send(curRef.slot, curRecord);
            return false;
        }
        if (IsMove(curRecord))
        {
            if (settings->motorBacklashType != BacklashType::Off && !motorSpace)
            {
                GetDataBacklash();
                if (state != MotionCmd::StateInterpolate)
                    return false;
            }
            const MotionCmd::Data::MovePayload& m = curRecord->move;
            for (int g = 0; g < 3; ++g)
            {
                arcAngle[3 * g] = m.entryStartAngle[g];
                arcAngle[3 * g + 1] = m.angleStart;
                arcAngle[3 * g + 2] = m.exitStartAngle[g];
            }
            SkipEmptyRegions();
            if (region > Region::Last)
            {
                // A move of no length: its end is where the machine already is.
                if (curRef == planEnd)
                {
                    EndWindow(curRef.slot);
                    return false;
                }
                region = Region::First;
                continue;
            }
            SetUpRegion();
            return true;
        }
        // The motor-space planner passes a program pause on like any record,
        // at rest: it pauses only for the operator.
        if (! motorSpace && curRecord->type == MotionCmd::Pause && curRecord->IsSpeedZero())
        {
            ReachProgramPause();
            return false;
        }
        if (curRef.slot == planEnd.slot)
        {
            EndWindow(curRef.slot);
            Send(curRef.slot, curRecord);
            return false;
        }
        if (!Send(curRef.slot, curRecord))
            return false;
    }
}

// A program pause (M0, M1) reached at rest: confirm it in the control word,
// unless a stop was asked for meanwhile, which then ends the run as asked.
void Interpolator_v1::ReachProgramPause()
{
    if (src->SetCtrlPause())
        state = MotionCmd::StateProgramPause;
    else
    {
        const int ctrl = src->GetCtrl();
        if (ctrl == MotionCmd::CtrlStopSoftBegin)
        {
            // A soft stop that meets a program pause is at rest already: it
            // ends as the soft stop it was asked to be.
            if (src->SetCtrlStopSoft())
                state = MotionCmd::StateStopSoft;
        }
        else if (ctrl == MotionCmd::CtrlStopHardBegin || ctrl == MotionCmd::CtrlStopHard)
        {
            src->SetCtrlStopHard();
            state = MotionCmd::StateStopHard;
        }
        else
            state = MotionCmd::StateProgramPause;
    }
    Send(curRef.slot, curRecord);
}

// The window ends at the record in `slot`: an error the window was planned to
// stop for, or reading resumes from here.
void Interpolator_v1::EndWindow(int slot)
{
    switch (planMode)
    {
        case PlanMode::ZeroSpeed: state = MotionCmd::StateErrorZeroSpeed; break;
        case PlanMode::TravelLimit: state = LimitState(); break;
        case PlanMode::SyncImpossible: state = MotionCmd::StateErrorSync; break;
        default: state = MotionCmd::StateRead; break;
    }
    planStart = RecordRef(slot, 0);
}

void Interpolator_v1::SetUpRegion()
{
    if (state != MotionCmd::StateInterpolate)
        return;
    CalcRatio(curRecord);
    if (planMode == PlanMode::Sync && region == Region::Segment)
        CheckSpeedMode(curRecord);
    if (motorSpace)
        CalcRadius(curRecord);
    CalcTimes(curRecord);
    const MotionCmd::Data::MovePayload& m = curRecord->move;
    const double* normals = region <= Region::Segment ? m.entryNormal : m.exitNormal;
    // Blend arcs are stored as angles in the frame that turns the arc's
    // normal into +Z; the planner needs the way back to machine axes.
    double toPlane[9][3], toAxes[9][3];
    Blend::CalcRotation(normals, toPlane);
    Blend::CalcInvRotation(toPlane, toAxes);
    for (int g = 0; g < 3; ++g)
    {
        const bool hasArc = (region <= Region::Segment ? m.entryRadius[g] : m.exitRadius[g]) > Tolerance::Motion;
        if (hasArc)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) blendRotation[9 * g + 3 * r + c] = toAxes[3 * g + r][c];
    }
}

namespace
{
// What a planner reads before the engine has registered its own source: an
// empty ring that never asks for anything.
class EmptyRecordSource final : public PlannerRecordSource
{
public:
    MotionCmd::Data* Read() override { return nullptr; }
    MotionCmd::Data* Peek(int) override { return nullptr; }
    int GetBufferSize() override { return 0; }
    int GetBufferUnread() override { return 0; }
    int GetReadIdx() override { return 0; }
    int GetFreeIdx() override { return 0; }
    void SetReadIdx(int) override {}
    void FreeUnread() override {}
    int GetCtrl() override { return MotionCmd::CtrlNone; }
    int GetCtrlAbort() override { return 0; }
    bool SetCtrlPause() override { return false; }
    bool SetCtrlPauseNone() override { return false; }
    bool SetCtrlStopSoft() override { return false; }
    bool SetCtrlStopHard() override { return false; }
    int GetJogDir(double* speed) override
    {
        if (speed != nullptr) *speed = 0.0;
        return 0;
    }
    double GetSpindleRPM() override { return 0.0; }
    PlannerOutputCB GetInterpolatorOutputCB() override { return nullptr; }
};

std::atomic<PlannerRecordSource*> registeredSource { nullptr };
}

PlannerRecordSource* Interpolator_v1::DefaultSource()
{
    static EmptyRecordSource empty;
    PlannerRecordSource* s = registeredSource.load();
    return s != nullptr ? s : &empty;
}

void Interpolator_v1::SetDefaultSource(PlannerRecordSource* source) { registeredSource.store(source); }
