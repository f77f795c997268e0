// The serial outputs (M65 TX, M66 I2C) and the inputs (M67 inputs, M68 SPI
// expansion port, M69 auxiliary inputs).
//
// An input is read back later by the controller link, which writes the values
// into the numbered parameters first .. first + count - 1; a range that does
// not lie inside #1 .. #5000 is refused here, before anything reaches the
// machine, so no value can land beyond the last parameter.
#include "interpreter/exec/machine/IoExec.h"
#include "interpreter/state/InterpState.h"
#include <cstdint>
#include <string>

namespace Interpreter
{
namespace
{
constexpr int dataSize = MotionCmd::Data::transferDataSize;
constexpr int lastParam = InterpState::paramCount - 1;

/// Bytes the value needs, least significant first: 1 below 256, 2 below
/// 65536, 3 below 16777216, else 4 (as an unsigned 32-bit number).
void PutValue(MotionCmd::Data::TransferPayload& t, int value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    t.length = u >= 16777216u ? 4 : (u >= 65536u ? 3 : (u < 256u ? 1 : 2));
    for (int k = 0; k < t.length; ++k) t.data[k] = static_cast<uint8_t>(u >> (8 * k));
}
}

int IoExec::CheckResultParams(const char* handler, int first, int count)
{
    if (count < 0) return RangeFail(handler, "D", 0, lastParam);
    if (count == 0) return 0;
    if (first < 1 || static_cast<long long>(first) + count - 1 > lastParam)
        return IOFail(handler, "Parameter is out of range '%s'", std::to_string(first).c_str());
    return 0;
}

int IoExec::EmitRead(const char* handler, MotionCmd::Type type, int line, int port, int pin, int first, int count)
{
    if (const int rc = CheckResultParams(handler, first, count)) return rc;
    MotionCmd::Data record;
    MakeTransfer(record, type, line, port, pin);
    record.transfer.resultParam = first;
    record.transfer.readMode = count;
    return EmitTransfer(handler, record);
}

int IoExec::Cmd_OutputTX(int line, int value)
{
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::TXOut, line, 0, 0);
    PutValue(record.transfer, value);
    return EmitTransfer("Cmd_OutputTX", record);
}

// The bytes of a block come from #first .. #first + count - 1. A count that
// is negative or above the block size, or parameters beyond the table, would
// send other bytes than the program holds: refused.
int IoExec::Cmd_OutputTXparam(int line, int first, int count)
{
    const char* name = "Cmd_OutputTXparam";
    if (count < 0) return RangeFail(name, "E", 0, dataSize);
    if (count > dataSize) return IOFail(name, "Maximum data size is 480");
    if (count > 0 && (first < 0 || static_cast<long long>(first) + count - 1 > lastParam))
        return IOFail(name, "Parameter is out of range '%s'", std::to_string(first).c_str());
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::TXOut, line, 0, 0);
    record.transfer.length = count;
    for (int i = 0; i < count; ++i) record.transfer.data[i] = ParamByte(state.params[first + i]);
    return EmitTransfer(name, record);
}

int IoExec::Cmd_OutputI2C(int line, int address, int value)
{
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::I2C, line, 0, address);
    PutValue(record.transfer, value);
    return EmitTransfer("Cmd_OutputI2C", record);
}

int IoExec::Cmd_OutputI2Cparam(int line, int address, int first, int count, int R, int D)
{
    const char* name = "Cmd_OutputI2Cparam";
    if (count < 0) return RangeFail(name, "E", 0, dataSize);
    if (count > dataSize) return IOFail(name, "Maximum data size is 480");
    if (count > 0 && (first < 0 || static_cast<long long>(first) + count - 1 > lastParam))
        return IOFail(name, "Parameter is out of range '%s'", std::to_string(first).c_str());
    if (const int rc = CheckResultParams(name, R, D)) return rc;
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::I2C, line, 0, address);
    MotionCmd::Data::TransferPayload& t = record.transfer;
    t.length = count;
    for (int i = 0; i < count; ++i) t.data[i] = ParamByte(state.params[first + i]);
    t.resultParam = R;
    t.readMode = D;
    return EmitTransfer(name, record);
}

int IoExec::Cmd_Input(int line, int pin, int first)
{
    if (pin < 0 || pin > 8) return RangeFail("Cmd_Input", "P", 0, 8);
    return EmitRead("Cmd_Input", MotionCmd::Input, line, 0, pin, first, 4);
}

int IoExec::Cmd_InputSPI(int line, int port, int first, int count)
{
    if (port < 1 || port > 2) return RangeFail("Cmd_InputSPI", "H", 1, 2);
    if (count < 1) return RangeFail("Cmd_InputSPI", "E", 1, lastParam);
    return EmitRead("Cmd_InputSPI", MotionCmd::ExtIn, line, port, 0, first, count);
}

int IoExec::Cmd_InputSPIpin(int line, int port, int pin, int first)
{
    if (port < 1 || port > 2) return RangeFail("Cmd_InputSPIpin", "H", 1, 2);
    return EmitRead("Cmd_InputSPIpin", MotionCmd::ExtIn, line, port, pin, first, 1);
}

int IoExec::Cmd_InputAux(int line, int pin, int first)
{
    if (pin < 1 || pin > 4) return RangeFail("Cmd_InputAux", "P", 1, 4);
    return EmitRead("Cmd_InputAux", MotionCmd::Aux, line, 0, pin, first, 2);
}
}
