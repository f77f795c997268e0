/*
 * Moves the engine's control word between its pause and stop values and refuses a move the current
 * value does not allow. Each control-word setter holds ctrlLock while it tests the word and writes
 * it through Store, directly or by way of Move, so no other writer can slip in between. Store also
 * resets the emergency-stop flag and reports changes. The abort word shares the lock but bypasses
 * Store, so setting or taking it notifies nobody.
 */
#include "record/MotionCtrl.h"

MotionCtrl* MotionCtrlInstance = nullptr;

template <typename Pred>
bool MotionCtrl::Move(Pred allowed, int32_t to)
{
    // Recursive, so a caller already holding GetCtrlLock() for a compound move can still use the
    // setters.
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = ctrlWord.load(std::memory_order_relaxed);
    if (!allowed(w))
        return false;
    Store(to);
    return true;
}

void MotionCtrl::Store(int32_t value)
{
    const int32_t old = ctrlWord.exchange(value, std::memory_order_acq_rel);
    // Below 8 no hard stop stands, so its origin is forgotten; going from 8 to 9 keeps it.
    if (value < MotionCmd::CtrlStopHardBegin)
        hardStopFromEStop = false;
    // Repeating a soft-stop request writes 6 over 6 and stays silent.
    if (old != value)
        OnCtrlChanged();
}

bool MotionCtrl::SetCtrlPauseBegin()
{
    return Move([](int32_t w) { return w == MotionCmd::CtrlNone; }, MotionCmd::CtrlPauseBegin);
}

bool MotionCtrl::SetCtrlPause()
{
    return Move([](int32_t w) { return w == MotionCmd::CtrlNone || w == MotionCmd::CtrlPauseBegin; }, MotionCmd::CtrlPause);
}

bool MotionCtrl::SetCtrlPauseEnd()
{
    return Move([](int32_t w) { return w == MotionCmd::CtrlPause; }, MotionCmd::CtrlPauseEnd);
}

bool MotionCtrl::SetCtrlPauseNone()
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = GetCtrl();
    if (w > MotionCmd::CtrlPauseEnd)
        return false;
    if (w >= MotionCmd::CtrlPauseBegin)
        Store(MotionCmd::CtrlNone);
    return true;
}

bool MotionCtrl::SetCtrlStopSoftBegin()
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = GetCtrl();
    if (w > MotionCmd::CtrlStopSoftBegin)
        return false;
    Store(MotionCmd::CtrlStopSoftBegin);
    return true;
}

bool MotionCtrl::SetCtrlStopSoft()
{
    return Move([](int32_t w) { return w >= MotionCmd::CtrlNone && w <= MotionCmd::CtrlStopSoftBegin; }, MotionCmd::CtrlStopSoft);
}

bool MotionCtrl::SetCtrlStopSoftNone()
{
    return Move([](int32_t w) { return w == MotionCmd::CtrlStopSoftBegin || w == MotionCmd::CtrlStopSoft; }, MotionCmd::CtrlNone);
}

bool MotionCtrl::SetCtrlStopHardBegin()
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = GetCtrl();
    if (w > MotionCmd::CtrlStopHardBegin)
        return false;
    if (w != MotionCmd::CtrlStopHardBegin)
        Store(MotionCmd::CtrlStopHardBegin);
    return true;
}

bool MotionCtrl::SetCtrlStopHard()
{
    return Move([](int32_t w) { return w >= MotionCmd::CtrlNone && w <= MotionCmd::CtrlStopHardBegin; }, MotionCmd::CtrlStopHard);
}

bool MotionCtrl::SetCtrlStopHardNone()
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = GetCtrl();
    if (IsHardStop(w))
        Store(MotionCmd::CtrlNone);
    // Tests the word as it was before the store; 1..7 is left untouched and gives false.
    return w == MotionCmd::CtrlNone || IsHardStop(w);
}

void MotionCtrl::SetCtrlEStopInput(bool active)
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const int32_t w = GetCtrl();
    if (active)
    {
        if (w <= MotionCmd::CtrlStopSoft)
        {
            Store(MotionCmd::CtrlStopHardBegin);
            // Set only when the input itself raised the word: a software request already at 8
            // keeps the flag false and so outlasts the input's release.
            hardStopFromEStop = true;
        }
        return;
    }
    if (w == MotionCmd::CtrlStopHard || (w == MotionCmd::CtrlStopHardBegin && hardStopFromEStop))
        Store(MotionCmd::CtrlNone);
}

void MotionCtrl::SetCtrlAbort(uint32_t value)
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    abortWord.store(value, std::memory_order_release);
}

uint32_t MotionCtrl::TakeCtrlAbort()
{
    std::lock_guard<std::recursive_mutex> g(ctrlLock);
    const uint32_t v = abortWord.exchange(0, std::memory_order_acq_rel);
    // The exchange has cleared all 32 bits, so the masked ones are lost: 0x30000005 comes back as
    // 5.
    return v & 0x0FFFFFFFu;
}
