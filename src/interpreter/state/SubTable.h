#pragma once
// The interpreter's table of subroutine and control-block records: a singly
// linked list, the record found last at the front (the blocks of a running
// loop are looked up on every pass). Names compare without regard to ASCII
// letter case, over at most 511 bytes.
//
// The pre-scan fills it with the program's definitions; the executor adds and
// frees block records and loads subroutine files into it; every state reset
// and the state's destructor empty it. Owned by one interpreter state and used
// only on the thread that runs that interpreter.

#include "interpreter/state/SubRecord.h"

class SubTable
{
public:
    SubTable() = default;
    ~SubTable() { Clear(); }
    SubTable(const SubTable&) = delete;
    SubTable& operator=(const SubTable&) = delete;

    /// The record of that name, moved to the front; null when none.
    SubRecord* Find(const char* name);
    /// Reuses the record of that name or pushes a new one at the front; then
    /// sets line, kind and level and resets the executor state. Null only when
    /// no memory is left.
    SubRecord* Add(const char* name, int line, int kind, int level);
    /// Unlinks and frees one record (its text and saved state with it); a
    /// record the table does not hold is left alone.
    void Remove(SubRecord* record);
    /// Frees every record whose level is at least `level`; the number freed.
    int RemoveFromLevel(int level);
    void Clear();

    int Count() const;
    /// The records front to back: the position of the first, then each call
    /// returns the record at the position and moves on (null at the end).
    const void* First() const { return head; }
    SubRecord* Next(const void*& position) const;

private:
    struct Node
    {
        SubRecord* record;
        Node* next;
    };

    Node* head = nullptr;
};
