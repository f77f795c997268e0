#pragma once
// What the lines of a machine run change in the values that outlive a line
// (numbered and named parameters, the coordinate-system table, the tool
// table, the program transformation), with the value each held before, so that a run that ends early can
// take back the changes of the lines the machine never executed: the
// interpreter reads ahead of the machine, and a stop, an emergency stop or an
// error must leave no trace of what the machine never reached.
//
// Every change gets a sequence number. A motion record carries a mark, the
// number the next change would get when the record was made (Capture): the
// changes below a record's mark are those its lines had made. Between two
// captures only an item's first change is kept, since no record can name a
// point between the two. Entries below the mark of the record the machine
// executes are dropped as the run goes on (Trim), so the journal holds about
// what lies between the machine and the interpreter.
//
// Recording happens only while the journal is on (a run of the machine's
// interpreter) and only for changes made by a line on the thread that runs the
// lines (LineScope). Any other change while it is on is one that no line read
// ahead made (the operator through the pipe or a dialog, the controller
// writing data into numbered parameters, a program dialog answered on the
// message thread): the item's entries are dropped, so no undo takes it back.
//
// Threads: Begin, End, LineScope, Capture, TakeFrom on the interpreter's
// thread; the change notes from any thread. Entries are guarded by the lock.

#include "interpreter/geometry/ProgramTransformState.h"
#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/tables/ToolTable.h"
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class NamedParamTable;
struct NamedParam;

class ChangeJournal
{
public:
    enum class Kind : uint8_t { Numbered, Named, CoordSystem, Tool, Transform };

    /// One change: the item and the value it had before.
    struct Entry
    {
        uint64_t seq = 0;
        Kind kind = Kind::Numbered;
        int index = 0;                          ///< parameter, system or tool number
        NamedParamTable* table = nullptr;       ///< Named: the table that holds the name
        std::string name;                       ///< Named: the name as written
        double value = 0.0;                     ///< Numbered, Named: the value before
        bool existed = true;                    ///< Named: false when the line created it
        std::shared_ptr<const CoordSystemEntry> system;
        std::shared_ptr<const ToolTableEntry> tool;
        std::shared_ptr<const ProgramTransformSaved> transform;
    };

    ChangeJournal() = default;
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    /// Starts recording a run with nothing noted.
    void Begin();
    /// Stops recording and forgets every entry.
    void End();
    bool IsOn() const { return on.load(std::memory_order_acquire); }

    /// Marks the lines executed inside it as the run's own (see above).
    class LineScope
    {
    public:
        explicit LineScope(ChangeJournal& journal);
        ~LineScope();
        LineScope(const LineScope&) = delete;
        LineScope& operator=(const LineScope&) = delete;

    private:
        ChangeJournal& j;
        bool wasInLine;
    };

    /// The mark of a record made now.
    uint64_t Capture();

    // Notes, each before the item changes.
    void Numbered(int number, double before);
    /// `before` null when the write creates the name. Only plain parameters
    /// are noted: a system parameter's value is the state it shows.
    void Named(NamedParamTable& table, const char* name, const NamedParam* before);
    void CoordSystem(int number, const CoordSystemEntry& before);
    void Tool(int number, const ToolTableEntry& before);
    /// The program transformation, whole (undo stack included).
    void Transform(ProgramTransformSaved before);
    /// A numbered parameter written by something other than a line (the
    /// controller's data, the operator): no undo takes the value back.
    void NumberedSetOutside(int number);

    /// Drops the entries below `mark`: the machine has executed them.
    void Trim(uint64_t mark);
    /// Removes and returns the entries at or above `mark`, newest first: the
    /// changes to take back, in the order to take them back.
    std::vector<Entry> TakeFrom(uint64_t mark);
    /// The program transformation as it was when the record of `mark` was
    /// made, when a line after that record has changed it since (the
    /// transformation the machine works in while it executes that record);
    /// false, `out` untouched, when no line has.
    bool TransformAt(uint64_t mark, ProgramTransformSaved& out) const;
    size_t Size() const;

private:
    struct Key
    {
        Kind kind;
        int index;
        const NamedParamTable* table;
        std::string name;   ///< folded to lower case: names compare without case
        bool operator==(const Key& o) const
        {
            return kind == o.kind && index == o.index && table == o.table && name == o.name;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const Entry& e);
    bool Recording() const;
    /// Adds `e` unless the item already has an entry since the last capture;
    /// a change from outside the run's lines drops the item's entries instead.
    void Note(Entry&& e);
    void DropItem(const Key& key);

    std::atomic<bool> on { false };
    std::atomic<bool> inLine { false };
    std::atomic<std::thread::id> lineThread {};
    mutable std::mutex lock;
    uint64_t next = 1;        ///< sequence of the next change; guarded by lock
    uint64_t captured = 0;    ///< `next` at the last capture; guarded by lock
    std::deque<Entry> entries;                          ///< oldest first; guarded by lock
    std::unordered_map<Key, uint64_t, KeyHash> newest;  ///< each item's newest entry; guarded by lock
};
