#pragma once
// Backlash compensation, and the object through which the planner runs corner
// blending and the travel-limit checks: all three work on the same pair of
// records at each corner and must agree on which records are final.
//
// Per axis it keeps the backlash offset in force for the direction in which
// the axis last moved (`motorBacklash` after a negative move, 0 after a
// positive one), finds the corners at which an axis reverses and compensates:
//   - `motorBacklashType` 1 (External): the records keep their programmed
//     positions and carry the new offsets in `backlashOffset`; the machine
//     stops at the reversal so the controller can take up the play.
//   - `motorBacklashType` 2 (Internal): the records are moved to the motor-side
//     positions and a compensation move that moves only the play is inserted:
//     as the entry part of the record (the machine stops there), as an extra
//     record of the previous move whose two corners are blended
//     (`motionBlendBacklash` 1, Precise), or absorbed by moving the corner
//     between two lines when that stays within the tolerance (2, Loose).
//
// Use (planner, once per record read, in ring order): clear `limitHit`, set
// `limitRef` = (slot, 0), `CheckMotionLimits(rec, 0)`, then `Analyze(rec)`;
// the result is the slot up to which records are final. When `limitHit` is
// set, stop at the end of the record of `limitRef`: with `limitProbe` set the
// cut record is a probing move, and the run ends with "Probe was expected to
// trip." (unless the probe trips first) instead of "Machine limit reached.".
//
// Records of earlier slots are reached through `ring` (set by the planner
// before the first Analyze; not owned). Without it no corner is blended or
// compensated with an earlier record, and `analyzeSlot` follows rec's slot.
//
// Threads: the motion-engine thread only (inside the planner's step); the
// records it changes are not yet handed to the controller. No lock.
// The class is exported: planner plug-ins read and write its members.
#include <cstdint>
#include "record/MotionCmdData.h"
#include "motion/planner/Blend.h"
#include "motion/planner/RecordRef.h"

class __attribute__((visibility("default"))) Backlash : public Blend
{
public:
    /// The planner's view of the ring buffer: the previous slot of s is
    /// (s + size - 1) mod size. Peek answers the record stored in a slot (its
    /// extra records reachable through it), or null for a slot outside the
    /// ring or not yet written.
    class Ring
    {
    public:
        virtual ~Ring() = default;
        virtual int32_t GetBufferSize() = 0;
        virtual MotionCmd::Data* Peek(int32_t slot) = 0;
    };

    int32_t prevSlot;            ///< slot of the move whose next corner is still open; -1 none
    int32_t analyzeSlot;         ///< slot up to which records are final (result of Analyze)
    double lastPosition[9];      ///< end of the last move analysed (of its last extra record)
    double offsetNow[9];         ///< per axis: backlash offset in force
    double offsetPrev[9];        ///< per axis: the offset before the last update
    double offsetDelta[9];       ///< offsetPrev - offsetNow of the last update
    uint8_t groupChanged[3];     ///< per group: an axis changed its offset at this corner
    uint8_t groupAbsorbed[3];    ///< per group: the change was absorbed by moving the corner
    int32_t arcPieceCount;       ///< extra records written while splitting an arc
    uint8_t limitHit;            ///< a travel-limit check has cut a record
    RecordRef limitRef;          ///< stop at the end of this record (only its slot is written here)
    uint8_t beyondMachineNeg[9]; ///< per axis: stands beyond its negative machine limit
    uint8_t beyondMachinePos[9];
    uint8_t beyondMotorNeg[9];   ///< the same for the motor limits
    uint8_t beyondMotorPos[9];
    uint8_t initDone;            ///< set by Init; while 0, Analyze blends only
    uint8_t maxSpeedMode;        ///< planner's maximum-speed mode: no corner is blended
    uint8_t limitProbe;          ///< the record cut at a limit is a probing move
    Ring* ring;                  ///< not owned; null until the planner sets it
    // What the last cut stopped at, for the message that ends the run (added
    // after the members plug-ins read, which keep their places).
    int32_t limitAxis;           ///< axis of the limit; -1 when unknown
    int32_t limitSide;           ///< -1 negative, +1 positive, 0 a span (homing)
    int32_t limitLine;           ///< program line of the cut record; -1 when none

    Backlash();

    /// Start of a run: Blend::Init, no open corner, `initDone` 1.
    void Init();
    /// A paused run resumes: Blend::InitPause only.
    void InitPause();

    /// Analyses one record read from the ring (any type); may change rec and
    /// the record before it. Returns `analyzeSlot`.
    int32_t Analyze(MotionCmd::Data* rec);
    /// Slot bookkeeping and corner blending without compensation.
    void AnalyzeBlend(MotionCmd::Data* rec);
    /// Whether the corner a-b can be blended (lines always; arcs only in a
    /// shared plane, without helix, and a line next to an arc only in XY).
    bool AnalyzePlane(MotionCmd::Data* a, MotionCmd::Data* b);
    /// The slot bookkeeping of AnalyzeBlend without blending; returns `analyzeSlot`.
    int32_t GetAnalyzeIndex(MotionCmd::Data* rec);
    /// Updates `offsetNow` from rec's start direction and stores it in rec's
    /// `backlashOffset`.
    void CalcBacklashArray(MotionCmd::Data* rec);
    /// offsetDelta = offsetPrev - offsetNow; offsetPrev = offsetNow.
    void DeltaBacklash(MotionCmd::Data* rec);
    /// Moves rec's end (and an arc's centre) to the motor-side position.
    void MovePoint(MotionCmd::Data* rec);
    /// Internal compensation at the corner before rec.
    void AnalyzeCornerBacklash(MotionCmd::Data* rec);
    /// External compensation at the corner before rec.
    void AnalyzeCornerBacklashExternal(MotionCmd::Data* rec);
    /// Writes the compensation move into rec's entry part (radius 0).
    void AddCornerBacklash(MotionCmd::Data* rec);
    /// Appends the compensation move as an extra MoveLine record of prev.
    void AppendCornerBacklash(MotionCmd::Data* prev, MotionCmd::Data* rec);
    /// Loose mode: tries to absorb the offset change by moving the corner
    /// between the lines a and b; sets `groupAbsorbed`. A singular system
    /// absorbs nothing.
    void FindIntersection(MotionCmd::Data* a, MotionCmd::Data* b);

    /// Travel limits of Begin records and moves; space 0 machine limits
    /// (programmed positions), 1 motor limits. True when rec was cut or
    /// cancelled; then `limitHit` = 1, `limitRef.slot` = rec's slot and
    /// `limitProbe` tells whether rec is a probing move.
    bool CheckMotionLimits(MotionCmd::Data* rec, int space);
    /// Internal method: checks the compensation move before rec, then rec,
    /// against the motor limits. True only when the compensation move would
    /// be cut (then `limitRef.slot` is the slot before rec).
    bool CheckLimits(MotionCmd::Data* rec);
    /// External method: the same, with rec's positions offset by the
    /// backlash only during the check.
    bool CheckLimitsExternal(MotionCmd::Data* rec);

    /// Reversals inside arcs: splits an arc at the axis-reversal angles.
    void AnalyzeArcBacklash(MotionCmd::Data* rec);
    void CalcBacklashArrayArc(MotionCmd::Data* rec, double angle);
    bool AddArcBacklash(MotionCmd::Data* rec, double angle);
    void AddArcBacklashExternal(MotionCmd::Data* rec, double angle);

private:
    int32_t PreviousSlot(int32_t slot);
    MotionCmd::Data* LastOfSlot(int32_t slot);
    bool AnyBacklash() const;
    bool ClosesCorner(const MotionCmd::Data* rec) const;
    void ApplyMotionMode(const MotionCmd::Data* rec);
    void FillCompensation(MotionCmd::Data& x, const MotionCmd::Data* from, const double* start) const;
    bool CheckCompensationThenRecord(MotionCmd::Data* rec, const double* start);
};
