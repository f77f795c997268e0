// The motor window's life: filled with the axis planner's points, planned to
// rest at its newest point, stepped one output cycle per step, and handed on
// (its held-back tail, or the point it came to rest on) to the next window.
#include "motion/motorplan/Interpolator_v2.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <cmath>

namespace
{
// Points collected before a window in motion is stepped: the latency between
// the axis planner and the controller, in output cycles.
constexpr int kWindowPoints = 50;
}

void Interpolator_v2::AddPoint(const double* positions, const double* values, const int* ref, int region, double pathSpeed)
{
    const int before = motor->index;
    if (motor->AnalyzeNewPoint(positions, values, ref, region))
    {
        limitStop = ! motor->WindowOverflow();
        BeginWindow(false);
        return;
    }
    // Where the axis planner has come to rest the window ends at rest. In
    // motion it ends after a few cycles' points, so the controller is fed
    // steadily and a pause or stop reaches the axis planner within that many
    // cycles, not after the whole path up to the next rest.
    if (motor->WindowFull() || motor->index > tailPoints + kWindowPoints)
        BeginWindow(true);
    else if (motor->index > before && pathSpeed <= Tolerance::Motion)
        BeginWindow(false);
}

void Interpolator_v2::BeginWindow(bool inMotion)
{
    MotorInterpolator& m = *motor;
    const int last = m.index - 1;
    // In motion the newest points are held back: the window is planned to
    // rest at its newest point, so every motor can still stop in time whatever
    // the path does after it, but only the points before the held-back tail
    // are stepped. With a tail as long as the longest stop, that rest never
    // shows in the motion.
    const int upTo = inMotion ? last - tailPoints : last;
    if (upTo < 1) return;
    std::copy(m.pointVel.begin(), m.pointVel.begin() + last + 1, windowSpeeds.begin());
    m.index = last;
    m.firstInterval = false;
    m.planMode = PlanMode::StopAtCursor;
    m.CalcEndVelocity();
    m.index = 0;
    m.timeTotal = 0.0;
    m.lastIndex = upTo;
    windowLast = last;
    windowUpTo = upTo;
    windowEntered = 0;
    planMode = inMotion ? PlanMode::PlanAhead : limitStop ? PlanMode::TravelLimit : ! RunGoesOn(axis.state.load()) ? PlanMode::ProgramEnd : PlanMode::Collect;
    motorActive = 1;
    windowStepping = true;
}

void Interpolator_v2::MotorInterpolate()
{
    MotorInterpolator& m = *motor;
    while (m.IncreaseInterpolationInterval())
    {
        // Every segment entered, also one passed within a cycle, may turn a motor.
        for (; windowEntered < m.index; ++windowEntered)
            if (! GetDataBacklashMotors(windowEntered + 1))
            {
                sendFailed = true;
                return;
            }
        if (m.Interpolate())
        {
            SendPosition(true);
            return;
        }
    }
    SendPosition(false);
}

void Interpolator_v2::CutWindow()
{
    MotorInterpolator& m = *motor;
    if (motorActive != 1) return;
    // Finish the interval being stepped: its end is a window point, where
    // the window can start again.
    while (m.intervalTime - m.elapsed >= Tolerance::Motion)
    {
        if (m.Interpolate() && ! Send(m.pointRef[m.arrivalCycle ? m.index - 1 : m.index], m.baseMotor.data()))
        {
            sendFailed = true;
            return;
        }
    }
    m.KeepFrom(m.index, windowLast, windowSpeeds.data() + m.index + 1);
    m.ringOldest = source->GetFreeIdx();
    motorActive = 0;
    windowStepping = false;
    FlushQueued(false);
}

void Interpolator_v2::FlushQueued(bool mayEnd)
{
    size_t k = 0;
    for (; k < queued.size() && motorActive == 0 && ! limitStop; ++k)
    {
        const QueuedPoint& q = queued[k];
        if (mayEnd)
            AddPoint(q.position, q.values, q.ref, q.region, q.pathSpeed);
        else if (motor->AnalyzeNewPoint(q.position, q.values, q.ref, q.region))
            limitStop = ! motor->WindowOverflow();
    }
    queued.erase(queued.begin(), queued.begin() + static_cast<long>(k));
}

void Interpolator_v2::DropWindow()
{
    motorActive = 0;
    planMode = PlanMode::Collect;
    windowStepping = false;
    finishing = false;
    queued.clear();
}

int Interpolator_v2::TailPoints() const
{
    // Points enough for the slowest-stopping motor to stop from its top
    // speed: each point is one cycle of motion at most, and a stop from v
    // covers as much way as v / (2 d) seconds at v. A fifth more for safety.
    const PlannerSettings& s = *axis.settings;
    double cycles = 0.0;
    for (int i = 0; i < 9; ++i)
        if (s.motorMaxSpeed[i] > Tolerance::Motion && s.motorMaxDeceleration[i] > Tolerance::Motion && s.cycleTime > Tolerance::Motion)
            cycles = std::max(cycles, 1.2 * s.motorMaxSpeed[i] / (2.0 * s.motorMaxDeceleration[i] * s.cycleTime));
    const double limit = MotorInterpolator::kWindowSize / 4;
    return static_cast<int>(std::clamp(std::ceil(cycles) + 10.0, 10.0, limit));
}
