/*
 * Keeps the last value written to each slot and counts all writes, repeated ones included; a slot
 * not yet written reads as 0.
 */
#include "interpreter/ParamLookup.h"

double ParamLookup::GetLookupParam(int slot) const
{
    const auto it = written.find(slot);
    return it != written.end() ? it->second : 0.0;
}

void ParamLookup::SetLookupParam(int slot, double value)
{
    written[slot] = value;
    ++writeCount;
}
