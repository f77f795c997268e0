#pragma once
#include <string>

namespace ExprEval
{
    // One named value of a ValueList: either its own storage or a double that lives
    // outside the library. Reads and writes of expressions go through GetAddress().
    class ValueListItem
    {
    public:
        ValueListItem(const std::string& name, double value, bool constant, bool lookup);
        // Bound to an outside double; writes value into it at once. Throws
        // NullPointerException("ValueListItem::ValueListItem") for a null address.
        ValueListItem(const std::string& name, double* address, double value, bool constant);

        const std::string& GetName() const { return name; }
        bool IsConstant() const { return constant; }
        bool IsLookup() const { return lookup; }
        double* GetAddress() { return address != nullptr ? address : &value; }
        const double* GetAddress() const { return address != nullptr ? address : &value; }

        // Writes the value given at creation back as the current value.
        void Reset();

    private:
        std::string name;
        bool constant;
        bool lookup;
        double value;
        double* address;
        double defaultValue;
    };
}
