#pragma once
// Re-times a sequence of interpolated axis positions in motor space. The
// planner hands over one axis position per cycle (AnalyzeNewPoint); each is
// converted to the nine motor positions through the current kinematics and
// kept in a window, with a corner speed limit from every motor's acceleration
// and deceleration, backlash moves where a motor reverses (motorBacklashType
// 2) or a rest there (type 1), and clipping at the motor travel limits. When
// the planner ends the window, a backward pass makes every motor able to slow
// down in time (CalcEndVelocity) and the window is stepped at the cycle time
// (IncreaseInterpolationInterval / Interpolate), one motor position per cycle
// in `baseMotor`.
//
// Limits are read from the record `settings` points at, one per motor. A zero speed,
// acceleration or deceleration of a motor means "no limit" for that motor,
// the same in every rule.
//
// The window holds kWindowSize points. The planner ends a window when
// WindowFull() says so; AnalyzeNewPoint refuses a point past that as the last
// guard (WindowOverflow()), so the arrays are never written past their end.
//
// A position the kinematics cannot convert is not kept: the motion ends at
// rest on the point before it and AnalyzeNewPoint answers true, as at a travel
// limit (UnreachableHit() tells the two apart; LastHit() names the motor).
//
// Probing moves are held to the motor limits like any move: a probe that does
// not trip must not drive a motor into its hard stop. A homing search (G38.1)
// looks for a switch beyond the soft limit, so it passes the limits, but no
// motor with both limits active travels further than its limit span plus the
// switch hysteresis on either side from where the search began: the farthest
// its switch can lie. Whatever the ignore mode, as the axis planner bounds it.
//
// Ownership: the window lives in the object (about 26 MB, allocated once at
// construction); adding and stepping allocate nothing. The optional trace file
// belongs to the object.
//
// Threads: the motion-engine thread only.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "record/MotionCmdData.h"
#include "motion/planner/PlanMode.h"

struct PlannerSettings;
class PlannerRecordSource;

/// Which record (ring slot, extra index) and region a window point belongs to.
struct MotorPointRef
{
    int slot = -1;
    int exIndex = -1;
    int region = 0;
};

class __attribute__((visibility("default"))) MotorInterpolator
{
public:
    using Vec9 = std::array<double, 9>;
    static constexpr int kWindowSize = 100000;
    /// Room kept free at the end: a backlash pair and a midpoint are written
    /// beyond the newest point.
    static constexpr int kWindowReserve = 8;

    MotorInterpolator();
    ~MotorInterpolator();
    MotorInterpolator(const MotorInterpolator&) = delete;
    MotorInterpolator& operator=(const MotorInterpolator&) = delete;

    /// Start of a program: clears the window and the stepping state, and the
    /// release reference of the previous program.
    void Init();
    void addInitialPoint(const double* motor, const double* values, const int* ref, int region);
    /// Adds one axis position; true when the window must end at rest here (a
    /// motor travel limit, a point the kinematics cannot convert, or no room).
    bool AnalyzeNewPoint(const double* axis, const double* values, const int* ref, int region);

    /// True when the planner must end the window now (no room for more points).
    bool WindowFull() const { return index >= kWindowSize - kWindowReserve; }
    bool WindowOverflow() const { return overflowRefused; }
    bool UnreachableHit() const { return unreachableHit; }

    /// What the last true result of AnalyzeNewPoint stopped at: the motor
    /// whose limit it was (-1 for a point the kinematics cannot convert), the
    /// side (-1 negative, +1 positive, 0 the span of a homing search) and the
    /// point's record. Cleared by Init.
    struct LimitHit
    {
        int motor = -1;
        int side = 0;
        MotorPointRef ref;
    };
    const LimitHit& LastHit() const { return lastHit; }

    void CalculateDir();
    void UpdateDir(int n);
    void CheckDir();
    void CalcEndVelocityForward(int n);
    void CheckZeroVelocity(int a);
    bool CheckMotorLimits(int n);

    void CalcBacklashArray();
    bool CalcDeltaBacklash();
    void AddBacklash();
    void RemoveBacklash();
    void UnfinishedBacklash();
    void CalculateIntervalTimeBacklash();
    bool CheckMotorLimitsBacklash();

    void CalcEndVelocity();
    bool IncreaseInterpolationInterval();
    void CalculateIntervalTime();
    void CalculateIntervalTimePause();
    bool Interpolate();
    void AddPosition();

    void InitPause();
    void ReSet();
    void ReSetPause();
    /// After stepping up to point `from` (the interval there finished): the
    /// points after it, up to `last`, stay for the next window with `speeds`
    /// (the speeds they had before this window's backward pass, from point
    /// `from` + 1 on). Point `from` becomes slot 0, at the speed reached there.
    void KeepFrom(int from, int last, const double* speeds);
    /// A pause or stop inside the window (slot 0 the point reached, `vel` the
    /// speed there, points up to `index` - 1 not stepped yet): plans the
    /// fastest rest that every motor's deceleration allows, along the window's
    /// own points. A rest inside a segment gets a point of its own there; the
    /// points after it are kept. Returns the slot of the rest point, where
    /// V is 0; the points before it only lose speed.
    int BrakeToRest();
    /// A lower feed: the points not stepped yet whose `affected` entry is set
    /// take `ratio` (0 < ratio < 1) of their speed and 1 / ratio of their
    /// time, no faster than the motors can slow down from `vel`.
    void SlowDown(double ratio, const bool* affected);

    /// The current kinematics both ways; false when it cannot convert.
    bool testKinematics_forward(const double* motor, double* axis) const;
    bool testKinematics_inverse(const double* axis, double* motor) const;

    /// Writes the interval trace to `path` (buffered) until CloseTrace; off
    /// unless asked for. False when the file cannot be opened.
    bool OpenTrace(const std::string& path);
    void CloseTrace();

    /// Ring buffer the slots belong to: points are released up to `stopRef`
    /// in ring order counted from `ringOldest` (the oldest slot still held),
    /// so the release is right after the ring has wrapped. 0: slots compare
    /// as plain numbers. A `stopRef` slot below 0 releases nothing; one past
    /// the ring's end (or INT_MAX) releases every point.
    int ringSize = 0;
    int ringOldest = 0;
    bool Released(const MotorPointRef& ref) const;

    /// Where a window point's record is found (the ring buffer, through
    /// Peek); not owned. Null: no record, limits follow `ignoreLimits` alone.
    PlannerRecordSource* recordSource = nullptr;

    // ---- the window (index 0 .. kWindowSize - 1)
    std::vector<double> pointTime;
    std::vector<double> pointVel;
    std::vector<MotorPointRef> pointRef;
    std::vector<Vec9> pointMotor;
    std::vector<Vec9> pointDir;
    std::vector<double> pointLength;
    std::vector<Vec9> pointValues;

    // ---- state
    int planMode = PlanMode::StopAtCursor;
    /// The per-motor limits and backlash it works with; not owned, never null.
    const PlannerSettings* settings;
    const MotionCmd::Data* curData = nullptr;
    Vec9 outMotor {};
    Vec9 baseMotor {};
    Vec9 dirPrev {};
    Vec9 dirNew {};
    double vel = 0, accNow = 0, accNext = 0;
    double elapsed = 0, intervalTime = 0, step = 0, timeTotal = 0, pendingTime = 0;
    bool firstInterval = true;
    int index = 0;
    int lastIndex = 0;
    MotorPointRef stopRef;
    bool axisBacklash = false;
    Vec9 backlashState {}, backlashStatePrev {}, backlashDelta {}, backlashShift {};
    bool backlashEnabled = false;
    std::array<bool, 9> limitLowHit {}, limitHighHit {};
    bool backlashPending = false;
    /// Set by Interpolate when the cycle it completed is the arrival of the
    /// motion at a point without length (a record without motion): the
    /// cycle's position belongs to the point before it, and the point itself
    /// is held for the next whole cycle. A record such as End carries no
    /// position to the controller, so the motion must arrive first.
    bool arrivalCycle = false;

private:
    /// The smallest limit / |direction| over the motors the segment moves,
    /// from `start`; a zero limit is no limit.
    static double PathLimit(const double* perMotor, const Vec9& dir, double start);
    void LookUpRecord(const MotorPointRef& ref);
    void MovePoint(int to, int from);
    bool LimitChecksApply() const;
    /// The homing search's bound for point n (see the header's first lines).
    bool BoundHomingSearch(int n);
    /// A new record's first point is being added at slot n.
    void EnterRecord(const MotorPointRef& ref, int n);
    bool HitAt(int k);
    void Trace(int n, bool withIndex);

    std::FILE* traceFile = nullptr;
    /// Slot of the half-way point of the last backlash pair inserted; -1 none.
    /// Only that pair can be taken out again.
    int pairAt = -1;
    /// The point being checked is the start point (its record is the Begin).
    bool atStart = false;
    bool overflowRefused = false;
    bool unreachableHit = false;
    LimitHit lastHit;
    /// The homing search under way (its record) and the motors where it began.
    MotorPointRef homingRef;
    Vec9 homingFrom {};
};
