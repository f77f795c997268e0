// Coming to rest on request: the current record is cut at the position
// reached, so that what is left of it starts there, and a deceleration to
// rest is planned from the current speed; and resuming from rest.
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/SharedOverride.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

double Distance3(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void ClearEntry(MotionCmd::Data::MovePayload& m, int g)
{
    m.entryLength[g] = m.entryRadius[g] = m.entryStartAngle[g] = m.entryEndAngle[g] = m.entrySweep[g] = 0.0;
    for (int j = 0; j < 3; ++j)
        m.entryPoint[3 * g + j] = m.entryCenter[3 * g + j] = m.entryNormal[3 * g + j] = 0.0;
}

void ClearExit(MotionCmd::Data::MovePayload& m, int g)
{
    m.exitLength[g] = m.exitRadius[g] = m.exitStartAngle[g] = m.exitEndAngle[g] = m.exitSweep[g] = 0.0;
    for (int j = 0; j < 3; ++j)
        m.exitPoint[3 * g + j] = m.exitCenter[3 * g + j] = m.exitNormal[3 * g + j] = 0.0;
}
}

void Interpolator_v1::CutRecord()
{
    if (!IsMove(curRecord))
        return;
    MotionCmd::Data::MovePayload& m = curRecord->move;
    if (region > Region::Last)
    {
        // The record has been travelled to its end: nothing of it is left.
        for (int g = 0; g < 3; ++g)
        {
            m.length[g] = 0.0;
            ClearEntry(m, g);
            ClearExit(m, g);
        }
        recordCut = false;
        return;
    }
    const double bk = m.regionEnd[region];
    double total[3];
    CalcTotalDistance(curRecord, total);
    for (int g = 0; g < 3; ++g)
    {
        const double Lg = total[g];
        if (Lg <= Tolerance::Motion)
            continue;
        const double* pos = axisPosition + 3 * g;
        if (g == 0 && curRecord->type == MotionCmd::MoveArc)
        {
            if (std::fabs(arcAngle[1] - m.angleEnd) > Tolerance::Motion)
            {
                const int w = ((2 - m.plane) % 3 + 3) % 3;
                m.angle -= arcAngle[1] - m.angleStart;
                m.angleStart = arcAngle[1];
                const double h = m.position[w] - axisPosition[w];
                m.length[0] = std::sqrt(m.radius * m.angle * m.radius * m.angle + h * h);
                if (std::fabs(m.angle) > Tolerance::Motion)
                    m.dirStart[w] = h / m.length[0];
            }
            else
                m.length[0] = m.angle = 0.0, m.angleStart = arcAngle[1];
        }
        else if (bk - Tolerance::Motion >= (Lg - m.exitLength[g]) / Lg)
            m.length[g] = 0.0;
        else if (bk - Tolerance::Motion > m.entryLength[g] / Lg)
        {
            m.length[g] = Distance3(pos, m.position + 3 * g);
            // Rounding left at the end point is no distance to travel.
            if (m.length[g] <= 1e-9 && m.exitLength[g] <= Tolerance::Motion)
            {
                m.length[g] = 0.0;
                std::memcpy(axisPosition + 3 * g, m.position + 3 * g, 3 * sizeof(double));
            }
        }
        if (m.entryRadius[g] > Tolerance::Motion)
        {
            if (std::fabs(arcAngle[3 * g] - m.entryEndAngle[g]) > Tolerance::Motion)
            {
                m.entrySweep[g] -= arcAngle[3 * g] - m.entryStartAngle[g];
                m.entryStartAngle[g] = arcAngle[3 * g];
                m.entryLength[g] = std::fabs(m.entrySweep[g]) * m.entryRadius[g];
            }
            else
                m.entryLength[g] = 0.0;
        }
        else if (region <= Region::EntryLast && m.entryLength[g] / Lg >= bk - Tolerance::Motion)
            m.entryLength[g] = Distance3(pos, m.entryPoint + 3 * g);
        else
            m.entryLength[g] = 0.0;
        if (m.entryLength[g] < Tolerance::Motion)
            ClearEntry(m, g);
        if (m.exitRadius[g] > Tolerance::Motion && std::fabs(arcAngle[3 * g + 2] - m.exitEndAngle[g]) > Tolerance::Motion)
        {
            m.exitSweep[g] -= arcAngle[3 * g + 2] - m.exitStartAngle[g];
            m.exitStartAngle[g] = arcAngle[3 * g + 2];
            m.exitLength[g] = std::fabs(m.exitSweep[g]) * m.exitRadius[g];
        }
        else if (m.exitRadius[g] > Tolerance::Motion)
            m.exitLength[g] = 0.0;
        if (m.exitLength[g] < Tolerance::Motion)
            ClearExit(m, g);
    }
    CalcTotalDistance(curRecord, total);
    recordCut = total[0] > Tolerance::Motion || total[1] > Tolerance::Motion || total[2] > Tolerance::Motion;
}

void Interpolator_v1::StepPlanStartBack()
{
    const int size = src->GetBufferSize();
    if (curRef.exIndex != 0)
        planStart = RecordRef(curRef.slot, curRef.exIndex - 1);
    else if (curRef.slot == src->GetFreeIdx())
        planStart = RecordRef((curRef.slot - 1 + size) % size, 0);
    else
    {
        const int prev = (curRef.slot - 1 + size) % size;
        planStart = RecordRef(prev, ExCountOf(prev));
    }
}

void Interpolator_v1::AnalyzePause()
{
    CutRecord();
    StepPlanStartBack();
}

// Plans the deceleration to rest from the current speed along the records
// after `planStart`: no region may speed up, and each slows down as much as
// its deceleration limit allows until the speed is zero.
void Interpolator_v1::CalcSpeedPause()
{
    const int size = src->GetBufferSize();
    double c = pathSpeed;
    if (c <= Tolerance::Motion)
    {
        // Already at rest: the stop is complete where the machine stands.
        planEnd = curRef;
        state = MotionCmd::StateInterpolate;
        return;
    }
    curRef = planStart;
    if (curRef.slot == src->GetFreeIdx())
        curRef.exIndex = curExCount = 0;
    else
        curExCount = ExCountOf(curRef.slot);
    MotionCmd::Data* r = nullptr;
    bool inPlan = true;
    // Bounded by the ring: a stop never plans past the records held.
    for (int guard = 0; c > Tolerance::Motion && guard <= 2 * size; ++guard)
    {
        ReadNextPoint(r, &curRef, curExCount);
        if (r == nullptr)
        {
            state = MotionCmd::StateErrorConnection;
            return;
        }
        if (r->type == MotionCmd::End)
            break;
        if (!IsMove(r))
            continue;
        CalcRegions(r);
        CalcLimitRegions(r);
        MotionCmd::Data::MovePayload& m = r->move;
        bool cannotSlow = false;
        for (int k = 0; k < Region::Count; ++k)
            if (m.decelerationMax[k] < Tolerance::Motion)
            {
                m.velocityEnd[k] = 0.0;
                cannotSlow = true;
            }
        if (cannotSlow)
        {
            c = 0.0;
            break;
        }
        const double L = GetLengthMax(r);
        for (int k = 0; k < Region::Count; ++k)
        {
            m.velocityMax[k] = c;
            const double Lk = RegionFraction(r, k) * L;
            const double q = c * c - 2.0 * m.decelerationMax[k] * Lk;
            const double reach = q >= 0.0 ? std::sqrt(q) : 0.0;
            // Inside the planned window a lower planned speed (a corner the
            // machine must stop at) stays; beyond it nothing is planned yet
            // and the stop decelerates at the full rate.
            if (!inPlan || Lk <= Tolerance::Motion || reach < m.velocityEnd[k])
                m.velocityEnd[k] = Lk <= Tolerance::Motion ? std::min(c, inPlan ? m.velocityEnd[k] : c) : reach;
            c = m.velocityEnd[k];
        }
        if (curRef == plannedTo)
            inPlan = false;
    }
    planEnd = curRef;
    state = MotionCmd::StateInterpolate;
    needRegion = true;
    region = Region::Done;
    curRef = planStart;
    curRecord = RecordAt(planStart);
    if (planStart.slot == src->GetFreeIdx())
        curRef.exIndex = curExCount = 0;
    else
        curExCount = ExCountOf(planStart.slot);
}

void Interpolator_v1::InitPause()
{
    const bool programPause = state == MotionCmd::StateProgramPause;
    backlash.InitPause();
    if (!programPause && planMode == PlanMode::Sync && region == Region::Segment)
    {
        // A synchronised move paused where it stood: it goes on from there
        // once the spindle runs again, without a new plan.
        pathSpeed = pathAccel = prevStepTime = 0.0;
        for (int i = 0; i < 9; ++i) axisVelocity[i] = axisAccel[i] = axisAccelTangent[i] = axisAccelNormal[i] = 0.0;
        feedOverride = SharedOverride::Load(settings->speedFeedOverride);
        traverseOverride = TraverseOverrideNow();
        needRegion = false;
        state = MotionCmd::StateInterpolate;
        return;
    }
    analyzeRef = programPause ? curRef : planStart;
    for (double& d : lookDist) d = 0.0;
    for (double& d : lookStop) d = 0.0;
    pathSpeed = pathAccel = prevStepTime = 0.0;
    for (int i = 0; i < 9; ++i) axisVelocity[i] = axisAccel[i] = axisAccelTangent[i] = axisAccelNormal[i] = 0.0;
    feedOverride = SharedOverride::Load(settings->speedFeedOverride);
    traverseOverride = TraverseOverrideNow();
    needRegion = true;
    if (GetLengthMax(curRecord) < Tolerance::Motion)
        planStart = analyzeRef = curRef;
    if (programPause)
    {
        analyzeLimit = analyzeRef.slot;
        src->SetReadIdx((curRef.slot + 1) % src->GetBufferSize());
    }
    analyzeExCount = ExCountOf(analyzeRef.slot);
    if (!programPause && nextRecord != nullptr && nextRecord->type == MotionCmd::End)
    {
        analyzeRef = RecordRef(nextRecord->slot, 0);
        state = MotionCmd::StateRead;
        planMode = planModeSaved = PlanMode::Collect;
        Analyze();
        return;
    }
    state = MotionCmd::StateRead;
    planMode = planModeSaved = PlanMode::Collect;
}

// A changed override re-plans the window from the position reached, when the
// window was planned to end at rest or at a point from which a stop is still
// possible; other windows take the new factors at their next planning.
void Interpolator_v1::AnalyzeSpeedOverride()
{
    const int saved = planModeSaved;
    if (saved != PlanMode::StopAtCursor && saved != PlanMode::PlanAhead && saved != PlanMode::ProgramEnd)
        return;
    CutRecord();
    if (GetLengthMax(curRecord) > Tolerance::Motion)
        StepPlanStartBack();
    else
        planStart = curRef;
    planMode = saved;
    CalcSpeed(planStart, saved == PlanMode::PlanAhead ? analyzeRef : planEnd);
}
