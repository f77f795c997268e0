#pragma once
// The modal states that the records in the ring were made under, so that the
// displays can show the state of the line the machine executes rather than
// the interpreter's own, which runs ahead of the machine by the planner's
// look-ahead and the controller's buffer.
//
// Each record is tagged when it is written with the tag of the state it was
// made under; consecutive records made under the same state share one entry,
// so an ordinary program keeps only a handful. Tags grow by one per distinct
// state and are never reused (0 means "none"). States older than the one the
// controller executes are forgotten; at most `limit` are kept, the oldest
// going first, so a reader may find no state for a very old tag.
//
// Threads: Note and Forget on the motion-engine thread; Find and Size from
// any thread.
#include <cstdint>
#include <deque>
#include <mutex>
#include "interpreter/state/ModalState.h"

class ModalTrail
{
public:
    static constexpr size_t limit = 4096;

    /// The tag of `modal`: that of the newest entry when equal to it, else a
    /// new one. Engine thread.
    int64_t Note(const ModalState& modal);
    /// Forgets the entries whose tags are below `oldestNeeded`. Engine thread.
    void Forget(int64_t oldestNeeded);
    /// The state of `tag`; false (and `out` untouched) when it is not kept.
    bool Find(int64_t tag, ModalState& out) const;
    size_t Size() const;

private:
    mutable std::mutex lock;
    std::deque<ModalState> states;   ///< guarded by lock; written by the engine thread only
    int64_t firstTag = 1;            ///< tag of states.front(); guarded by lock
};
