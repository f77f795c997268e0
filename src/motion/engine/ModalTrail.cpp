/*
 * Keeps two queues, modal states and the tags that refer to them, each addressed by a growing id
 * whose front value is stored beside the queue. Note appends, Forget and the size limits drop from
 * the front, and lookups subtract the front id to get an index.
 */
#include "motion/engine/ModalTrail.h"
#include <cstring>

int64_t ModalTrail::Note(const ModalState& modal, uint64_t mark)
{
    // Only this thread changes the entries, so reading them needs no lock.
    const int64_t newestState = firstState + (int64_t) states.size() - 1;
    // Only the newest state is compared. In a fresh trail, state A with mark 0 gets tag 1, A with
    // mark 5 gets tag 2 on the same copy, and B with mark 5 gets tag 3.
    const bool sameState = ! states.empty() && states.back() == modal;
    if (sameState && ! tags.empty() && tags.back().state == newestState && tags.back().mark == mark)
        return firstTag + (int64_t) tags.size() - 1;
    std::lock_guard<std::mutex> g(lock);
    if (! sameState)
    {
        states.push_back(modal);
        if (states.size() > limit)
        {
            states.pop_front();
            ++firstState;
        }
    }
    tags.push_back({ firstState + (int64_t) states.size() - 1, mark });
    if (tags.size() > tagLimit)
    {
        tags.pop_front();
        ++firstTag;
    }
    return firstTag + (int64_t) tags.size() - 1;
}

void ModalTrail::Forget(int64_t oldestNeeded)
{
    std::lock_guard<std::mutex> g(lock);
    // The newest tag stays: the next record made under it shares it.
    while (tags.size() > 1 && firstTag < oldestNeeded)
    {
        tags.pop_front();
        ++firstTag;
    }
    const int64_t oldestState = tags.empty() ? firstState + (int64_t) states.size() - 1 : tags.front().state;
    while (states.size() > 1 && firstState < oldestState)
    {
        states.pop_front();
        ++firstState;
    }
}

// The change runs under the non-recursive lock, so it must not call back into this trail.
void ModalTrail::ChangeAll(const std::function<void(ModalState&)>& change)
{
    std::lock_guard<std::mutex> g(lock);
    for (ModalState& state : states)
        change(state);
}

bool ModalTrail::Find(int64_t tag, ModalState& out) const
{
    std::lock_guard<std::mutex> g(lock);
    if (tag < firstTag || tag >= firstTag + (int64_t) tags.size())
        return false;
    const int64_t id = tags[(size_t) (tag - firstTag)].state;
    // The state limit is smaller than the tag limit, so a tag can outlive its state.
    if (id < firstState || id >= firstState + (int64_t) states.size())
        return false;
    std::memcpy(&out, &states[(size_t) (id - firstState)], sizeof(ModalState));
    return true;
}

bool ModalTrail::MarkOf(int64_t tag, uint64_t& mark) const
{
    std::lock_guard<std::mutex> g(lock);
    if (tag < firstTag || tag >= firstTag + (int64_t) tags.size())
        return false;
    mark = tags[(size_t) (tag - firstTag)].mark;
    return true;
}

size_t ModalTrail::Size() const
{
    std::lock_guard<std::mutex> g(lock);
    return tags.size();
}
