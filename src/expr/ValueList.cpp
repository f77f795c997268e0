/*
 * Keeps named doubles in the order they were added and hands out their addresses. Add and
 * AddAddress refuse a name that Find already knows, then pass a new item to Append; the queries by
 * name go through Find as well. Each item has its own heap allocation, so when the vector grows
 * only the pointers move, not the doubles whose addresses callers hold.
 */
#include "expr/ValueList.h"
#include "expr/Exception.h"
#include "expr/ValueListItem.h"

namespace ExprEval
{
    // Constructor and destructor are defined here because the header only declares ValueListItem,
    // and unique_ptr needs the complete type to delete it.
    ValueList::ValueList() = default;
    ValueList::~ValueList() = default;

    ValueListItem* ValueList::Find(const std::string& name) const
    {
        for (const auto& item : entries)
            if (item->GetName() == name)
                return item.get();
        return nullptr;
    }

    void ValueList::Append(std::unique_ptr<ValueListItem> item)
    {
        entries.push_back(std::move(item));
    }

    void ValueList::Add(const std::string& name, double value, bool constant, bool lookup)
    {
        if (Find(name) != nullptr)
            throw AlreadyExistsException(name);
        Append(std::make_unique<ValueListItem>(name, value, constant, lookup));
    }

    void ValueList::AddAddress(const std::string& name, double* address, double value, bool constant)
    {
        if (Find(name) != nullptr)
            throw AlreadyExistsException(name);
        // Tested after the name, so a duplicate name with a null address reports the duplicate.
        // Tested before the item is built, so the exception names this method and not the item's
        // constructor.
        if (address == nullptr)
            throw NullPointerException("ValueList::AddAddress");
        Append(std::make_unique<ValueListItem>(name, address, value, constant));
    }

    void ValueList::AddStandardConstants()
    {
        // Both are checked first so that a refused call leaves the list unchanged.
        if (Find("E") != nullptr)
            throw AlreadyExistsException("E");
        if (Find("PI") != nullptr)
            throw AlreadyExistsException("PI");
        Add("E", 2.718281828459045, true, false);
        Add("PI", 3.141592653589793, true, false);
    }

    double* ValueList::GetAddress(const std::string& name, bool* lookup) const
    {
        ValueListItem* item = Find(name);
        if (lookup != nullptr)
            *lookup = item != nullptr && item->IsLookup();
        // For an item bound to an outside double this is that double's own address, so writes
        // through it change the outside variable.
        return item != nullptr ? item->GetAddress() : nullptr;
    }

    bool ValueList::IsConstant(const std::string& name) const
    {
        const ValueListItem* item = Find(name);
        return item != nullptr && item->IsConstant();
    }

    bool ValueList::IsLookupEntry(const std::string& name) const
    {
        const ValueListItem* item = Find(name);
        return item != nullptr && item->IsLookup();
    }

    bool ValueList::Item(std::size_t index, std::string* name, double* value) const
    {
        if (index >= entries.size())
            return false;
        const ValueListItem& item = *entries[index];
        if (name != nullptr)
            *name = item.GetName();
        if (value != nullptr)
            *value = *item.GetAddress();
        return true;
    }

    void ValueList::Reset()
    {
        for (auto& item : entries)
            item->Reset();
    }

    void ValueList::Clear()
    {
        // Destroys the items, so addresses into their own storage dangle from here on. The lookup
        // callback and its context stay set.
        entries.clear();
    }

    void ValueList::SetLookupCallback(void* context, LookupCallback callback)
    {
        // The list only stores this pair for readers of the getters; it neither calls the callback
        // nor owns the context.
        lookupContext = context;
        lookupCallback = callback;
    }
}
