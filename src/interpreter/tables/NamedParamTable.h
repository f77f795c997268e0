#pragma once
// Named parameters: a short list of {name, value, lookup slot, unit kind},
// newest first; a found entry moves to the front so that the names a loop uses
// stay at the head. Names compare without regard to ASCII letter case; an
// index by name keeps finding a name from walking the list, since every load
// of the settings declares each system parameter again.
//
// An interpreter's state owns one global table (names beginning with "_",
// system parameters among them); each call level owns a local table. A system
// parameter (slot != 0) reads its value from the owner on Get and hands plain
// writes (slot 0) to the owner.
//
// Threads: the global table of the program-wide interpreter is used by the
// motion-engine, message and command threads at once, so every operation runs
// under the table's own (re-entrant) lock. Entries are only freed by Clear.

#include <juce_core/juce_core.h>
#include <cstddef>
#include <unordered_map>

#include "interpreter/tables/SystemParamSource.h"
#include "interpreter/tables/ChangeJournal.h"
#include "interpreter/text/NoCaseName.h"

struct NamedParam
{
    static constexpr int nameSize = InterpText::nameLimit;
    char name[nameSize];        // at most 511 characters, terminated
    double value;
    int lookupSlot;             // 0 plain, else the system parameter's slot
    int unitKind;               // 0 none, 1 length, 2 angle, 3 steps/mm, 4 steps/deg, 5 surface speed
    NamedParam* next;
    NamedParam* prev;           // so that a found entry moves to the front without a walk

    /// The value as a program in inches (`inch`) reads it: lengths in inches,
    /// steps per millimetre as steps per inch. The stored value never changes.
    double InProgramUnits(bool inch) const;
};

class NamedParamTable
{
public:
    NamedParamTable() = default;
    ~NamedParamTable() { Clear(); }
    NamedParamTable(const NamedParamTable& other);
    NamedParamTable& operator=(const NamedParamTable& other);

    /// Not dirty, no owner, no entries.
    void Init();
    /// Deletes every entry; `dirty` stays.
    void Clear();
    void SetOwner(Interpreter::SystemParamSource* source) { owner = source; }
    /// The journal that hears of every plain write (null: none). A copy keeps
    /// its own.
    void SetJournal(ChangeJournal* j) { journal = j; }
    Interpreter::SystemParamSource* GetOwner() const { return owner; }
    bool IsDirty() const { return dirty; }
    void SetDirty(bool d) { dirty = d; }

    /// Iteration: First gives the first entry's position; Next returns the
    /// entry there and moves on (null at the end). Hold GetLock() around a walk
    /// when other threads may change the table.
    NamedParam* First() const { return entries; }
    NamedParam* Next(NamedParam*& position) const;

    NamedParam* Find(const char* name);
    /// Find, refreshing a system parameter's value from the owner first.
    NamedParam* Get(const char* name);
    /// The value, NaN when the name is absent.
    double GetValue(const char* name);
    /// Creates or updates the entry; an existing entry keeps its slot and unit
    /// kind. A plain write (slot 0) to a system parameter goes to the owner;
    /// `writeResult`, when given, receives what the owner's write answered (0
    /// for every other write), so that a refused write can fail its line.
    NamedParam* Set(const char* name, int lookupSlot, int unitKind, double value, int* writeResult = nullptr);
    /// Set of every entry of `other` with its own slot and unit kind; the count.
    int CopyFrom(const NamedParamTable& other);
    int Count() const;
    /// Takes a change back: the name gets `value` again, or, when it did not
    /// exist before (`existed` false), is no longer found. Neither the owner
    /// nor the journal hears of it. A removed entry stays allocated until
    /// Clear, as a reader may still hold it.
    void TakeBack(const char* name, bool existed, double value);

    juce::CriticalSection& GetLock() const { return lock; }

private:
    NamedParam* FindLocked(const char* name);

    bool dirty = false;
    Interpreter::SystemParamSource* owner = nullptr;
    NamedParam* entries = nullptr;
    NamedParam* removed = nullptr;     ///< entries TakeBack took out of the list; freed by Clear
    ChangeJournal* journal = nullptr;
    // Each name's frontmost entry.
    std::unordered_map<const char*, NamedParam*, InterpText::NoCaseNameHash, InterpText::NoCaseNameEqual> index;
    mutable juce::CriticalSection lock;
};
