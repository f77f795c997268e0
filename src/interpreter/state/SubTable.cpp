/*
 * Keeps each record in a heap node reached three ways: the index by name, the full list from head,
 * and the block list from scopedHead. Add and Find move the node they hit to the front of the full
 * list; PlaceByLevel alone links or unlinks the block list, except when Clear drops everything.
 * The index borrows its keys from the records, so a name must not change while its node is
 * indexed.
 */
#include "interpreter/state/SubTable.h"
#include <new>

SubTable::Node* SubTable::FindNode(const char* name) const
{
    if (name == nullptr) return nullptr;
    const auto it = index.find(name);
    return it != index.end() ? it->second : nullptr;
}

void SubTable::MoveToFront(Node* n)
{
    if (n == head) return;
    // Only the head has no prev, and it has returned above.
    n->prev->next = n->next;
    if (n->next != nullptr) n->next->prev = n->prev;
    n->prev = nullptr;
    n->next = head;
    head->prev = n;
    head = n;
}

void SubTable::PlaceByLevel(Node* n)
{
    const bool scoped = n->record.level >= 0;
    if (scoped == n->scoped) return;
    n->scoped = scoped;
    if (scoped)
    {
        n->prevScoped = nullptr;
        n->nextScoped = scopedHead;
        if (scopedHead != nullptr) scopedHead->prevScoped = n;
        scopedHead = n;
        return;
    }
    if (n->prevScoped != nullptr) n->prevScoped->nextScoped = n->nextScoped;
    else scopedHead = n->nextScoped;
    if (n->nextScoped != nullptr) n->nextScoped->prevScoped = n->prevScoped;
    n->prevScoped = n->nextScoped = nullptr;
}

void SubTable::Free(Node* n)
{
    // Level -1 makes PlaceByLevel take the node off the block list.
    n->record.level = -1;
    PlaceByLevel(n);
    if (n->prev != nullptr) n->prev->next = n->next;
    else head = n->next;
    if (n->next != nullptr) n->next->prev = n->prev;
    // Erase before delete: the index key points into this record's name.
    index.erase(n->record.Name());
    delete n;
}

SubRecord* SubTable::Find(const char* name)
{
    Node* n = FindNode(name);
    if (n == nullptr) return nullptr;
    MoveToFront(n);
    return &n->record;
}

SubRecord* SubTable::Add(const char* name, int line, int kind, int level)
{
    if (name == nullptr) name = "";
    Node* n = FindNode(name);
    if (n != nullptr) MoveToFront(n);
    else
    {
        n = new (std::nothrow) Node();
        if (n == nullptr) return nullptr;
        n->record.SetName(name);
        n->next = head;
        if (head != nullptr) head->prev = n;
        head = n;
        // The key is the record's own copy, since the caller's text may not outlive the call.
        index.emplace(n->record.Name(), n);
    }
    SubRecord& record = n->record;
    record.line = line;
    record.kind = kind;
    record.level = level;
    record.ResetExecutorState();
    // Needs the new level: a definition (-1) added again at level 2 joins the block list here.
    PlaceByLevel(n);
    return &record;
}

void SubTable::Remove(SubRecord* record)
{
    if (record == nullptr) return;
    Node* n = FindNode(record->Name());
    if (n != nullptr && &n->record == record) Free(n);
}

int SubTable::RemoveFromLevel(int level)
{
    int removed = 0;
    // Definitions (level -1) go only when every level is asked for.
    Node* n = level >= 0 ? scopedHead : head;
    while (n != nullptr)
    {
        // Read before Free deletes the node and its links.
        Node* following = level >= 0 ? n->nextScoped : n->next;
        if (n->record.level >= level)
        {
            Free(n);
            ++removed;
        }
        n = following;
    }
    return removed;
}

void SubTable::Clear()
{
    while (head != nullptr)
    {
        Node* n = head;
        head = n->next;
        delete n;
    }
    scopedHead = nullptr;
    index.clear();
}

SubRecord* SubTable::Next(const void*& position) const
{
    const Node* n = static_cast<const Node*>(position);
    if (n == nullptr) return nullptr;
    // Moves on first, so the caller may remove the returned record, but not the one now at the
    // position.
    position = n->next;
    return const_cast<SubRecord*>(&n->record);
}
