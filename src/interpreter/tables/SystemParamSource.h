#pragma once
// What a named-parameter table asks of its owner for the entries that are
// system parameters (slot != 0): their live value on every read, and what a
// plain write to one stands for. The interpreter is the one implementation (its
// parameter view answers); a table without an owner keeps plain values.
//
// Threads: the owner's, under the table's lock.

namespace Interpreter
{
class SystemParamSource
{
public:
    /// The current value of the system parameter in `slot`.
    virtual double ReadSystemParam(int slot) const = 0;
    /// A write to the system parameter in `slot`: 0 when applied (or
    /// read-only), else the error code with the error recorded.
    virtual int WriteSystemParam(int slot, double value) = 0;

protected:
    ~SystemParamSource() = default;
};
}
