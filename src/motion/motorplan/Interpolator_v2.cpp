/*
 * Runs the axis planner step by step and diverts the points it produces into the motor window,
 * whose motor positions Send passes to the engine. The output callback carries no object, so a
 * StepScope names the receiving planner in `stepping` while the axis planner works, and
 * CaptureOutput hands each point from there to Take. Take starts a run on a Begin record, adds
 * later points to the window, or queues them while a window is being stepped. When the outermost
 * scope closes, AfterStep decides from the axis state whether what is left is dropped or brought
 * to rest. Begin has to come first, because Start sets the positions, backlash and flags that
 * later points are measured against.
 */
#include "motion/motorplan/Interpolator_v2.h"
#include "motion/planner/PlannerSettings.h"
#include "core/Tolerance.h"
#include "core/BacklashType.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The planner being stepped on this thread: the axis planner's output lands here.
thread_local Interpolator_v2* stepping = nullptr;

// `g` picks three consecutive entries of a nine-entry array, so it must be 0..2: g = 1 reads v[3],
// v[4] and v[5]. Values 3, 4, 0 give 5.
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
    Capture(PlannerRecordSource* s, const Interpolator_v2* o) : real(s), owner(o) {}
    MotionCmd::Data* Read() override { return real->Read(); }
    MotionCmd::Data* Peek(int slot) override { return real->Peek(slot); }
    int GetBufferSize() override { return real->GetBufferSize(); }
    int GetBufferUnread() override { return real->GetBufferUnread(); }
    int GetReadIdx() override { return real->GetReadIdx(); }
    int GetFreeIdx() override { return real->GetFreeIdx(); }
    void SetReadIdx(int slot) override { real->SetReadIdx(slot); }
    void FreeUnread() override { real->FreeUnread(); }
    int GetCtrl() override { return real->GetCtrl(); }
    // Hiding the word from the axis planner does not lose it: CheckCtrl reads it from the real
    // source on its own.
    int GetCtrlAbort() override { return owner->AxisSeesAbort() ? real->GetCtrlAbort() : 0; }
    bool SetCtrlPause() override { return real->SetCtrlPause(); }
    bool SetCtrlPauseNone() override { return real->SetCtrlPauseNone(); }
    bool SetCtrlStopSoft() override { return real->SetCtrlStopSoft(); }
    bool SetCtrlStopHard() override { return real->SetCtrlStopHard(); }
    int GetJogDir(double* speed) override { return real->GetJogDir(speed); }
    double GetSpindleRPM() override { return real->GetSpindleRPM(); }
    bool SpindleReverse() override { return real->SpindleReverse(); }
    bool SpindleStop() override { return real->SpindleStop(); }
    const PlannerSettings* GetPlannerSettings() override { return real->GetPlannerSettings(); }
    PlannerOutputCB GetInterpolatorOutputCB() override
    {
        // A null callback stays null, so the axis planner still sees that there is no output
        // instead of a capture that leads nowhere.
        return real->GetInterpolatorOutputCB() != nullptr ? &Interpolator_v2::CaptureOutput : nullptr;
    }

private:
    PlannerRecordSource* real;
    const Interpolator_v2* owner;
};

// Scopes may nest, since one wrapped step can be entered while another runs. The previous planner
// is remembered and put back, and the end-of-step check waits for the outermost scope, so the
// window is not ended or dropped in the middle of an axis step.
class Interpolator_v2::StepScope
{
public:
    explicit StepScope(Interpolator_v2* p) : planner(p), outer(stepping) { stepping = p; }
    ~StepScope()
    {
        stepping = outer;
        if (outer == nullptr) planner->AfterStep();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    Interpolator_v2* planner;
    Interpolator_v2* outer;
};

// The initialisers depend on the member order in the class: `capture` is declared before `axis`,
// so it exists when `axis` takes its pointer and is destroyed only after `axis`.
Interpolator_v2::Interpolator_v2(PlannerRecordSource* s)
    : source(s), capture(new Capture(s, this)), axis(capture.get()), motor(new MotorInterpolator())
{
    axis.motorSpace = true;
    motor->settings = axis.settings;
    motor->axisBacklash = false;
    // Allocated once here, never while the machine moves: the axis planner
    // hands over a few points per step at most.
    windowSpeeds.assign(MotorInterpolator::kWindowSize, 0.0);
    queued.reserve(256);
}

void Interpolator_v2::SetSettings(const PlannerSettings* record)
{
    axis.SetSettings(record);
    // Taken from `axis` and not from `record`, so both planners work with whatever settings
    // pointer the axis planner holds after the call.
    motor->settings = axis.settings;
}

Interpolator_v2::~Interpolator_v2()
{
    CloseTrace();
}

// A state not listed here counts as the end of the run: it closes the traces and makes AfterStep
// bring the remaining points to rest. The pause states are listed, so a resumed run goes on
// writing the same trace files.
bool Interpolator_v2::RunGoesOn(int state)
{
    return state == MotionCmd::StateIdle || state == MotionCmd::StateRead || state == MotionCmd::StateInterpolate ||
           state == MotionCmd::StateProgramPause || state == MotionCmd::StatePaused;
}

// A held pause outranks the window, and the window outranks the axis planner. If the axis planner
// has already reached its end while the last window is stepped, callers still get StateInterpolate
// until `windowStepping` is cleared.
int Interpolator_v2::GetState() const
{
    // Loaded once, so the value tested is the value returned even if the engine thread clears it
    // in between from another thread's point of view.
    const int held = heldState.load();
    if (held != 0) return held;
    return windowStepping ? static_cast<int>(MotionCmd::StateInterpolate) : axis.state.load();
}

void Interpolator_v2::SetState(int s)
{
    // GetState looks at the held pause first; left set, it would hide the forced state.
    heldState = 0;
    DropWindow();
    // A forced state ends the run's limit too: left pending, the limit would
    // be reported again on the next step, over the engine's Finish.
    limitStop = false;
    axis.state = s;
    // With `started` false, Take ignores points until the next Begin record.
    if (s != MotionCmd::StateRead && s != MotionCmd::StateInterpolate) started = false;
    if (! RunGoesOn(s)) CloseTrace();
}

Interpolator_v2::LimitStop Interpolator_v2::GetLimitStop() const
{
    if (motorLimitStop.motor) return motorLimitStop;
    const Backlash& b = axis.backlash;
    return { b.limitAxis, b.limitSide, b.limitLine, false };
}

double Interpolator_v2::backlashNow(int motorIndex) const
{
    return motorIndex >= 0 && motorIndex < 9 ? backlashNowMotors[motorIndex] : 0.0;
}

double Interpolator_v2::backlashPlay(int motorIndex) const
{
    return motorIndex >= 0 && motorIndex < 9 ? backlashPlayMotors[motorIndex] : 0.0;
}

bool Interpolator_v2::OpenTrace(const std::string& folder)
{
    // The old files and folder are given up before the new folder is checked, so a failed call
    // leaves tracing off and does not fall back to the earlier folder.
    CloseTrace();
    traceFolder.clear();
    if (folder.empty()) return true;
    // Never the working directory: only a folder that exists is taken.
    std::FILE* probe = std::fopen((folder + "/.").c_str(), "r");
    if (probe == nullptr) return false;
    std::fclose(probe);
    traceFolder = folder;
    return true;
}

void Interpolator_v2::CloseTrace()
{
    if (traceFile != nullptr) std::fclose(traceFile);
    traceFile = nullptr;
    motor->CloseTrace();
}

void Interpolator_v2::OpenTraceFiles()
{
    CloseTrace();
    if (traceFolder.empty()) return;
    traceFile = std::fopen((traceFolder + "/test.txt").c_str(), "w");
    // A trace that cannot be written is no reason to stop the machine.
    if (traceFile != nullptr) std::setvbuf(traceFile, nullptr, _IOFBF, 1 << 16);
    motor->OpenTrace(traceFolder + "/test_V.txt");
}

bool Interpolator_v2::CaptureOutput(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
{
    return stepping != nullptr && stepping->Take(slot, record, positions, backlashOnly);
}

int Interpolator_v2::SwitchState()
{
    // Fetched again on each step, so a changed engine callback takes effect from the next one.
    engineOutput = source->GetInterpolatorOutputCB();
    if (! CheckCtrl(static_cast<MotionCmd::Ctrl>(source->GetCtrl()))) return GetState();
    if (motorActive == 1)
    {
        MotorInterpolate();
        // No StepScope is opened on this path, so the end-of-step check is called directly.
        AfterStep();
        return GetState();
    }
    {
        // The inner block closes the scope before GetState is read, so the state returned already
        // includes what AfterStep changed.
        StepScope scope(this);
        axis.SwitchState();
    }
    return GetState();
}

bool Interpolator_v2::CheckCtrlAbort(unsigned int abort)
{
    // WindowAbort answers true when the step is spent, the opposite of this method's result, hence
    // the negation.
    if (! AxisSeesAbort()) return ! WindowAbort(static_cast<int>(abort));
    StepScope scope(this);
    return axis.CheckCtrlAbort(abort);
}

void Interpolator_v2::ReadNewPoint()
{
    StepScope scope(this);
    axis.ReadNewPoint();
}

bool Interpolator_v2::AnalyzeNextPoint()
{
    StepScope scope(this);
    return axis.AnalyzeNextPoint();
}

void Interpolator_v2::CheckEndPoint()
{
    StepScope scope(this);
    axis.CheckEndPoint();
}

void Interpolator_v2::Interpolate()
{
    StepScope scope(this);
    axis.Interpolate();
}

void Interpolator_v2::InterpolateNextRegion()
{
    StepScope scope(this);
    axis.InterpolateNextRegion();
}

void Interpolator_v2::AnalyzeSpeedOverride()
{
    StepScope scope(this);
    axis.AnalyzeSpeedOverride();
}

bool Interpolator_v2::CheckCtrl(MotionCmd::Ctrl ctrl)
{
    if (heldState != 0)
    {
        HeldStep(ctrl);
        return false;
    }
    if (motorActive == 1)
    {
        // Tested before the abort word, so a hard stop wins when both are present in the same
        // step.
        if (ctrl == MotionCmd::CtrlStopHardBegin || ctrl == MotionCmd::CtrlStopHard)
        {
            // A hard stop drops what was not sent, at once.
            source->SetCtrlStopHard();
            SetState(MotionCmd::StateStopHard);
            CloseTrace();
            return false;
        }
        if (WindowAbort(source->GetCtrlAbort())) return false;
        // Motion already on its way to rest takes no new override, pause or soft stop. The hard
        // stop and the abort word are handled above and still act.
        if (! finishing && ! limitStop && ! Braking())
        {
            FollowFeedOverride();
            if (WindowRequest(ctrl)) return false;
        }
        return true;
    }
    if (WindowAbort(source->GetCtrlAbort())) return false;
    if (started && (axis.state == MotionCmd::StateRead || axis.state == MotionCmd::StateInterpolate))
    {
        FollowFeedOverride();
        if (WindowRequest(ctrl)) return false;
    }
    // Everything else (a hard stop between windows, the axis planner's own
    // pause and stop states) is the axis planner's, in its step.
    return true;
}

void Interpolator_v2::Init(PlannerOutputCB callback)
{
    // Set before the axis planner starts, because the Begin record's output arrives in Start,
    // which sends through this callback.
    engineOutput = callback;
    StepScope scope(this);
    axis.Init(callback != nullptr ? &Interpolator_v2::CaptureOutput : nullptr);
}

void Interpolator_v2::InitPause()
{
    if (heldState != 0)
    {
        heldState = 0;
        return;
    }
    // A resume with no pause in force falls through here without effect.
    const int s = axis.state.load();
    if (s != MotionCmd::StateProgramPause && s != MotionCmd::StatePaused) return;
    StepScope scope(this);
    axis.InitPause();
}

void Interpolator_v2::AnalyzePause()
{
    if (motorActive == 1 || motor->index > 1)
    {
        CutWindow();
        // Cutting finishes the interval being stepped and so sends points. A refusal on the way is
        // turned into the error state here, because this method opens no StepScope that would run
        // AfterStep.
        if (sendFailed)
        {
            axis.state = MotionCmd::StateErrorConnection;
            started = false;
        }
        return;
    }
    axis.AnalyzePause();
}

void Interpolator_v2::UpdateInterpolationStatus()
{
    // A mode outside the range leaves the motor interpolator's last one in place. The test relies
    // on the PlanMode values being ordered.
    if (planMode >= PlanMode::StopAtCursor && planMode <= PlanMode::AbortStop) motor->planMode = planMode;
}

// Runs after every step of either kind, so it has to give the right answer repeatedly. A refused
// output is looked at first, then a hard stop or idle, and only then the ends that let the
// remaining motion run out.
void Interpolator_v2::AfterStep()
{
    const int s = axis.state.load();
    if (sendFailed)
    {
        DropWindow();
        axis.state = MotionCmd::StateErrorConnection;
    }
    else if (s == MotionCmd::StateStopHard || s == MotionCmd::StateIdle)
    {
        DropWindow();
        started = false;  // what was not sent is dropped
    }
    else if (heldState == 0 && (limitStop || (started && (! RunGoesOn(s) || s == MotionCmd::StateProgramPause || s == MotionCmd::StatePaused))))
    {
        // Paused, stopped, finished, at a limit or ended in error: whatever
        // the axis planner produced up to here still goes out, and comes to
        // rest; the end is reported once it has.
        if (motorActive == 0 && ! queued.empty()) FlushQueued(false);
        // The queue is emptied first with no window allowed to begin among its points, so they
        // come to rest together with this window. `motorActive` is tested again because a window
        // may have been started since.
        if (motorActive == 0 && motor->index > 1) BeginWindow(false);
        // Recomputed on each step: it stays true while the last window is stepped and drops back
        // once `motorActive` returns to 0, which is also when a limit stop can be reported below.
        finishing = motorActive == 1;
        if (motorActive == 0 && limitStop) EndAtLimit();
        if (sendFailed) axis.state = MotionCmd::StateErrorConnection;
    }
    // Asks GetState and not `s`: with the axis planner finished but its last window still being
    // stepped, the run reads as interpolating and the trace stays open for the remaining points.
    if (! RunGoesOn(GetState())) CloseTrace();
}

bool Interpolator_v2::Take(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
{
    if (record != nullptr && record->type == MotionCmd::Begin) return Start(slot, record, positions);
    // Backlash is the motors' here: the axis planner reports none of its own.
    if (! started || limitStop || backlashOnly) return ! sendFailed;
    const int ref[2] = { slot, ExtraIndexOf(slot, record) };
    // A non-empty queue is reason enough to queue, even with no window being stepped; a point
    // added directly would overtake the earlier ones. Speed, region and arc angles are copied now
    // because the axis planner moves on before the point is used.
    if (motorActive == 1 || ! queued.empty())
    {
        QueuedPoint q {};
        std::copy(positions, positions + 9, q.position);
        std::copy(axis.arcAngle, axis.arcAngle + 9, q.values);
        q.ref[0] = ref[0];
        q.ref[1] = ref[1];
        q.region = axis.region;
        q.pathSpeed = axis.pathSpeed;
        queued.push_back(q);
        return true;
    }
    AddPoint(positions, axis.arcAngle, ref, axis.region, axis.pathSpeed);
    return ! sendFailed;
}

// Clears what the last run left, places the motors at the start position and offers that position
// to the engine. The result tells the axis planner whether the start was accepted.
bool Interpolator_v2::Start(int slot, MotionCmd::Data* record, double* positions)
{
    limitStop = sendFailed = false;
    DropWindow();
    motor->Init();
    tailPoints = TailPoints();
    lastOverride = axis.settings->speedFeedOverride;
    motor->ringSize = source->GetBufferSize();
    motor->ringOldest = slot;
    motor->axisBacklash = false;
    motor->recordSource = source;
    motorLimitStop = LimitStop {};
    // Every point the axis planner hands over is final: release them all.
    motor->stopRef = { INT_MAX, INT_MAX, 0 };
    double motors[9];
    if (! motor->testKinematics_inverse(positions, motors))
    {
        // Returning true keeps the axis planner from taking this for a refused output; `limitStop`
        // then makes AfterStep end the run at a limit.
        limitStop = true;
        started = false;
        return true;
    }
    // The play the controller reports at the start: the motors start on the
    // side it says, and with type 2 the commanded positions leave it out.
    const PlannerSettings& st = *axis.settings;
    for (int i = 0; i < 9; ++i)
    {
        // The reported play may be partial, while the side is either near 0 or the full configured
        // value. With 0.1 configured and 0.04 reported, the play starts at 0.04 and the side at
        // 0.1; under the Internal type a motor at 10 is then commanded to 9.96.
        const double b = record->begin.backlash[i];
        backlashPlayMotors[i] = b;
        motor->backlashState[i] = motor->backlashStatePrev[i] = b;
        backlashSide[i] = backlashNowMotors[i] = b > Tolerance::Motion ? st.motorBacklash[i] : b;
        if (st.motorBacklashType == BacklashType::Internal) motors[i] -= b;
    }
    const int ref[2] = { slot, 0 };
    lastSentRef = { slot, 0, 0 };
    motor->addInitialPoint(motors, axis.arcAngle, ref, 0);
    std::copy(motors, motors + 9, motorPosition);
    // Seeds the measurement, so the first cycle's speed is taken from the start position and not
    // from zero.
    std::copy(motors, motors + 9, lastSent);
    std::fill(axisVelocity, axisVelocity + 9, 0.0);
    std::fill(axisAccel, axisAccel + 9, 0.0);
    measuredSpeed = 0.0;
    std::copy(positions, positions + 9, axisPosition);
    started = true;
    // A start the controller refuses opens no trace.
    const bool accepted = engineOutput != nullptr && engineOutput(slot, record, motorPosition, false);
    if (accepted) OpenTraceFiles();
    return accepted;
}

bool Interpolator_v2::GetDataBacklashMotors(int n)
{
    const PlannerSettings& st = *axis.settings;
    const int type = st.motorBacklashType;
    const MotorInterpolator& m = *motor;
    // A point without length has no direction to judge a reversal by, so it leaves the sides as
    // they are.
    if (type == BacklashType::Off || n < 1 || n >= MotorInterpolator::kWindowSize || ! (m.pointLength[n] > Tolerance::Motion)) return true;
    bool changed = false;
    for (int i = 0; i < 9; ++i)
    {
        // Positive motion sets the side to 0, negative motion to the full configured value, and a
        // resting motor keeps its side. With 0.1 configured and the side at 0, a negative segment
        // makes it 0.1 and counts as a change; a second negative segment changes nothing.
        double side = backlashNowMotors[i];
        if (m.pointDir[n][i] > Tolerance::Motion && side > Tolerance::Motion)
            side = 0.0;
        else if (m.pointDir[n][i] < -Tolerance::Motion && ! (side > Tolerance::Motion))
            side = st.motorBacklash[i];
        changed = changed || std::fabs(side - backlashNowMotors[i]) > Tolerance::Motion;
        backlashNowMotors[i] = side;
    }
    // The controller learns the new side as a backlash-only output (a plain
    // point would not tell it), with the point the motors rest on before
    // they turn.
    if (type == BacklashType::External && changed && engineOutput != nullptr)
    {
        double rest[9];
        std::copy(m.baseMotor.begin(), m.baseMotor.end(), rest);
        return engineOutput(m.pointRef[n].slot, RecordOf(m.pointRef[n]), rest, true);
    }
    return true;
}

void Interpolator_v2::TrackBacklashPlay(const double* from, const double* to)
{
    const double* play = axis.settings->motorBacklash;
    for (int i = 0; i < 9; ++i)
    {
        const double d = to[i] - from[i];
        if (d > Tolerance::Motion)
        {
            if (backlashSide[i] > Tolerance::Motion) backlashSide[i] = 0.0;
            backlashPlayMotors[i] -= std::min(d, backlashPlayMotors[i]);
        }
        else if (d < -Tolerance::Motion)
        {
            if (! (backlashSide[i] > Tolerance::Motion)) backlashSide[i] = play[i];
            // The outer maximum matters when the play starts above the side, as a controller
            // report larger than the configured backlash can cause: a negative move then leaves it
            // alone instead of lowering it.
            backlashPlayMotors[i] += std::max(0.0, std::min(-d, backlashSide[i] - backlashPlayMotors[i]));
        }
    }
}

bool Interpolator_v2::CheckMotorInterpolator() const
{
    // Only the Internal type inserts a take-up move that could be cut. There, play 0.06 against
    // side 0.1 means the move is still under way.
    if (axis.settings->motorBacklashType != BacklashType::Internal || motor->axisBacklash) return true;
    for (int i = 0; i < 9; ++i)
        if (std::fabs(backlashPlayMotors[i] - backlashNowMotors[i]) > Tolerance::Motion) return false;
    return true;
}

void Interpolator_v2::MotionUpdate()
{
    const MotorInterpolator& m = *motor;
    const int n = std::clamp(m.index, 0, static_cast<int>(m.pointRef.size()) - 1);
    MeasureSent(m.pointRef.empty() ? lastSentRef : m.pointRef[static_cast<size_t>(n)], m.baseMotor.data());
}

bool Interpolator_v2::Send(const MotorPointRef& ref, const double* motors)
{
    // Has to come before the output, since it fills the `motorPosition` that is sent. The trace
    // line is also written first, so a refused point still appears in it; a missing callback
    // counts as a refusal.
    MeasureSent(ref, motors);
    if (traceFile != nullptr)
        std::fprintf(traceFile, "%.10f %.10f %.10f %.10f %.10f %.10f %d\n", motorPosition[0], motorPosition[1],
                     axisPosition[0], axisPosition[1], backlashPlayMotors[0], backlashPlayMotors[1], ref.slot);
    return engineOutput != nullptr && engineOutput(ref.slot, RecordOf(ref), motorPosition, false);
}

// Each call stands for one output cycle, so measuring the same position twice would read as a
// standstill. The cycle time is a divisor and must not be zero.
void Interpolator_v2::MeasureSent(const MotorPointRef& ref, const double* motors)
{
    const double cycle = axis.settings->cycleTime;
    for (int i = 0; i < 9; ++i)
    {
        // With a cycle of 0.001, a move of 0.02 gives a speed of 20; if the last speed was 15, the
        // acceleration is 5000. The old speed must be read before it is overwritten.
        const double v = (motors[i] - lastSent[i]) / cycle;
        axisAccel[i] = (v - axisVelocity[i]) / cycle;
        axisVelocity[i] = v;
    }
    lastSentRef = ref;
    // Needs the previous position, so it runs before `lastSent` is replaced, and before the play
    // is added back to the motors below.
    TrackBacklashPlay(lastSent, motors);
    std::copy(motors, motors + 9, lastSent);
    std::copy(motors, motors + 9, motorPosition);
    // The path speed is an axis-space figure: the motors are converted back,
    // with the play taken up so far where the positions leave it out.
    double axes[9], withPlay[9];
    const bool shifted = axis.settings->motorBacklashType == BacklashType::Internal;
    for (int i = 0; i < 9; ++i) withPlay[i] = motorPosition[i] + (shifted ? backlashPlayMotors[i] : 0.0);
    // If the conversion fails, the axis position and path speed keep their last values.
    if (motor->testKinematics_forward(withPlay, axes))
    {
        double moved[9];
        for (int i = 0; i < 9; ++i) moved[i] = (axes[i] - axisPosition[i]) / cycle;
        // The groups are measured separately and the fastest one counts; their speeds are not
        // added up.
        measuredSpeed = std::max({ GroupLength(moved, 0), GroupLength(moved, 1), GroupLength(moved, 2) });
        std::copy(axes, axes + 9, axisPosition);
    }
}

// 0 stands for the main record and k + 1 for its extra record k, so DataEx(2) is stored as 3. A
// record found in neither place also gives 0.
int Interpolator_v2::ExtraIndexOf(int slot, const MotionCmd::Data* record)
{
    MotionCmd::Data* main = source->Peek(slot);
    if (main == nullptr || record == main) return 0;
    for (int k = 0; k < main->DataExCount(); ++k)
        if (main->DataEx(k) == record) return k + 1;
    return 0;
}

// The reverse of ExtraIndexOf: 3 leads back to DataEx(2). An index beyond the extras present falls
// back to the main record, and an empty slot gives null, which is passed on to the output
// callback.
MotionCmd::Data* Interpolator_v2::RecordOf(const MotorPointRef& ref)
{
    MotionCmd::Data* main = source->Peek(ref.slot);
    if (main == nullptr || ref.exIndex <= 0) return main;
    return ref.exIndex - 1 < main->DataExCount() ? main->DataEx(ref.exIndex - 1) : main;
}
