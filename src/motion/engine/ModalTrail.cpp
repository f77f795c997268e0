#include "motion/engine/ModalTrail.h"
#include <cstring>

int64_t ModalTrail::Note(const ModalState& modal)
{
    // Only this thread changes the entries, so reading them needs no lock.
    if (! states.empty() && states.back() == modal)
        return firstTag + (int64_t) states.size() - 1;
    std::lock_guard<std::mutex> g(lock);
    states.push_back(modal);
    if (states.size() > limit)
    {
        states.pop_front();
        ++firstTag;
    }
    return firstTag + (int64_t) states.size() - 1;
}

void ModalTrail::Forget(int64_t oldestNeeded)
{
    std::lock_guard<std::mutex> g(lock);
    // The newest entry stays: the next record made under it shares it.
    while (states.size() > 1 && firstTag < oldestNeeded)
    {
        states.pop_front();
        ++firstTag;
    }
}

bool ModalTrail::Find(int64_t tag, ModalState& out) const
{
    std::lock_guard<std::mutex> g(lock);
    if (tag < firstTag || tag >= firstTag + (int64_t) states.size())
        return false;
    std::memcpy(&out, &states[(size_t) (tag - firstTag)], sizeof(ModalState));
    return true;
}

size_t ModalTrail::Size() const
{
    std::lock_guard<std::mutex> g(lock);
    return states.size();
}
