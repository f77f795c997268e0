#pragma once
// The interpreter's table of subroutine and control-block records. Names
// compare without regard to ASCII letter case, over at most 511 bytes.
//
// The pre-scan fills it with the program's definitions, which may be many
// thousands; the executor adds and frees block records (a few, open at once)
// and loads subroutine files into it; every state reset and the state's
// destructor empty it. So a lookup goes through an index by name, and the
// records of open blocks (level 0 and deeper) are also kept on a list of
// their own, which is all that closing a block walks.
//
// The records are also listed front to back, the one found last at the front.
// Owned by one interpreter state and used only on the thread that runs that
// interpreter.

#include "interpreter/state/SubRecord.h"
#include <unordered_map>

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

    int Count() const { return static_cast<int>(index.size()); }
    /// The records front to back: the position of the first, then each call
    /// returns the record at the position and moves on (null at the end).
    const void* First() const { return head; }
    SubRecord* Next(const void*& position) const;

private:
    struct Node
    {
        SubRecord record;
        Node* prev = nullptr;
        Node* next = nullptr;
        // On the list of block records (level 0 and deeper).
        bool scoped = false;
        Node* prevScoped = nullptr;
        Node* nextScoped = nullptr;
    };

    Node* FindNode(const char* name) const;
    void MoveToFront(Node* n);
    /// Puts the node on the block list, or takes it off, by its level.
    void PlaceByLevel(Node* n);
    void Free(Node* n);

    Node* head = nullptr;
    Node* scopedHead = nullptr;
    // Keys point at the records' own names.
    std::unordered_map<const char*, Node*, InterpText::NoCaseNameHash, InterpText::NoCaseNameEqual> index;
};
