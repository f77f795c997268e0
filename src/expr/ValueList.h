#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
    class ValueListItem;

    // Answers a name the list does not hold (or re-reads an entry it supplied
    // before): writes the value through value and answers true when it knows the
    // name, answers false otherwise. Called only while parsing.
    using LookupCallback = bool (*)(void* context, const std::string& name, double* value);

    // The named values an expression reads and writes. Entries never move and are
    // never removed while the list lives (until Clear), so addresses held by parsed
    // trees stay valid. Names are case-sensitive and unique. One thread at a time.
    class ValueList
    {
    public:
        ValueList();
        ~ValueList();
        ValueList(const ValueList&) = delete;
        ValueList& operator=(const ValueList&) = delete;

        // Throws AlreadyExistsException(name) when the name is present.
        void Add(const std::string& name, double value, bool constant = false, bool lookup = false);
        // An entry bound to an outside double; writes value into it at once. Throws
        // AlreadyExistsException(name) or NullPointerException("ValueList::AddAddress").
        void AddAddress(const std::string& name, double* address, double value = 0.0, bool constant = false);
        // The constants "E" and "PI". Throws AlreadyExistsException when either exists.
        void AddStandardConstants();

        // The value address of the entry, null when absent; *lookup receives the
        // entry's lookup flag (false when absent).
        double* GetAddress(const std::string& name, bool* lookup = nullptr) const;
        bool IsConstant(const std::string& name) const;
        bool IsLookupEntry(const std::string& name) const;

        std::size_t Count() const { return entries.size(); }
        // Copies name and current value of entry index; false (outputs untouched)
        // when index is not below Count().
        bool Item(std::size_t index, std::string* name = nullptr, double* value = nullptr) const;

        // Every entry back to the value it was created with.
        void Reset();
        // Deletes every entry. Clear or parse again every tree bound to the list first.
        void Clear();

        void SetLookupCallback(void* context, LookupCallback callback);
        LookupCallback GetLookupCallback() const { return lookupCallback; }
        void* GetLookupContext() const { return lookupContext; }

    private:
        ValueListItem* Find(const std::string& name) const;
        void Append(std::unique_ptr<ValueListItem> item);

        std::vector<std::unique_ptr<ValueListItem>> entries;
        LookupCallback lookupCallback = nullptr;
        void* lookupContext = nullptr;
    };
}
