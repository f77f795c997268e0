#include "interpreter/state/SubTable.h"
#include "interpreter/text/InterpText.h"
#include <cstring>
#include <new>

SubRecord* SubTable::Find(const char* name)
{
    if (name == nullptr) return nullptr;
    Node* previous = nullptr;
    for (Node* n = head; n != nullptr; previous = n, n = n->next)
    {
        if (InterpText::CompareNoCase(n->record->name, name, SubRecord::nameSize) != 0) continue;
        if (previous != nullptr)
        {
            previous->next = n->next;
            n->next = head;
            head = n;
        }
        return n->record;
    }
    return nullptr;
}

SubRecord* SubTable::Add(const char* name, int line, int kind, int level)
{
    if (name == nullptr) name = "";
    SubRecord* record = Find(name);
    if (record == nullptr)
    {
        record = new (std::nothrow) SubRecord();
        Node* node = record != nullptr ? new (std::nothrow) Node{ record, head } : nullptr;
        if (node == nullptr)
        {
            delete record;
            return nullptr;
        }
        std::strncpy(record->name, name, SubRecord::nameSize - 1);
        record->name[SubRecord::nameSize - 1] = 0;
        head = node;
    }
    record->line = line;
    record->kind = kind;
    record->level = level;
    record->ResetExecutorState();
    return record;
}

void SubTable::Remove(SubRecord* record)
{
    for (Node** link = &head; *link != nullptr; link = &(*link)->next)
    {
        Node* n = *link;
        if (n->record != record) continue;
        *link = n->next;
        delete n->record;
        delete n;
        return;
    }
}

int SubTable::RemoveFromLevel(int level)
{
    int removed = 0;
    Node** link = &head;
    while (*link != nullptr)
    {
        Node* n = *link;
        if (n->record->level < level)
        {
            link = &n->next;
            continue;
        }
        *link = n->next;
        delete n->record;
        delete n;
        ++removed;
    }
    return removed;
}

void SubTable::Clear()
{
    while (head != nullptr)
    {
        Node* n = head;
        head = n->next;
        delete n->record;
        delete n;
    }
}

int SubTable::Count() const
{
    int count = 0;
    for (const Node* n = head; n != nullptr; n = n->next) ++count;
    return count;
}

SubRecord* SubTable::Next(const void*& position) const
{
    const Node* n = static_cast<const Node*>(position);
    if (n == nullptr) return nullptr;
    position = n->next;
    return n->record;
}
