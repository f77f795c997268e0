#pragma once
// Interpolator_v1: the trajectory planner of the motion engine.
//
// The method. Records are read one per step from the ring buffer and handed to
// the record analyser (corners, backlash, travel limits). A second cursor then
// analyses the final records and accumulates, per axis group, the path length
// read since the start of the plan window. Once that length covers the newest
// record's stopping distance twice (or the window must end at rest: program
// end, traverse, a record that needs rest, a sharp corner, the read-ahead
// count or half the ring), a backward pass fixes the highest speed at the end
// of every region of every record from which the machine can still come to
// rest at the end of the window. Interpolation then walks the records up to
// the window's end region by region: each region gets a trapezoidal speed
// profile (accelerate or decelerate to its maximum, cruise, decelerate to its
// planned end speed), and one position per output cycle is sent. A region
// boundary inside a cycle does not shorten the cycle: the rest of it is spent
// in the next region, so points are always exactly one cycle apart, and each
// region ends exactly on its programmed end point.
//
// Three kinds of motion leave that scheme: a jog (each axis on its own rates
// towards the jog word's direction), a spindle-synchronised move (its speed
// is the spindle's, and it turns round when the spindle reverses), and the
// maximum-speed mode that a caller may switch on (`maxSpeedMode`), in which
// the machine goes from end point to end point with each axis on its own
// rates instead of along the programmed path.
//
// Every member is public: plug-ins and the engine's adapter read them.
//
// Threads: one thread (the motion-engine thread) calls every method; other
// threads may read `state` only (a stale value is harmless).
#include <atomic>
#include "record/MotionCmd.h"
#include "motion/planner/PlanMode.h"
#include "motion/planner/Region.h"
#include "motion/planner/SyncPhase.h"
#include "motion/planner/SyncFailure.h"
#include "motion/planner/Backlash.h"
#include "motion/planner/PlannerRecordSource.h"
#include "motion/planner/RecordRef.h"

struct PlannerSettings;

class __attribute__((visibility("default"))) Interpolator_v1
{
public:
    /// `source` is the planner's way to the ring buffer and the control words;
    /// not owned, it must outlive the planner.
    explicit Interpolator_v1(PlannerRecordSource* source);
    /// A planner on the default source: inside the product, the engine's
    /// ring, control words and output.
    Interpolator_v1() : Interpolator_v1(DefaultSource()) {}
    /// The source of a planner built without one (a plug-in's planner
    /// constructed with no argument): inside the product the engine's own,
    /// which reads through the exported eng_* functions; while none is
    /// registered, a source with no records, no control requests and no
    /// output, so such a planner stays idle.
    static PlannerRecordSource* DefaultSource();
    /// Registers the source DefaultSource hands out (the engine library
    /// does, once, when it is loaded); null goes back to the empty one.
    static void SetDefaultSource(PlannerRecordSource* source);

    // ---- the step ---------------------------------------------------------
    /// One step: reads and analyses one record, or produces one point. Returns
    /// the new `state` (a MotionCmd::StateEnum value).
    int SwitchState();
    /// Starts a run at the Begin record in `nextRecord`.
    void Init(PlannerOutputCB callback);
    void SetNewPoint(MotionCmd::Data* record) { nextRecord = record; }
    /// The settings record to plan with (its own and its backlash's); not
    /// owned, it must outlive the planner. The caller refreshes it between
    /// steps when the settings change.
    void SetSettings(const PlannerSettings* record);
    /// Advances `ref` by one record (slot by slot, extra records after their
    /// slot's record), stores the record reached in `record` (null when the
    /// slot is outside the ring) and refreshes `exCount` on a new slot.
    void ReadNextPoint(MotionCmd::Data*& record, RecordRef* ref, int& exCount);
    void Interpolate();

    // ---- reading and look-ahead -------------------------------------------
    void ReadNewPoint();
    /// True when the analysis has caught up with the records that are final.
    bool AnalyzeNextPoint();
    void CheckEndPoint();
    void Analyze();

    // ---- speed planning ---------------------------------------------------
    void CalcRegions(MotionCmd::Data* r);
    void CalcMaxVelocity(MotionCmd::Data* r, double vel[9], double acc[9], double dec[9]);
    void CalcMaxAcceleration(MotionCmd::Data* r, double acc[9]);
    void CalcMaxDeceleration(MotionCmd::Data* r, double dec[9]);
    void CalcMaxVelocityRegions(MotionCmd::Data* r);
    void CalcMaxAccelerationRegions(MotionCmd::Data* r);
    void CalcMaxDecelerationRegions(MotionCmd::Data* r);
    /// Per group: the distance needed to stop from the record's speed.
    void CalcMinDistance(MotionCmd::Data* r, double stop[3]);
    /// Backward pass from `to` back to `from` (not touched: its exit speed is known).
    void CalcSpeed(RecordRef from, RecordRef to);

    // ---- region interpolation ---------------------------------------------
    void CalcRatio(MotionCmd::Data* r);
    /// Motor-space mode, at every region set-up: per group, the radius the
    /// arc or blend arc being entered starts with (where the position is) and
    /// the correction spread over the rest of it, so that it ends exactly on
    /// its end point.
    void CalcRadius(MotionCmd::Data* r);
    void CalcTimes(MotionCmd::Data* r);
    void InterpolateNextRegion();
    void PositionUpdate(bool exact);
    void MotionUpdate(const double previous[9]);
    void GetDataBacklash();

    // ---- requests ---------------------------------------------------------
    /// True when the step may go on normally.
    bool CheckCtrl(MotionCmd::Ctrl ctrl);
    bool CheckCtrlAbort(unsigned int abort);
    void AnalyzePause();
    void CalcSpeedPause();
    void InitPause();
    void AnalyzeSpeedOverride();
    /// Turns a move's programmed value into its speed by its speed mode, and
    /// keeps per-revolution speeds in step with the spindle while moving.
    /// True only when a per-revolution speed changed during interpolation.
    bool CheckSpeedMode(MotionCmd::Data* r);

    // ---- the spindle-synchronised move (rigid tapping) ---------------------
    /// Reads a move in speed mode 4: checks its whole way against the travel
    /// limits, brings pending motion to rest before it, then plans it.
    void AnalyzeSpeedMode4();
    /// True when the move's start or end lies beyond an active limit.
    bool CheckSpeedMode4LimitsBegin(MotionCmd::Data* r);
    /// True (and the move shortened to end at the limit) when braking from
    /// the current speed would pass an active limit.
    bool CheckSpeedMode4Limits(const double p0[9], double v0);
    /// One cycle of region 3: the path speed follows the spindle.
    void InterpolateSpeedMode4();
    /// Turns the move round towards its start after a spindle reversal.
    void UpdatePointSpindleTurn();
    /// Counts the time the move stands still with the spindle giving it no
    /// speed `u`; true (and the run's error set) once that lasts longer than
    /// a spindle takes to start.
    bool WaitedTooLongForSpindle(double u, double dt);

    // ---- maximum-speed point-to-point mode --------------------------------
    /// The turning step: takes the next target; true when it should be
    /// taken at once (the current one needs no turn of its own).
    bool CalcTurningPoint();
    /// Per axis the rate towards its share of `speed` along `maxSpeedDir`.
    void CalMaxSpeedAcceleration(double speed);
    /// Unit direction (largest group 1) to curRecord's end; the distance left.
    double GetMaxSpeedDir(double dir[9]);
    /// One cycle towards the current end point; false when the turning
    /// point came first (the cycle then belongs to the next end point).
    bool InterpolateMaxSpeed();

    // ---- jogging ----------------------------------------------------------
    void GetJogDirection(int bits);
    void CheckJogSpeed();
    double CalcJogAcc(int axis) const;
    double CalcJogDec(int axis) const;
    static double CalcJogStopDist(double a, double v);
    void InterpolateJog();
    void CheckJogLimits(const double p0[9], const double w0[9]);
    void UpdateJogLimits();

    // ---- helpers on records -----------------------------------------------
    static bool IsMove(const MotionCmd::Data* r);
    /// Per group: entry + main + exit length, each counted when positive.
    static void CalcTotalDistance(const MotionCmd::Data* r, double total[3]);
    /// The path length: the longest feed group, or the longest group when the
    /// feed groups do not move.
    double GetLengthMax(const MotionCmd::Data* r) const;

    // ---- members ----------------------------------------------------------
    /// Written only by the stepping thread; other threads may read it.
    std::atomic<int> state;
    /// Blending, backlash and the travel-limit checks of every record read;
    /// its `ring` points at `backlashRing`.
    Backlash backlash;
    int planMode;
    int planModeSaved;
    RecordRef planStart;
    RecordRef planEnd;
    RecordRef analyzeRef;
    int analyzeLimit;
    RecordRef curRef;
    /// The region of the current record being travelled (Region).
    int region;
    int curExCount;
    int analyzeExCount;
    double backlashPrev[9];
    double backlashNow[9];
    double backlashPlay[9];
    double backlashSide[9];
    bool recordCut;
    bool needRegion;
    bool pauseAllowed;
    uint8_t signalLevel;
    double axisPosition[9];
    MotionCmd::Data* nextRecord;
    MotionCmd::Data* curRecord;
    double blendRotation[27];
    double arcAngle[9];
    double lookDist[3];
    double stepTime;
    double prevStepTime;
    double regionTime;
    double tAccelEnd, tCruiseEnd, tRegionEnd;
    int firstPhaseSign;
    double feedOverride;
    double traverseOverride;
    double pathSpeed;
    double pathAccel;
    double axisVelocity[9];
    double axisAccel[9];
    double axisAccelTangent[9];
    double axisAccelNormal[9];
    uint8_t feedGroup[3];
    double jogDir[9];
    double jogSpeed;
    double jogVelocity[9];
    int jogBits;
    /// A pause or soft stop asked for during a jog: the jog brakes to rest
    /// whatever the jog word says, and the request is taken at rest.
    bool jogBraking = false;
    PlannerOutputCB outputCallback;
    bool maxSpeedMode;
    /// Sign of the spindle a synchronised move started with (+1/-1, 0 none).
    int spindleSign;
    /// The position moved since the last point was sent: a point is owed.
    bool pointPending;
    /// The settings planned with (SetSettings); never null.
    const PlannerSettings* settings;
    /// Phase of the synchronised move (SyncPhase).
    int syncPhase;
    int syncPhaseSaved;
    /// Path length travelled in the synchronised move's current direction.
    double syncDistance;
    /// The spindle changed direction or stopped during the synchronised move.
    bool spindleTurned;
    /// Programmed position where the synchronised move began.
    double syncStart[9];
    /// Seconds the synchronised move has stood still, the spindle giving it
    /// no speed.
    double syncStill;
    /// Why the last synchronised move ended the run in the synchronisation
    /// error (SyncFailure), its program line (-1 none) and, for a spindle
    /// that did not turn, the seconds waited for it.
    int syncFailure;
    int syncFailureLine;
    double syncFailureWait;
    double maxSpeedTarget;
    double maxSpeedNow;
    /// The record whose target the maximum-speed mode is approaching.
    int planMarkSlot;
    int planMarkEnd;
    double maxSpeedVelocity[9];   ///< per axis velocity
    double maxSpeedAccel[9];      ///< per axis rate towards the target
    double maxSpeedDir[9];        ///< unit direction to the target
    double maxSpeedTravelled[9];  ///< distance since the last turning point
    double maxSpeedTurn[9];       ///< how far each axis goes before turning
    /// Set by the motor-space planner before a run: the path is planned with
    /// the path limits only (the motors' limits are applied after the
    /// kinematics), every group with length takes the programmed speed,
    /// arcs get the radius correction, and backlash is left to the motors.
    bool motorSpace = false;
    /// Per group: the radius correction of the arc being interpolated.
    double radiusCorrection[3];

private:
    /// The analyser's way to earlier records: the planner's own record source.
    class BacklashRing : public Backlash::Ring
    {
    public:
        explicit BacklashRing(PlannerRecordSource* source) : src(source) {}
        int32_t GetBufferSize() override { return src->GetBufferSize(); }
        MotionCmd::Data* Peek(int32_t slot) override { return src->Peek(slot); }

    private:
        PlannerRecordSource* src;
    };

    PlannerRecordSource* src;
    BacklashRing backlashRing;
    double regionEndSpeed = 0.0;   ///< the speed the current region's profile ends at
    /// Per group, set by CalcRadius: the radius where the region starts, the
    /// arc angle there and the sweep left to the arc's end.
    double radiusStart[3] = {};
    double radiusAngle[3] = {};
    double radiusSweep[3] = {};
    /// The radius to place group g at `angle` with: `nominal` unless an arc
    /// radius correction is in force.
    double RadiusAt(int g, double nominal, double angle) const;
    /// Per group: the longest stopping distance among the records analysed
    /// since the window was last planned to rest.
    double lookStop[3] = {};
    /// The last record the latest speed pass planned: past it no speed is planned.
    RecordRef plannedTo;

    MotionCmd::Data* RecordAt(const RecordRef& ref);
    void StepBack(RecordRef& ref);
    int ExCountOf(int slot);
    /// Position of `slot` counted from the oldest record still held, so that
    /// slots compare in ring order however often the ring has wrapped.
    int RingOrder(int slot);
    /// Sends a record with the current position; false (and state 13) on refusal.
    bool Send(int slot, MotionCmd::Data* record, bool backlashOnly = false);
    bool EnterNextRecord();
    void SetUpRegion();
    void SkipEmptyRegions();
    void EndWindow(int slot);
    void ReachProgramPause();
    void SendCycle();
    void LookAheadCovered(MotionCmd::Data* r);
    void PlanToRestBefore(int mode, int errorState);
    void TimesWithBothLimits(double vs, double ve, double vm, double a, double d, double Lr, double Ld);
    /// One step along group g's blend arc (`exitSide`: the exit blend, else the entry).
    void BlendStep(int g, bool exitSide, bool exact, double s, double groupSpeed);
    /// Brakes axis i for one active limit on `side` (-1 negative, +1 positive).
    void BrakeAtJogLimit(int i, double limit, double sgn, bool held, const double p0[9], const double w0[9]);
    double RegionFraction(const MotionCmd::Data* r, int k) const;
    /// The traverse override in force; none in motor-space mode.
    double TraverseOverrideNow() const;
    /// CalcMinDistance in motor-space mode.
    void MotorSpaceStopDistance(const MotionCmd::Data* r, double stop[3]) const;
    void CalcLimitRegions(MotionCmd::Data* r);
    void ExitVelocity(MotionCmd::Data* R, MotionCmd::Data* N, bool first);
    bool ReachedReadAhead();
    void PlanReadAhead();
    /// The error a run cut at a travel limit ends with: a probing move that
    /// got there without its probe tripping says so.
    int LimitState() const
    {
        return backlash.limitProbe ? MotionCmd::StateErrorProbe : MotionCmd::StateErrorMachineLimit;
    }
    bool Stopping() const { return PlanMode::Braking(planMode); }
    void CutRecord();
    void StepPlanStartBack();
    void PassedPauseStop();
    /// Plans the synchronised record `r`, the last record of its window.
    void AnalyzeSyncRecord(MotionCmd::Data* r);
    void FollowSpindle(MotionCmd::Data::MovePayload& m, double rpm);
    /// The synchronised move's phase changes after a point was sent.
    void AdvanceSyncPhase();
    /// The highest speed the synchronised move may follow the spindle with.
    double SyncSpeedLimit(const MotionCmd::Data* r) const;
    void EndSyncAfter(double distance);
    void SyncFailed();
    /// A negative abort word during the synchronised move: brake to rest.
    void StopSyncForAbort();
    /// A pause or soft stop during the synchronised move: slow with the spindle.
    void RequestSyncStop(bool pause);
    /// The maximum-speed mode's turning step and its cycle.
    void SetUpMaxSpeed();
    void MaxSpeedStep();
    /// A stop request in the maximum-speed mode: every axis brakes to rest.
    void MaxSpeedBrake();
    /// The current end point is the last one known: it is reached at rest.
    bool maxSpeedStops = false;
    /// A stop under way in the maximum-speed mode: 4 pause, 5 soft stop,
    /// 9 abort stop; 0 none.
    int maxSpeedStopping = PlanMode::Collect;
    void MaxSpeedReachedMark();
    /// Moves one jog-like axis velocity towards `target` for dt; returns the displacement.
    double AxisTowards(int i, double& velocity, double target, double dt) const;
};
