#include "motion/motorplan/Interpolator_v2.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
constexpr double kEps = 1e-11;
// Points collected before a window in motion is stepped: the latency between
// the axis planner and the controller, in output cycles.
constexpr int kWindowPoints = 50;
// The planner being stepped on this thread: the axis planner's output lands here.
thread_local Interpolator_v2* stepping = nullptr;

double GroupLength(const double* v, int g)
{
    return std::sqrt(v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2]);
}
}

// The engine's source as the axis planner sees it: everything passes through,
// except that its output goes to the motor window.
class Interpolator_v2::Capture final : public PlannerRecordSource
{
public:
    explicit Capture(PlannerRecordSource* s) : real(s) {}
    MotionCmd::Data* Read() override { return real->Read(); }
    MotionCmd::Data* Peek(int slot) override { return real->Peek(slot); }
    int GetBufferSize() override { return real->GetBufferSize(); }
    int GetBufferUnread() override { return real->GetBufferUnread(); }
    int GetReadIdx() override { return real->GetReadIdx(); }
    int GetFreeIdx() override { return real->GetFreeIdx(); }
    void SetReadIdx(int slot) override { real->SetReadIdx(slot); }
    void FreeUnread() override { real->FreeUnread(); }
    int GetCtrl() override { return real->GetCtrl(); }
    int GetCtrlAbort() override { return real->GetCtrlAbort(); }
    bool SetCtrlPause() override { return real->SetCtrlPause(); }
    bool SetCtrlPauseNone() override { return real->SetCtrlPauseNone(); }
    bool SetCtrlStopSoft() override { return real->SetCtrlStopSoft(); }
    bool SetCtrlStopHard() override { return real->SetCtrlStopHard(); }
    int GetJogDir(double* speed) override { return real->GetJogDir(speed); }
    double GetSpindleRPM() override { return real->GetSpindleRPM(); }
    bool SpindleReverse() override { return real->SpindleReverse(); }
    bool SpindleStop() override { return real->SpindleStop(); }
    PlannerOutputCB GetInterpolatorOutputCB() override
    {
        return real->GetInterpolatorOutputCB() != nullptr ? &Interpolator_v2::CaptureOutput : nullptr;
    }

private:
    PlannerRecordSource* real;
};

Interpolator_v2::Interpolator_v2(PlannerRecordSource* s)
    : source(s), capture(new Capture(s)), axis(capture.get()), motor(new MotorInterpolator())
{
    motor->axisBacklash = true;
}

Interpolator_v2::~Interpolator_v2() = default;

bool Interpolator_v2::CaptureOutput(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
{
    return stepping != nullptr && stepping->Take(slot, record, positions, backlashOnly);
}

int Interpolator_v2::SwitchState()
{
    engineOutput = source->GetInterpolatorOutputCB();
    stepping = this;
    axis.SwitchState();
    stepping = nullptr;

    const int s = axis.state.load();
    if (sendFailed)
        axis.state = MotionCmd::StateErrorConnection;
    else if (limitStop)
        axis.state = MotionCmd::StateErrorMachineLimit;
    else if (s == MotionCmd::StateStopHard)
        started = false;  // what was not sent is dropped
    else if (started && s != MotionCmd::StateRead && s != MotionCmd::StateInterpolate && s != MotionCmd::StateIdle)
    {
        // Paused, stopped, finished or ended in error: whatever the axis
        // planner produced up to here still goes out, and comes to rest.
        if (motor->index > 1) StepWindow(2);
        if (sendFailed) axis.state = MotionCmd::StateErrorConnection;
    }
    return axis.state.load();
}

bool Interpolator_v2::Take(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
{
    if (record != nullptr && record->type == MotionCmd::Begin) return Start(slot, record, positions);
    if (! started || limitStop) return ! sendFailed;
    if (backlashOnly)
    {
        // A backlash change is reported at rest: the motion before it goes first.
        if (motor->index > 1) StepWindow(2);
        return ! sendFailed && engineOutput != nullptr && engineOutput(slot, record, motorPosition, true);
    }
    const double values[9] = {};
    const int ref[2] = { slot, ExtraIndexOf(slot, record) };
    const int before = motor->index;
    if (motor->AnalyzeNewPoint(positions, values, ref, 0))
    {
        limitStop = ! motor->WindowOverflow();
        StepWindow(2);
        return ! sendFailed;
    }
    // Where the axis planner has come to rest the window ends at rest. In
    // motion it ends after a few cycles' points, so the controller is fed
    // steadily and a pause or stop reaches the axis planner within that many
    // cycles, not after the whole path up to the next rest.
    if (motor->WindowFull() || motor->index > kWindowPoints)
        StepWindow(3);
    else if (motor->index > before && axis.pathSpeed <= kEps)
        StepWindow(2);
    return ! sendFailed;
}

bool Interpolator_v2::Start(int slot, MotionCmd::Data* record, double* positions)
{
    limitStop = sendFailed = false;
    motor->Init();
    motor->axisBacklash = true;
    motor->peekRecord = nullptr;
    // Every point the axis planner hands over is final: release them all.
    motor->stopRef = { INT_MAX, INT_MAX, 0 };
    double motors[9];
    if (! motor->testKinematics_inverse(positions, motors))
    {
        limitStop = true;
        started = false;
        return true;
    }
    const double values[9] = {};
    const int ref[2] = { slot, 0 };
    motor->addInitialPoint(motors, values, ref, 0);
    std::copy(motors, motors + 9, motorPosition);
    std::copy(motors, motors + 9, lastSent);
    std::fill(axisVelocity, axisVelocity + 9, 0.0);
    std::fill(axisAccel, axisAccel + 9, 0.0);
    measuredSpeed = 0.0;
    started = true;
    return engineOutput != nullptr && engineOutput(slot, record, motorPosition, false);
}

void Interpolator_v2::StepWindow(int planMode)
{
    MotorInterpolator& m = *motor;
    m.index -= 1;
    m.firstInterval = false;
    m.planMode = planMode;
    m.CalcEndVelocity();
    m.index = 0;
    m.timeTotal = 0.0;
    while (! sendFailed && m.IncreaseInterpolationInterval())
        if (m.Interpolate() && ! Send(m.pointRef[m.index], m.baseMotor.data())) sendFailed = true;
    // The window's last point, when the last cycle ended before reaching it.
    if (! sendFailed && ! std::equal(lastSent, lastSent + 9, m.baseMotor.begin()))
        if (! Send(m.pointRef[m.index], m.baseMotor.data())) sendFailed = true;
    m.ReSet();
}

bool Interpolator_v2::Send(const MotorPointRef& ref, const double* motors)
{
    const double cycle = SettingsDataInstance.cycleTime;
    for (int i = 0; i < 9; ++i)
    {
        const double v = (motors[i] - lastSent[i]) / cycle;
        axisAccel[i] = (v - axisVelocity[i]) / cycle;
        axisVelocity[i] = v;
    }
    measuredSpeed = std::max({ GroupLength(axisVelocity, 0), GroupLength(axisVelocity, 1), GroupLength(axisVelocity, 2) });
    std::copy(motors, motors + 9, lastSent);
    std::copy(motors, motors + 9, motorPosition);
    return engineOutput != nullptr && engineOutput(ref.slot, RecordOf(ref), motorPosition, false);
}

int Interpolator_v2::ExtraIndexOf(int slot, const MotionCmd::Data* record)
{
    MotionCmd::Data* main = source->Peek(slot);
    if (main == nullptr || record == main) return 0;
    for (int k = 0; k < main->DataExCount(); ++k)
        if (main->DataEx(k) == record) return k + 1;
    return 0;
}

MotionCmd::Data* Interpolator_v2::RecordOf(const MotorPointRef& ref)
{
    MotionCmd::Data* main = source->Peek(ref.slot);
    if (main == nullptr || ref.exIndex <= 0) return main;
    return ref.exIndex - 1 < main->DataExCount() ? main->DataEx(ref.exIndex - 1) : main;
}
