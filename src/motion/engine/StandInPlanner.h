#pragma once
// STAND-IN PLANNER: it stands in until the trajectory planner (Interpolator_v1)
// lands behind MotionInterpTrivial, and is deleted then.
//
// It moves to each move record's end point in a straight line at the record's
// speed (times the live feed or traverse override), one point per output
// cycle (`cycleTime`), with no look-ahead, no acceleration limits and no
// corner blending; arcs are travelled as their chord. Like the real planner it
// reads records only through the eng_* functions, hands every record to the
// engine's output callback, and answers the control word on every step: a
// pause, soft stop or hard stop takes effect at the next point, and a pause
// record that is a stop point waits for the pause to be ended.
//
// Threads: the motion-engine thread calls every method; `state` may be read
// from other threads (a single word).
#include <atomic>
#include <cstdint>
#include "motion/MotionCmd.h"
#include "motion/engine/MotionInterp.h"

class StandInPlanner
{
public:
    StandInPlanner();

    void SwitchState();
    void SetState(MotionCmd::StateEnum s);
    int32_t GetState() const { return state.load(std::memory_order_acquire); }

    const double* GetVelocityVector() const { return velocity; }
    const double* GetAccelerationVector() const { return acceleration; }

private:
    bool HandleControlWord();
    void ReadRecord();
    void StartMove(MotionCmd::Data* rec);
    void StepMove();
    void StepJog();
    bool Emit(MotionCmd::Data* rec, bool backlashOnly = false);
    double CurrentSpeed() const;
    void SetStateRaw(MotionCmd::StateEnum s) { state.store(s, std::memory_order_release); }

    std::atomic<int32_t> state { MotionCmd::StateIdle };
    MotionCmd::StateEnum resumeState = MotionCmd::StateRead;  ///< where a pause returns to
    MotionCmd::Data* current = nullptr;  ///< the move or jog being interpolated (in the ring)
    bool positionKnown = false;
    double position[9] = {};
    double start[9] = {};
    double target[9] = {};
    double travelled = 0, length = 0;
    double velocity[9] = {};
    double acceleration[9] = {};
};
