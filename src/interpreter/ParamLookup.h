#pragma once
// STAND-IN for the interpreter's system-parameter view (reads by slot, writes
// that become interpreter commands) and its coordinate conversions. The real
// view computes every system parameter from the live state; until it lands,
// this one only remembers what was written to each slot and converts
// coordinates as the identity.

#include "core/AxisVec.h"
#include <map>

namespace Interpreter { class InterpCls; }

class ParamLookup
{
public:
    explicit ParamLookup(Interpreter::InterpCls* owner) : owner(owner) {}

    /// The current value of the system parameter in `slot`.
    double GetLookupParam(int slot) const;
    /// A program's (or a panel's) write to the system parameter in `slot`.
    void SetLookupParam(int slot, double value);

    /// Work (program) coordinates to machine coordinates, transformation applied.
    AxisVec WorkToMachine(const AxisVec& work) const { return work; }
    AxisVec MachineToWork(const AxisVec& machine) const { return machine; }

    /// How many writes reached the view (the stand-in's record of them).
    int GetWriteCount() const { return writeCount; }

private:
    Interpreter::InterpCls* owner;
    std::map<int, double> written;
    int writeCount = 0;
};
