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
        SList* next = p->next;
        std::free(p->data);   // free(nullptr) is a no-op
        std::free(p);
        p = next;
    }
    *list = nullptr;
}
