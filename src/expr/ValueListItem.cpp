/*
 * A named double held in the item itself or at an outside address, as the constructor chosen
 * decides; a null address member means own storage.
 */
#include "expr/ValueListItem.h"
#include "expr/Exception.h"

namespace ExprEval
{
    ValueListItem::ValueListItem(const std::string& itemName, double initial, bool isConstant, bool isLookup)
        : name(itemName), constant(isConstant), lookup(isLookup), value(initial), address(nullptr),
          defaultValue(initial)
    {
    }

    ValueListItem::ValueListItem(const std::string& itemName, double* outside, double initial, bool isConstant)
        : name(itemName), constant(isConstant), lookup(false), value(0.0), address(outside), defaultValue(initial)
    {
        if (outside == nullptr)
            throw NullPointerException("ValueListItem::ValueListItem");
        *address = initial;
    }

    // For a bound item this overwrites the outside double, whatever was written there since.
    void ValueListItem::Reset()
    {
        *GetAddress() = defaultValue;
    }
}
