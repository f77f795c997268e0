/*
 * Stores named values in a doubly linked list with a hash index beside it, and passes system
 * parameters through to an owner. Lookups go through FindLocked, which moves the entry it finds to
 * the front; Get then refreshes a system parameter from the owner, and Set updates or creates the
 * entry and may forward the write. The index keys point into the entries' own name buffers, so
 * list, index and the removed chain have to change together under the lock.
 */
#include "interpreter/tables/NamedParamTable.h"
#include "core/Units.h"
#include "interpreter/text/InterpText.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Only kinds 1 and 3 are converted: 50.8 mm reads as 2 inches, and 100 steps per mm as 2540 steps
// per inch.
double NamedParam::InProgramUnits(bool inch) const
{
    if (!inch) return value;
    if (unitKind == 1) return Units::MmToInch(value);
    if (unitKind == 3) return value * Units::MmPerInch;
    return value;
}

namespace
{
// Two tables that copy each other from two threads must take their locks in
// one order, or each waits for the other's: the lower address goes first.
class BothLocks
{
public:
    BothLocks(const juce::CriticalSection& a, const juce::CriticalSection& b)
        : first(&a < &b ? a : b), second(&a < &b ? b : a)
    {
        first.enter();
        second.enter();
    }
    ~BothLocks()
    {
        second.exit();
        first.exit();
    }

private:
    const juce::CriticalSection& first;
    const juce::CriticalSection& second;
};
}

NamedParamTable::NamedParamTable(const NamedParamTable& other)
{
    CopyFrom(other);
    // CopyFrom marks the table dirty when it copies an entry, so the other's flag is taken over
    // only afterwards.
    dirty = other.dirty;
    owner = other.owner;
}

NamedParamTable& NamedParamTable::operator=(const NamedParamTable& other)
{
    if (this == &other) return *this;
    const BothLocks both(lock, other.lock);
    Clear();
    CopyFrom(other);
    dirty = other.dirty;
    owner = other.owner;
    return *this;
}

void NamedParamTable::Init()
{
    const juce::ScopedLock sl(lock);
    Clear();
    dirty = false;
    owner = nullptr;
}

void NamedParamTable::Clear()
{
    const juce::ScopedLock sl(lock);
    while (entries != nullptr)
    {
        NamedParam* e = entries;
        entries = e->next;
        delete e;
    }
    while (removed != nullptr)
    {
        NamedParam* e = removed;
        removed = e->next;
        delete e;
    }
    index.clear();
}

// A lookup during a walk reorders the list. With A, B, C and the position at B, finding C gives C,
// A, B, and the walk ends without C.
NamedParam* NamedParamTable::Next(NamedParam*& position) const
{
    NamedParam* e = position;
    if (e != nullptr) position = e->next;
    return e;
}

NamedParam* NamedParamTable::FindLocked(const char* name)
{
    if (name == nullptr) return nullptr;
    // Stored names hold at most nameSize - 1 characters, so a longer name
    // matches none of them.
    if (::strnlen(name, NamedParam::nameSize) >= (size_t)NamedParam::nameSize) return nullptr;
    const auto found = index.find(name);
    if (found == index.end()) return nullptr;
    NamedParam* e = found->second;
    // No `prev` means the entry already leads the list. The index stays as it is, since moving the
    // entry does not change its address.
    if (e->prev != nullptr)
    {
        e->prev->next = e->next;
        if (e->next != nullptr) e->next->prev = e->prev;
        e->prev = nullptr;
        e->next = entries;
        entries->prev = e;
        entries = e;
    }
    return e;
}

NamedParam* NamedParamTable::Find(const char* name)
{
    const juce::ScopedLock sl(lock);
    return FindLocked(name);
}

NamedParam* NamedParamTable::Get(const char* name)
{
    const juce::ScopedLock sl(lock);
    NamedParam* e = FindLocked(name);
    if (e != nullptr && e->lookupSlot != 0)
        e->value = owner != nullptr ? owner->ReadSystemParam(e->lookupSlot) : 0.0;
    return e;
}

double NamedParamTable::GetValue(const char* name)
{
    const juce::ScopedLock sl(lock);
    const NamedParam* e = Get(name);
    return e != nullptr ? e->value : std::numeric_limits<double>::quiet_NaN();
}

NamedParam* NamedParamTable::Set(const char* name, int lookupSlot, int unitKind, double value, int* writeResult)
{
    if (writeResult != nullptr) *writeResult = 0;
    if (name == nullptr) return nullptr;
    const juce::ScopedLock sl(lock);
    NamedParam* e = FindLocked(name);
    // Comes before the change, so the journal can still see the old value, or null for a new name.
    // Declarations (slot not 0) are not reported.
    if (journal != nullptr && lookupSlot == 0) journal->Named(*this, name, e);
    if (e == nullptr)
    {
        e = new (std::nothrow) NamedParam{};
        if (e == nullptr) return nullptr;
        std::strncpy(e->name, name, NamedParam::nameSize - 1);
        e->name[NamedParam::nameSize - 1] = 0;
        e->lookupSlot = lookupSlot;
        e->unitKind = unitKind;
        e->next = entries;
        e->prev = nullptr;
        // A name too long to be found again still gets an entry of its own
        // (its cut name), which becomes the frontmost entry of that name.
        try
        {
            // Done before linking, since this can throw and the list must then be untouched. If
            // the name is already indexed, the older entry's buffer stays the key, so that entry
            // has to stay allocated while the index is in use.
            index.insert_or_assign(e->name, e);
        }
        catch (const std::bad_alloc&)
        {
            delete e;
            return nullptr;
        }
        if (entries != nullptr) entries->prev = e;
        entries = e;
    }
    e->value = value;
    // Only a plain write to a declared system parameter goes out. The entry holds the new value
    // even when the owner refuses it, until the next Get replaces it.
    if (lookupSlot == 0 && e->lookupSlot != 0 && owner != nullptr)
    {
        const int rc = owner->WriteSystemParam(e->lookupSlot, value);
        if (writeResult != nullptr) *writeResult = rc;
    }
    dirty = true;
    return e;
}

void NamedParamTable::TakeBack(const char* name, bool existed, double value)
{
    if (name == nullptr) return;
    const juce::ScopedLock sl(lock);
    NamedParam* e = FindLocked(name);
    if (existed)
    {
        // Set would report the re-created entry as a plain write, so the journal is unhooked
        // meanwhile.
        ChangeJournal* const saved = journal;
        journal = nullptr;
        if (e == nullptr) e = Set(name, 0, 0, value);
        journal = saved;
        if (e != nullptr) e->value = value;
        return;
    }
    if (e == nullptr) return;
    // FindLocked has brought it to the front.
    entries = e->next;
    if (entries != nullptr) entries->prev = nullptr;
    index.erase(e->name);
    e->prev = nullptr;
    e->next = removed;
    removed = e;
}

int NamedParamTable::CopyFrom(const NamedParamTable& other)
{
    if (&other == this) return 0;
    // Entries are taken oldest first so that the copy keeps the other's order.
    juce::Array<const NamedParam*> list;
    {
        const BothLocks both(lock, other.lock);
        for (const NamedParam* e = other.entries; e != nullptr; e = e->next) list.add(e);
        for (int i = list.size(); --i >= 0;)
        {
            const NamedParam* e = list.getUnchecked(i);
            // Declarations keep their slot, so nothing reaches the owner's lookup here.
            NamedParam* mine = FindLocked(e->name);
            if (mine == nullptr)
            {
                mine = Set(e->name, e->lookupSlot, e->unitKind, e->value);
                if (mine == nullptr) continue;
            }
            // Written straight to the entry, so a system parameter present in both tables is not
            // sent to the owner.
            mine->value = e->value;
            dirty = true;
        }
    }
    return list.size();
}

int NamedParamTable::Count() const
{
    const juce::ScopedLock sl(lock);
    int n = 0;
    for (const NamedParam* e = entries; e != nullptr; e = e->next) ++n;
    return n;
}
