#pragma once
// The modal states that the records in the ring were made under, so that the
// displays can show the state of the line the machine executes rather than
// the interpreter's own, which runs ahead of the machine by the planner's
// look-ahead and the controller's buffer; and with each, the interpreter's
// journal mark (ChangeJournal), so that a run ending early can take back what
// the lines after the executed record changed in the tables and parameters.
//
// Each record is tagged when it is written with the tag of its state and
// mark; consecutive records made under the same state and mark share one
// tag, and consecutive tags under the same state share one copy of it, so an
// ordinary program keeps only a handful. Tags grow by one per distinct pair
// and are never reused (0 means "none"). Tags older than the one the
// controller executes are forgotten; at most `limit` states and
// `tagLimit` tags are kept, the oldest going first, so a reader may find
// nothing for a very old tag.
//
// Threads: Note and Forget on the motion-engine thread; Find, MarkOf and Size
// from any thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include "interpreter/state/ModalState.h"

class ModalTrail
{
public:
    static constexpr size_t limit = 4096;
    static constexpr size_t tagLimit = 65536;

    /// The tag of `modal` with `mark`: that of the newest tag when both are
    /// equal to it, else a new one. Engine thread.
    int64_t Note(const ModalState& modal, uint64_t mark = 0);
    /// Forgets the tags below `oldestNeeded`, and the states only they used.
    /// Engine thread.
    void Forget(int64_t oldestNeeded);
    /// Makes `change` to every state kept. Engine thread.
    void ChangeAll(const std::function<void(ModalState&)>& change);
    /// The state of `tag`; false (and `out` untouched) when it is not kept.
    bool Find(int64_t tag, ModalState& out) const;
    /// The mark of `tag`; false (and `mark` untouched) when it is not kept.
    bool MarkOf(int64_t tag, uint64_t& mark) const;
    /// The tags kept.
    size_t Size() const;

private:
    struct Tag
    {
        int64_t state;    ///< id of its state
        uint64_t mark;
    };
    mutable std::mutex lock;
    std::deque<ModalState> states;   ///< guarded by lock; written by the engine thread only
    int64_t firstState = 1;          ///< id of states.front(); guarded by lock
    std::deque<Tag> tags;            ///< guarded by lock; written by the engine thread only
    int64_t firstTag = 1;            ///< tag of tags.front(); guarded by lock
};
