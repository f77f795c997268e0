#pragma once
// Stand-in for the record analyser the planner feeds every record it reads
// (corner blending, backlash compensation and the travel-limit checks live in
// `Backlash` and `Blend`, which are built separately). It keeps the names and
// results the planner relies on and behaves as those classes do with blending,
// backlash and limit checks switched off: no record is changed, no limit is
// hit, and the only analysis made is the one the planner cannot do without,
// the corner angle between consecutive moves (`angleToNext`), which decides
// where the machine must come to rest.
//
// Threads: used only by the planner that owns it.
#include "motion/record/MotionCmd.h"
#include "motion/planner/PlannerRecordSource.h"
#include "motion/planner/RecordRef.h"

class BacklashStandIn
{
public:
    explicit BacklashStandIn(PlannerRecordSource* source) : src(source) {}

    /// Forgets the previous run.
    void Init();
    /// Resuming after a pause: the corner before the next record read is
    /// measured from the record the planner resumes at.
    void InitPause();
    /// Travel-limit check of a record; the stand-in never finds a limit.
    void CheckMotionLimits(MotionCmd::Data* record, int pass);
    /// Takes a freshly read record and returns the slot up to which records
    /// are final: a move's corner angle is known only once the next move has
    /// been read, so the last move read (and what follows it) is held back.
    int Analyze(MotionCmd::Data* record);

    /// The rotation from a blend arc's plane (given by its unit normal) to
    /// machine axes, as nine doubles row by row. Blend arcs come only from
    /// corner blending; until it is in place this gives the identity frame of
    /// the XY plane for a Z normal and a right-handed frame otherwise.
    static void CalcInvRotation(const double normal[3], double out[9]);

    bool limitHit = false;
    RecordRef limitRef;
    int analyzeSlot = 0;
    bool maxSpeedMode = false;
    double offsetNow[9] = {};
    double offsetPrev[9] = {};
    double lastPosition[9] = {};
    /// Per axis: the axis stands at or beyond that travel limit.
    bool beyondMachineNeg[9] = {};
    bool beyondMachinePos[9] = {};
    bool beyondMotorNeg[9] = {};
    bool beyondMotorPos[9] = {};

private:
    PlannerRecordSource* src;
    int lastMoveSlot = -1;   ///< slot of the last move read, -1 before the first
};
