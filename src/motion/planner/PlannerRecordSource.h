#pragma once
// What the trajectory planner needs from the motion engine: the ring buffer's
// read side, the control and abort words and the output callback. Inside the
// product every operation forwards to the exported eng_* function of the same
// name; tests give the planner a ring of their own, so the planner's maths runs
// without the engine, its thread or a controller.
//
// Threads: the planner calls these only from the thread that steps it (the
// motion-engine thread in the product).
#include "record/MotionCmd.h"

/// The engine's output callback: one planned point (or a non-motion record, or
/// a backlash-only change) for the controller. `positions` are nine axis
/// values without backlash offsets. Returns false when the controller cannot
/// be reached; the planner then stops with a connection error.
struct PlannerSettings;

using PlannerOutputCB = bool (*)(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly);

class PlannerRecordSource
{
public:
    virtual ~PlannerRecordSource() = default;

    // ---- ring buffer ------------------------------------------------------
    /// Takes the next unread record (advances the read index); null when none.
    virtual MotionCmd::Data* Read() = 0;
    /// The record stored in `slot`; null outside the occupied part of the ring.
    virtual MotionCmd::Data* Peek(int slot) = 0;
    virtual int GetBufferSize() = 0;
    virtual int GetBufferUnread() = 0;
    virtual int GetReadIdx() = 0;
    /// The oldest slot not yet released.
    virtual int GetFreeIdx() = 0;
    virtual void SetReadIdx(int slot) = 0;
    /// Drops the records not read yet.
    virtual void FreeUnread() = 0;

    // ---- control words ----------------------------------------------------
    virtual int GetCtrl() = 0;
    virtual int GetCtrlAbort() = 0;
    /// The setters move the control word on and return false when a stronger
    /// request is pending (nothing changes then).
    virtual bool SetCtrlPause() = 0;
    virtual bool SetCtrlPauseNone() = 0;
    virtual bool SetCtrlStopSoft() = 0;
    virtual bool SetCtrlStopHard() = 0;

    /// The jog word (two bits per axis: 2i negative, 2i + 1 positive); writes
    /// the jog speed.
    virtual int GetJogDir(double* speed) = 0;

    /// The spindle speed in signed revolutions per minute (0 when unknown).
    virtual double GetSpindleRPM() = 0;
    /// Reverse and stop the spindle ahead of the points still to come; false
    /// when the request could not be passed on (a source without a spindle).
    virtual bool SpindleReverse() { return false; }
    virtual bool SpindleStop() { return false; }

    /// The callback every planned point goes through; may be null.
    virtual PlannerOutputCB GetInterpolatorOutputCB() = 0;
    // ---- settings ---------------------------------------------------------
    /// The settings record the planner plans with, which the source's owner
    /// keeps current between steps; null for none (all zero). The planner
    /// takes it once, when it is built.
    virtual const PlannerSettings* GetPlannerSettings() { return nullptr; }
};

