#pragma once
// Interpolator_v2: the planner for machines whose motors are not the axes.
// The path is planned and interpolated in axis space by the axis planner it
// holds (`axis`, an Interpolator_v1 reading the same records and control
// words); every axis position it produces is not sent but converted to motor
// positions and collected in the motor interpolator's window (`motor`), where
// every motor's speed, acceleration, deceleration and travel limits are
// applied. One motor position per cycle goes to the engine's output callback,
// each with the record it belongs to, in program order. Non-motion records
// travel in the window as points without length, so they reach the output in
// their place in the motion.
//
// Windows. Where the axis motion comes to rest (a corner that needs rest, a
// program pause, the end of the program, a limit) the window is re-timed to
// rest there and stepped to its end. In motion, a window is stepped once it holds
// a tail of points as long as the longest motor stop (TailPoints) plus a few
// dozen: it is planned to rest at its newest point, so every motor can stop in
// time whatever the path does next, but only the points before the tail are
// sent; the tail starts the next window, and the rest never shows. A window
// is stepped one output cycle per step (`motorActive` 1), as the engine
// expects of a planner; meanwhile the run reports StateInterpolate, the axis
// planner waits, and points it had still to hand over wait in a short queue.
// A point without length (a record without motion) that the motion reaches
// inside a cycle is held for a cycle of its own: the cycle that arrives there
// goes out with the move, since a record such as End carries no position.
//
// Pause and soft stop act on the motion sent: the interval being stepped is
// finished, and from there the motors brake along the window's own points
// (MotorInterpolator::BrakeToRest), so the path stays the same and no motor
// brakes harder than it may; the braking is stepped one output cycle per step
// like any window. The braking is not planned anew on the path from the
// measured speed: planned on the path's deceleration it would come to rest
// sooner than a motor moving faster than the path can (an H-bot motor at
// 1.4 times the path speed on a diagonal), and the window, which must rest
// where the path does, would then brake that motor beyond its limit. A pause is held here (GetState StatePaused) with the points
// not reached kept; on resume the motion goes on along them and the axis
// planner goes on where it was. A program pause (M0, M1) only
// brings the motion to rest and goes to the output like any record: the run
// goes on at once. A pause that comes to rest on the end point of a move
// followed by End finishes the run; followed by a program pause, it is held
// as that pause (StateProgramPause; one resume goes on). A lower feed override slows the points not
// sent yet at once (as fast as the motors may slow down) and the axis planner
// goes on from the lower speed; a higher one is left to the axis planner, so
// it shows once the points already in the window are sent.
//
// The axis planner plans with the path limits only; the motors' own limits
// are the motor window's. Its look-ahead counts on the motors' deceleration
// along each move to stop, and a pause always decelerates (the motors brake
// on their own limits even where the path has none). Arcs the axis planner enters off their radius start
// where the position is and end exactly on their end point.
//
// Backlash is taken up in motor space, where the motors reverse: with
// motorBacklashType 2 the motor window inserts the backlash move and shifts
// every later point; with type 1 the motion comes to rest at the reversal and
// the new backlash state is reported to the controller (a backlash-only
// output with the position unchanged) before the motor moves the other way.
// `backlashNow` is the side each motor's play lies on, `backlashPlay` the play
// taken up so far, measured from the positions sent.
//
// The controller's abort word is answered by the motion sent, not by the axis
// planner running ahead of it (which sees no abort while the window holds
// motion): a non-negative word stops at once where the motion stands, a
// negative one brakes along the window as a soft stop does; either way the
// records after the one reached are dropped and the run ends in StateSignal
// when that record expects a signal, else in StateSignalUnexpected. A pause
// held here ends in StateSignal on any abort word, without moving.
//
// Every window ends in SendPosition(false), by what it was stepped for
// (`planMode`).
//
// Outcomes of its own: a motor travel limit, or a position the kinematics
// cannot convert, ends the run at rest on the last point that could be
// reached, in StateErrorMachineLimit, or in StateErrorProbe when that point
// belongs to a probing move (a probe that did not trip, a homing search that
// found no switch within its bound), as the axis planner ends at its own
// limits; GetLimitStop names what it stopped at. A refused output ends it in
// StateErrorConnection. A hard stop drops the points not yet sent, also in
// the middle of a window.
//
// Trace files are written only when asked for (OpenTrace): "test.txt" (one
// line per point sent) and the motor window's "test_V.txt" (one line per
// interval), in the folder given, never in the working directory. Each run
// truncates them at its start; they are buffered and closed when the run ends.
//
// Threads: the motion-engine thread calls every method; other threads may
// call GetState only.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "motion/motorplan/MotorInterpolator.h"
#include "motion/planner/Interpolator_v1.h"
#include "motion/planner/PlannerRecordSource.h"

class __attribute__((visibility("default"))) Interpolator_v2
{
public:
    /// `source` is the way to the ring buffer, the control words and the
    /// engine's output callback; not owned, it must outlive the planner.
    explicit Interpolator_v2(PlannerRecordSource* source);
    /// A planner on the default source (Interpolator_v1::DefaultSource):
    /// inside the product, the engine's ring, control words and output.
    Interpolator_v2() : Interpolator_v2(Interpolator_v1::DefaultSource()) {}
    ~Interpolator_v2();
    Interpolator_v2(const Interpolator_v2&) = delete;
    Interpolator_v2& operator=(const Interpolator_v2&) = delete;

    /// One step: the control word first (CheckCtrl); then, while a motor
    /// window is being stepped, one output cycle of it (MotorInterpolate);
    /// otherwise one step of the axis planner, whose points fill the next
    /// window. Returns the new state.
    int SwitchState();

    // ---- the planner's steps, for a plug-in that drives them itself --------
    // Where the work is the axis planner's, these hand it to `axis`; where it
    // is the motor window's, they act on the window. A plug-in that calls
    // them instead of SwitchState takes on SwitchState's order.

    /// Makes `record` the next record; a Begin record starts the run at Init.
    void SetNewPoint(MotionCmd::Data* record) { axis.SetNewPoint(record); }
    /// Starts a run at the Begin record given to SetNewPoint: the start
    /// position goes to `callback` as motor positions. A refusal ends the run
    /// in StateErrorConnection.
    void Init(PlannerOutputCB callback);
    /// The settings record to plan with, for the axis planner and the motor
    /// planner; not owned, it must outlive the planner (Interpolator_v1::SetSettings).
    void SetSettings(const PlannerSettings* record);
    /// The control word `ctrl` (and the abort word, read from the source):
    /// a pause, soft stop, hard stop, feed override change or abort acting on
    /// the motion sent; a pause held here answers its resume or stop. False
    /// when the step is spent on it and must not go on.
    bool CheckCtrl(MotionCmd::Ctrl ctrl);
    /// Resumes after a pause: a pause held in the motor window goes on along
    /// its points; a pause or program pause of the axis planner resumes
    /// there.
    void InitPause();
    /// The axis planner's look-ahead over the records read.
    void Analyze() { axis.Analyze(); }
    /// The axis planner's backward speed pass from `to` back to `from`.
    void CalcSpeed(RecordRef from, RecordRef to) { axis.CalcSpeed(from, to); }
    /// The axis planner's forward pass that brings its path speed to rest.
    void CalcSpeedPause() { axis.CalcSpeedPause(); }
    /// Brings the plan back to the motion sent: a window holding points not
    /// sent is cut at the point reached (those points are kept); without one
    /// the axis planner cuts its own plan where it stands.
    void AnalyzePause();
    /// One position step of the axis planner (`exact`: land on the region end).
    void PositionUpdate(bool exact) { axis.PositionUpdate(exact); }
    /// The abort word `abort` (as the source gives it): while the window
    /// holds motion not sent, it acts on the motion sent (a non-negative word
    /// stops where the motion stands, a negative one brakes along the
    /// window); otherwise the axis planner answers it. False when the step
    /// is spent on it.
    bool CheckCtrlAbort(unsigned int abort);
    /// The axis planner's reading and look-ahead: the next record read, the
    /// analysis of the records read (true when it has caught up with the
    /// final ones), and the end-of-program check.
    void ReadNewPoint();
    bool AnalyzeNextPoint();
    void CheckEndPoint();
    /// One interpolation step of the axis planner, its points going into the
    /// motor window (not straight to the output).
    void Interpolate();
    /// The axis planner's set-up of the next region of the record being
    /// interpolated.
    void InterpolateNextRegion();
    /// A change of the feed override planned into the motion not sent.
    void AnalyzeSpeedOverride();
    // The axis planner's speed planning and region maths over one record.
    void CalcRegions(MotionCmd::Data* r) { axis.CalcRegions(r); }
    void CalcMaxVelocity(MotionCmd::Data* r, double vel[9], double acc[9], double dec[9])
    {
        axis.CalcMaxVelocity(r, vel, acc, dec);
    }
    void CalcMaxVelocityRegions(MotionCmd::Data* r) { axis.CalcMaxVelocityRegions(r); }
    void CalcMinDistance(MotionCmd::Data* r, double stop[3]) { axis.CalcMinDistance(r, stop); }
    void CalcRatio(MotionCmd::Data* r) { axis.CalcRatio(r); }
    void CalcRadius(MotionCmd::Data* r) { axis.CalcRadius(r); }
    void CalcTimes(MotionCmd::Data* r) { axis.CalcTimes(r); }
    static void CalcTotalDistance(const MotionCmd::Data* r, double total[3])
    {
        Interpolator_v1::CalcTotalDistance(r, total);
    }
    /// Measures the motion sent: the motor interpolator's current point
    /// becomes `motorPosition`, with `axisVelocity`, `axisAccel`,
    /// `axisPosition`, `measuredSpeed` and the backlash play followed.
    void MotionUpdate();
    /// Hands `planMode` to the motor interpolator when it is one the window
    /// ends on (2..9).
    void UpdateInterpolationStatus();
    /// Steps the motor window by one output cycle and sends its point; ends
    /// the window when its last point is reached.
    void MotorInterpolate();
    int GetState() const;

    /// The state as a member, for readers of the plain planner interface:
    /// reads GetState, and assigning it forces a state as SetState does.
    class StateMember
    {
    public:
        explicit StateMember(Interpolator_v2* o) : owner(o) {}
        StateMember(const StateMember&) = delete;
        StateMember& operator=(const StateMember&) = delete;
        operator int() const { return owner->GetState(); }
        StateMember& operator=(int s)
        {
            owner->SetState(s);
            return *this;
        }

    private:
        Interpolator_v2* owner;
    };
    StateMember state { this };
    /// The engine forces a state (StateIdle to reset or restart, StateFinish,
    /// StateErrorProbe). Whatever was not sent is dropped.
    void SetState(int s);

    /// What the run's travel-limit stop stopped at, for the message that ends
    /// the run: the axis (or, with `motor`, the motor of the motor window)
    /// whose limit it was, -1 when unknown; the side (-1 negative, +1
    /// positive, 0 the span of a homing search); the program line of the
    /// record it stopped in, -1 when none. Meaningful once the run has ended
    /// in StateErrorMachineLimit or StateErrorProbe.
    struct LimitStop
    {
        int axis = -1;
        int side = 0;
        int line = -1;
        bool motor = false;
    };
    LimitStop GetLimitStop() const;

    /// Per motor: the backlash side reported to the controller (type 1) and
    /// the play being taken up (type 2); 0 outside 0..8.
    double backlashNow(int motorIndex) const;
    double backlashPlay(int motorIndex) const;

    /// Writes the traces into `folder` from the next run's start until that
    /// run ends; an empty folder switches them off. False when the folder
    /// does not exist.
    bool OpenTrace(const std::string& folder);
    /// Closes the trace files (the end of a run does it too).
    void CloseTrace();

    /// True when a pause, stop or feed override change may be planned into
    /// the motor window now; false while a motor's backlash take-up is under
    /// way (type 2): the request waits, so a take-up is never cut in two.
    bool CheckMotorInterpolator() const;

    /// The motor position last sent.
    double motorPosition[9] = {};
    /// Per motor, measured from the positions sent.
    double axisVelocity[9] = {};
    double axisAccel[9] = {};
    /// The axis position of the motion sent (the motors converted back).
    double axisPosition[9] = {};
    /// Path speed of the motion sent: the fastest axis group of the axis
    /// positions converted back from the motors.
    double measuredSpeed = 0.0;
    /// 0 while the axis planner fills the motor window, 1 while the window
    /// is stepped (one output cycle per step).
    int motorActive = 0;
    /// What the window being stepped ends in: 0 rest, and the run goes on;
    /// 3 motion (its held-back tail starts the next window); 4 a pause; 5 a
    /// soft stop; 6 the axis planner's own end; 7 a motor travel limit; 9 a
    /// stop on a negative abort word.
    int planMode = PlanMode::Collect;
    /// Sends the point of the output cycle just stepped (`adv` true), or
    /// handles the window's end (false) by `planMode`.
    void SendPosition(bool adv);
    /// The record of the last point sent.
    MotorPointRef lastSentRef { 0, 0, 0 };

private:
    /// Per motor, for the motor-space backlash (see above).
    double backlashSide[9] = {};
    double backlashNowMotors[9] = {};
    double backlashPlayMotors[9] = {};
    /// The backlash side of window point `n`'s segment; with type 1 a change
    /// is reported to the controller. False when the output refused it.
    bool GetDataBacklashMotors(int n);
    /// Follows the play taken up by the motion from `from` to `to`.
    void TrackBacklashPlay(const double* from, const double* to);
    /// One point of the axis planner into the window, and the window's end
    /// where it must end (see the header's first lines). `values` (the axis
    /// planner's arc angles) and `region` are kept with the point, so that the
    /// planner can be put back to any point of the window.
    void AddPoint(const double* positions, const double* values, const int* ref, int region, double pathSpeed);
    /// Plans the window to rest at its newest point and starts stepping it;
    /// `inMotion`: only the points before the held-back tail are stepped.
    void BeginWindow(bool inMotion);
    /// The window's end at rest (planMode 0, 6, 7) and in motion (3).
    void EndWindowAtRest();
    void EndWindowInMotion();
    /// The end of a braking (planMode 4, 5, 9) once the motors rest.
    void EndBraking();
    /// Lets the next window be filled (and points queued meanwhile in).
    void RestartWindow();
    /// A request acts on the motion sent: the interval being stepped is
    /// finished (its points sent) and the point reached becomes the start
    /// of the window again, with every point not stepped kept.
    void CutWindow();
    /// Points the axis planner made while a window was stepped, in order;
    /// `mayEnd`: a window may begin among them (the rest stays queued).
    void FlushQueued(bool mayEnd);
    /// The run's own end after its last window: a limit, or the axis
    /// planner's end state held while that window was stepped.
    void AfterStep();
    void DropWindow();
    /// Ends the run at rest on a motor travel limit (StateErrorMachineLimit).
    void EndAtLimit();
    struct QueuedPoint
    {
        double position[9];
        double values[9];
        int ref[2];
        int region;
        double pathSpeed;
    };
    std::vector<QueuedPoint> queued;
    /// Per window point, its speed before the window's backward pass.
    std::vector<double> windowSpeeds;
    int windowLast = 0;
    int windowUpTo = 0;
    int windowEntered = 0;
    /// The axis planner has ended (or a limit stopped the run) while the
    /// last window is stepped: no request is taken any more.
    bool finishing = false;
    /// Set while a window is stepped: the run is interpolating whatever the
    /// axis planner's own state (it may be reading ahead, or have ended).
    std::atomic<bool> windowStepping { false };
    class Capture;
    static bool CaptureOutput(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly);
    bool Take(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly);
    bool Start(int slot, MotionCmd::Data* record, double* positions);
    bool Send(const MotorPointRef& ref, const double* motors);
    int ExtraIndexOf(int slot, const MotionCmd::Data* record);
    MotionCmd::Data* RecordOf(const MotorPointRef& ref);
    void OpenTraceFiles();
    /// A pause or soft stop taken inside the window; true when one was.
    bool WindowRequest(int ctrl);
    /// Starts the motors braking along the window, to end in `mode` (4, 5, 9).
    void BrakeWindow(int mode);
    bool Braking() const { return motorActive == 1 && PlanMode::Braking(planMode); }
    /// The abort word `word` met while the window holds motion not sent
    /// yet; true when this step is spent on it.
    bool WindowAbort(int word);
    /// Sets this planner as the one the axis planner's output is captured
    /// for while a step of the axis planner runs, and looks at the run's end
    /// afterwards, as SwitchState does around the axis planner's own step.
    class StepScope;
    /// Ends the run on a signal with the motion at `at`: the records after
    /// it are dropped.
    void StopOnSignal(const MotorPointRef& at);
    /// False while the window holds motion not sent: the axis planner, which
    /// runs ahead of it, must not answer the abort word itself.
    bool AxisSeesAbort() const;
    /// After a pause came to rest (the window's point 0): StateFinish when
    /// the motors stand on the end point of a move followed by End (or on
    /// End), StateProgramPause when followed by a program pause (a speed-zero
    /// Pause record); 0 otherwise.
    int RestsBeforeProgramStop();
    void FollowFeedOverride();
    /// One step while a pause is held here; false when the step goes on to
    /// the axis planner (an abort word).
    bool HeldStep(int ctrl);
    /// The measurement of MotionUpdate for the point `ref` at `motors`.
    void MeasureSent(const MotorPointRef& ref, const double* motors);
    int TailPoints() const;
    static bool RunGoesOn(int state);

    PlannerRecordSource* source;
    std::unique_ptr<Capture> capture;

public:
    /// The axis-space planner; its output is captured, never sent directly.
    Interpolator_v1 axis;
    /// The motor-space window (large: on the heap).
    std::unique_ptr<MotorInterpolator> motor;
    /// The axis planner's backlash analyser and plan bounds, under the names
    /// the planner interface gives them.
    Backlash& backlash = axis.backlash;
    RecordRef& planStart = axis.planStart;
    RecordRef& planEnd = axis.planEnd;
    /// The record and region being interpolated, the path speed and the arc
    /// angles: the axis planner's, which runs ahead of the motion sent by the
    /// points the motor window holds.
    RecordRef& curRef = axis.curRef;
    int& region = axis.region;
    double& pathSpeed = axis.pathSpeed;
    double (&arcAngle)[9] = axis.arcAngle;
    /// The engine's output callback the motor positions go to (Init sets it).
    PlannerOutputCB& outputCallback = engineOutput;

private:
    PlannerOutputCB engineOutput = nullptr;
    bool started = false;
    bool limitStop = false;
    bool sendFailed = false;
    double lastSent[9] = {};
    /// Points held back at the end of a window in motion, for the next one.
    int tailPoints = 10;
    /// StatePaused (or StateProgramPause, see RestsBeforeProgramStop) while
    /// a pause taken inside the motor window holds; 0
    /// otherwise. Read by other threads through GetState.
    std::atomic<int> heldState { 0 };
    std::vector<double> heldSpeeds = std::vector<double>(MotorInterpolator::kWindowSize, 0.0);
    /// The feed override the points in the window were planned with.
    double lastOverride = 1.0;
    std::unique_ptr<bool[]> feedPoint { new bool[MotorInterpolator::kWindowSize]() };
    std::string traceFolder;
    std::FILE* traceFile = nullptr;
    /// The motor window's limit stop of this run; `motor` false: none, the
    /// axis planner's own cut (its Backlash) is the one to name.
    LimitStop motorLimitStop;
};
