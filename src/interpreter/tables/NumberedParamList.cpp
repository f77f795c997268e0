/*
 * Holds values by parameter number in a singly linked list. FindMoveToFront does the lookup for
 * Get and Set and reorders as it goes, so even a read can change the list, while Contains and
 * ApplyTo leave it alone. Each list owns its entries, and copies are made entry by entry through
 * AddAll.
 */
#include "interpreter/tables/NumberedParamList.h"
#include <limits>
#include <new>
#include <vector>

NumberedParamList& NumberedParamList::operator=(const NumberedParamList& other)
{
    if (this != &other) { Clear(); AddAll(other); }
    return *this;
}

void NumberedParamList::Clear()
{
    while (head != nullptr)
    {
        NumberedParam* e = head;
        head = e->next;
        delete e;
    }
}

NumberedParam* NumberedParamList::FindMoveToFront(int number)
{
    NumberedParam* prev = nullptr;
    for (NumberedParam* e = head; e != nullptr; prev = e, e = e->next)
    {
        if (e->number != number) continue;
        // From 5, 7, 9, a lookup of 9 leaves 9, 5, 7.
        if (prev != nullptr) { prev->next = e->next; e->next = head; head = e; }
        return e;
    }
    return nullptr;
}

double NumberedParamList::Get(int number)
{
    const NumberedParam* e = FindMoveToFront(number);
    // A stored NaN looks the same as a missing number here; Contains tells them apart.
    return e != nullptr ? e->value : std::numeric_limits<double>::quiet_NaN();
}

bool NumberedParamList::Contains(int number) const
{
    for (const NumberedParam* e = head; e != nullptr; e = e->next)
        if (e->number == number) return true;
    return false;
}

int NumberedParamList::Set(int number, double value)
{
    if (NumberedParam* e = FindMoveToFront(number)) { e->value = value; return 0; }
    auto* e = new (std::nothrow) NumberedParam{ number, value, head };
    if (e == nullptr) return -1;
    head = e;
    return 1;
}

int NumberedParamList::AddAll(const NumberedParamList& other)
{
    // Oldest first, so the copy keeps the other's order.
    std::vector<const NumberedParam*> list;
    for (const NumberedParam* e = other.head; e != nullptr; e = e->next) list.push_back(e);
    // Set updates numbers already here, so on a list that is not empty the other's values win.
    for (auto it = list.rbegin(); it != list.rend(); ++it) Set((*it)->number, (*it)->value);
    return static_cast<int>(list.size());
}

void NumberedParamList::ApplyTo(double* array, int count) const
{
    // The order of the walk does not matter, as Set keeps each number only once.
    for (const NumberedParam* e = head; e != nullptr; e = e->next)
        if (e->number >= 1 && e->number < count) array[e->number] = e->value;
}

NumberedParam* NumberedParamList::Next(NumberedParam*& position) const
{
    NumberedParam* e = position;
    if (e != nullptr) position = e->next;
    return e;
}
