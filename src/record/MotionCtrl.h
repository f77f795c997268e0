#pragma once
// The control word and the abort word of the motion engine, with the rules of
// who may move the control word where (`MotionCmd::Ctrl`).
//
// Requests only ever climb within their group (pause 1..3, soft stop 6..7,
// hard stop 8..9) and a stop masks a pause; the `*None` setters are the only
// way down. The engine derives from this class; the controller link reaches it
// through `MotionCtrlInstance` when its status read sees an emergency stop or a
// controller signal.
//
// Threads: any. Readers (`GetCtrl`, `GetCtrlAbort`) take no lock and see a
// single word. Every write takes `ctrlLock`. Lock order: the immediate-record
// lock, then the controller-state mutex, then `ctrlLock`; the jog lock and the
// engine's queue lock also come before it. `OnCtrlChanged` runs with
// `ctrlLock` held, so an override must only post work, never take another of
// the engine's or the controller's locks.
#include <atomic>
#include <cstdint>
#include <mutex>
#include "record/MotionCmd.h"
#include "record/RecordInstances.h"

class MotionCtrl
{
public:
    MotionCtrl() = default;
    virtual ~MotionCtrl() = default;
    MotionCtrl(const MotionCtrl&) = delete;
    MotionCtrl& operator=(const MotionCtrl&) = delete;

    int32_t GetCtrl() const { return ctrlWord.load(std::memory_order_acquire); }
    /// A hard stop requested or done: the word the emergency stop shows.
    static bool IsHardStop(int32_t word)
    {
        return word == MotionCmd::CtrlStopHardBegin || word == MotionCmd::CtrlStopHard;
    }
    /// A pause requested or held.
    static bool IsPaused(int32_t word) { return word == MotionCmd::CtrlPauseBegin || word == MotionCmd::CtrlPause; }

    bool SetCtrlPauseBegin();     ///< 0 -> 1; true if set
    bool SetCtrlPause();          ///< 0 or 1 -> 2; true if set
    bool SetCtrlPauseEnd();       ///< 2 -> 3; true if set
    bool SetCtrlPauseNone();      ///< 1..3 -> 0; false only when the word is above 3
    bool SetCtrlStopSoftBegin();  ///< 0..5 -> 6; false only when the word is above 6
    bool SetCtrlStopSoft();       ///< 0..6 -> 7; true if set
    bool SetCtrlStopSoftNone();   ///< 6 or 7 -> 0; true when it was 6 or 7
    bool SetCtrlStopHardBegin();  ///< 0..7 -> 8; false only when the word is above 8
    bool SetCtrlStopHard();       ///< 0..8 -> 9; true if set
    bool SetCtrlStopHardNone();   ///< 8 or 9 -> 0; true when it was 0, 8 or 9

    /// The controller's emergency-stop input, given on every status read
    /// (under the controller-state mutex). While active it raises a hard-stop
    /// request (when the word is 7 or less). While inactive it releases a hard
    /// stop that the input raised, or one that has completed (9); a hard-stop
    /// request (8) made by software is left for the planner to see, so a poll
    /// between the request and the planner's next step cannot cancel it.
    void SetCtrlEStopInput(bool active);

    uint32_t GetCtrlAbort() const { return abortWord.load(std::memory_order_acquire); }
    /// Sets the abort word (a controller signal code); no refresh is posted.
    void SetCtrlAbort(uint32_t value);
    /// Under the lock: the abort word without its top four bits, and the word
    /// cleared. The engine takes a signal with it.
    uint32_t TakeCtrlAbort();

    /// Whether the current hard stop was raised by the emergency-stop input.
    bool IsHardStopFromEStop()
    {
        std::lock_guard<std::recursive_mutex> g(ctrlLock);
        return hardStopFromEStop;
    }

    /// Whether the engine runs something (a program, a command, a jog). The
    /// controller link takes a controller's "probe or wait finished" signal
    /// only then. Any thread.
    virtual bool IsEngineActive() const { return false; }

    /// A line holds the engine's thread while it waits for the operator (a
    /// program's dialog): the engine goes on reading the controller, so the
    /// position, the speed, the inputs and an emergency stop the controller
    /// raises are the machine's of now. Called by the waiting line, on the
    /// engine's thread, about every 100 ms; elsewhere it does nothing.
    virtual void WhileLineWaits() {}

    /// For the engine's own compound moves (clear a pause and a soft stop).
    std::recursive_mutex& GetCtrlLock() { return ctrlLock; }

protected:
    /// Called after every change of the control word, with `ctrlLock` held.
    virtual void OnCtrlChanged() {}

private:
    /// Stores `to` when `allowed` holds for the current word; notifies on change.
    template <typename Pred> bool Move(Pred allowed, int32_t to);
    void Store(int32_t value);

    std::recursive_mutex ctrlLock;
    std::atomic<int32_t> ctrlWord { MotionCmd::CtrlNone };
    std::atomic<uint32_t> abortWord { 0 };
    bool hardStopFromEStop = false;  ///< guarded by ctrlLock
};

