/*
 * Walks, grows and frees a malloc-backed linked list; each adding call allocates its node before
 * changing a link, so failure leaves the list intact.
 */
#include "core/SList.h"
#include <cstdlib>

unsigned SList::Count(const SList* first)
{
    unsigned n = 0;
    for (const SList* p = first; p; p = p->next) ++n;
    return n;
}

bool SList::Append(SList** list, void* data)
{
    SList* node = (SList*)std::malloc(sizeof(SList));
    if (!node) return false;
    node->data = data;
    node->next = nullptr;
    // Points at the link to overwrite, first the head, then each next field, so an empty list
    // needs no special case.
    SList** link = list;
    while (*link) link = &(*link)->next;
    *link = node;
    return true;
}

bool SList::Push(SList** list, void* data)
{
    SList* node = (SList*)std::malloc(sizeof(SList));
    if (!node) return false;
    node->data = data;
    node->next = *list;
    *list = node;
    return true;
}

void SList::FreeAll(SList** list)
{
    SList* p = *list;
    while (p)
    {
        // Read now, because p is freed before the step forward.
        SList* next = p->next;
        std::free(p->data);   // free(nullptr) is a no-op
        std::free(p);
        p = next;
    }
    *list = nullptr;
}

SList* SList::Last(SList* first)
{
    SList* p = first;
    while (p && p->next) p = p->next;
    return p;
}

// The caller's head is unchanged; check for null before overwriting it, or the list is lost.
SList* SList::MakeFront(SList* first, void* data)
{
    SList* node = (SList*)std::malloc(sizeof(SList));
    if (!node) return nullptr;
    node->data = data;
    node->next = first;
    return node;
}

SList* SList::InsertAfter(SList* node, void* data)
{
    if (!node) return nullptr;
    // For A->C, this makes B->C; A is relinked only afterwards.
    SList* added = MakeFront(node->next, data);
    if (added) node->next = added;
    return added;
}
