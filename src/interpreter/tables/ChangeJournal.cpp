/*
 * Keeps a log of before-values in a deque of rising sequence numbers, beside a map from each item
 * to the number of its newest entry. The kind-specific notes build an entry and hand it to Note,
 * which stores it, skips it or drops what the item already has. Trim shortens the log from its old
 * end and TakeFrom from its new end; both keep the map in step, because Note and DropItem rely on
 * it instead of searching the log.
 */
#include "interpreter/tables/ChangeJournal.h"
#include "interpreter/tables/NamedParamTable.h"
#include <algorithm>
#include <cstring>
#include <functional>

void ChangeJournal::Begin()
{
    std::lock_guard<std::mutex> g(lock);
    entries.clear();
    newest.clear();
    // `next` is not reset, so sequence numbers keep rising from one run to the next.
    captured = next;
    on.store(true, std::memory_order_release);
}

void ChangeJournal::End()
{
    on.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> g(lock);
    entries.clear();
    newest.clear();
}

// The earlier flag is saved so that the end of a nested scope leaves the outer one in force.
ChangeJournal::LineScope::LineScope(ChangeJournal& journal) : j(journal), wasInLine(journal.inLine.load())
{
    if (! j.IsOn())
        return;
    // Thread id first, flag second: the release store pairs with the acquire load in Recording, so
    // a thread that sees the flag set here also sees this id.
    j.lineThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    j.inLine.store(true, std::memory_order_release);
}

ChangeJournal::LineScope::~LineScope()
{
    j.inLine.store(wasInLine, std::memory_order_release);
}

bool ChangeJournal::Recording() const
{
    return inLine.load(std::memory_order_acquire) && lineThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

uint64_t ChangeJournal::Capture()
{
    std::lock_guard<std::mutex> g(lock);
    captured = next;
    return next;
}

size_t ChangeJournal::KeyHash::operator()(const Key& k) const
{
    size_t h = std::hash<std::string>()(k.name);
    h = h * 31 + std::hash<const void*>()(k.table);
    h = h * 31 + (size_t) k.index;
    return h * 31 + (size_t) k.kind;
}

ChangeJournal::Key ChangeJournal::KeyOf(const Entry& e)
{
    Key k { e.kind, e.index, e.table, {} };
    if (e.kind == Kind::Named)
    {
        k.name = e.name;
        // Folding the ASCII letters makes `Feed` and `FEED` one item, while the entry keeps the
        // name as written.
        for (char& c : k.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return k;
}

void ChangeJournal::Note(Entry&& e)
{
    const Key key = KeyOf(e);
    std::lock_guard<std::mutex> g(lock);
    if (! Recording())
    {
        DropItem(key);
        return;
    }
    // If Capture returned 5, an item's first change gets number 5; a second finds 5 >= 5 and is
    // skipped, as the older value is the one to restore. After the next Capture returns 6, a
    // further change is stored as 6.
    const auto found = newest.find(key);
    if (found != newest.end() && found->second >= captured)
        return;
    e.seq = next++;
    newest[key] = e.seq;
    entries.push_back(std::move(e));
}

// The caller must hold the lock, which is not recursive. An item missing from `newest` has no
// entries, so the pass over the log can be skipped.
void ChangeJournal::DropItem(const Key& key)
{
    if (newest.erase(key) == 0)
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return KeyOf(e) == key; }),
                  entries.end());
}

void ChangeJournal::Numbered(int number, double before)
{
    if (! IsOn())
        return;
    Entry e;
    e.kind = Kind::Numbered;
    e.index = number;
    e.value = before;
    Note(std::move(e));
}

void ChangeJournal::NumberedSetOutside(int number)
{
    if (! IsOn())
        return;
    // Drops the entries whichever thread calls, even inside a LineScope, where Note would record
    // instead.
    std::lock_guard<std::mutex> g(lock);
    DropItem(Key { Kind::Numbered, number, nullptr, {} });
}

void ChangeJournal::Named(NamedParamTable& table, const char* name, const NamedParam* before)
{
    if (! IsOn() || name == nullptr || (before != nullptr && before->lookupSlot != 0))
        return;
    Entry e;
    e.kind = Kind::Named;
    e.table = &table;
    e.name.assign(name, ::strnlen(name, NamedParam::nameSize - 1));
    e.existed = before != nullptr;
    e.value = before != nullptr ? before->value : 0.0;
    Note(std::move(e));
}

void ChangeJournal::CoordSystem(int number, const CoordSystemEntry& before)
{
    if (! IsOn())
        return;
    Entry e;
    e.kind = Kind::CoordSystem;
    e.index = number;
    e.system = std::make_shared<const CoordSystemEntry>(before);
    Note(std::move(e));
}

void ChangeJournal::Tool(int number, const ToolTableEntry& before)
{
    if (! IsOn())
        return;
    Entry e;
    e.kind = Kind::Tool;
    e.index = number;
    e.tool = std::make_shared<const ToolTableEntry>(before);
    Note(std::move(e));
}

void ChangeJournal::Transform(ProgramTransformSaved before)
{
    if (! IsOn())
        return;
    Entry e;
    e.kind = Kind::Transform;
    e.transform = std::make_shared<const ProgramTransformSaved>(std::move(before));
    Note(std::move(e));
}

bool ChangeJournal::TransformAt(uint64_t mark, ProgramTransformSaved& out) const
{
    std::lock_guard<std::mutex> g(lock);
    // Between two records only an item's first change has an entry, so the
    // first entry at or above the mark holds the value at the mark.
    for (const Entry& e : entries)
        if (e.seq >= mark && e.kind == Kind::Transform)
        {
            out = *e.transform;
            return true;
        }
    return false;
}

void ChangeJournal::Trim(uint64_t mark)
{
    std::lock_guard<std::mutex> g(lock);
    while (! entries.empty() && entries.front().seq < mark)
    {
        const Key key = KeyOf(entries.front());
        const auto found = newest.find(key);
        // An item with a later entry stays in the map; otherwise DropItem would return early and
        // leave that entry in the log.
        if (found != newest.end() && found->second == entries.front().seq)
            newest.erase(found);
        entries.pop_front();
    }
}

std::vector<ChangeJournal::Entry> ChangeJournal::TakeFrom(uint64_t mark)
{
    std::vector<Entry> taken;
    std::lock_guard<std::mutex> g(lock);
    while (! entries.empty() && entries.back().seq >= mark)
    {
        taken.push_back(std::move(entries.back()));
        entries.pop_back();
    }
    // Items whose newest entry was taken may still have an older one: with entries 3 and 7,
    // TakeFrom(5) takes 7 and the map must fall back to 3. The log is in rising order, so the last
    // write for a key is its newest.
    newest.clear();
    for (const Entry& e : entries)
        newest[KeyOf(e)] = e.seq;
    return taken;
}

size_t ChangeJournal::Size() const
{
    std::lock_guard<std::mutex> g(lock);
    return entries.size();
}
