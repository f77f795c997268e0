// Outputs: wait for an input (M59), digital outputs (M62), PWM and RC-servo
// outputs (M63) and the SPI expansion port (M64). The modal record of the
// outputs changes with the controller's record and goes back when the record
// was not handed on.
#include "interpreter/exec/machine/IoExec.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Interpreter
{
namespace
{
// Sizes the checks that keep the SPI handlers from writing past a record's data array. The refusal
// messages spell the limit out as 480, so a change here has to reach those texts too.
constexpr int dataSize = MotionCmd::Data::transferDataSize;

}

// All three are kept as references, so the state, the error recorder and the emitter must outlive
// this object.
IoExec::IoExec(InterpState& state, ErrorRecorder& errors, RecordEmitter& emitter)
    : state(state), errors(errors), emitter(emitter)
{
}

// Fills only the part the transfer records share. Length, data bytes and result parameters are
// left to the caller, and a port or pin that does not apply is passed as 0.
void IoExec::MakeTransfer(MotionCmd::Data& record, MotionCmd::Type type, int line, int port, int pin)
{
    record.type = type;
    record.line = line;
    record.transfer.bus = port;
    record.transfer.address = pin;
}

int IoExec::IOFail(const char* handler, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int rc = errors.SetErrorV(1, handler, true, format, args);
    va_end(args);
    return rc;
}

// Only words the message: the test itself stands in each caller, so the limits given here must
// match the ones tested there.
int IoExec::RangeFail(const char* handler, const char* word, int low, int high)
{
    return IOFail(handler, "Value %s must be beween %d and %d", word, low, high);
}

// Transfers change no modal values, so a refused record needs nothing put back, unlike in
// Cmd_Output and Cmd_OutputPWM.
int IoExec::EmitTransfer(const char* handler, MotionCmd::Data& record)
{
    return ExecResult::Pass(errors, handler, emitter.MotionCmd_Process(record));
}

int IoExec::Cmd_InputWait(int line, int pin)
{
    if (pin < 1 || pin > 8) return RangeFail("Cmd_InputWait", "P", 1, 8);
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::WaitInput, line, 0, pin);
    return EmitTransfer("Cmd_InputWait", record);
}

int IoExec::Cmd_Output(int line, int pin, int value)
{
    if (pin < 0 || pin > 8) return RangeFail("Cmd_Output", "P", 0, 8);
    MotionCmd::Data record;
    record.type = MotionCmd::Output;
    record.line = line;
    record.output.pin = pin;
    record.output.value = value;
    // The record carries the state it leaves (a stop right after it keeps
    // the output as the machine has it); a record not taken leaves none.
    ModalState& m = state.modal;
    // All eight channels are copied, not just the addressed one, because pin 0 rewrites every one
    // of them.
    const int output = m.output;
    bool on[8];
    double first[8], second[8];
    std::copy(std::begin(m.pwmOn), std::end(m.pwmOn), on);
    std::copy(std::begin(m.pwmFirst), std::end(m.pwmFirst), first);
    std::copy(std::begin(m.pwmSecond), std::end(m.pwmSecond), second);
    // Pin 0 sets all eight outputs from the bits of the value.
    const int bit = pin > 0 ? 1 << (pin - 1) : 0;
    // With pin 0 a value of 5 (binary 101) switches outputs 1 and 3 on and the other six off. With
    // pin 3 the mask is 4, and any value other than 0 sets that bit alone.
    if (pin == 0) m.output = value;
    else m.output = value != 0 ? (m.output | bit) : (m.output & ~bit);
    for (int n = 1; n <= 8; ++n)
    {
        if (pin != 0 && n != pin) continue;
        m.pwmOn[n - 1] = pin == 0 ? ((value >> (n - 1)) & 1) != 0 : value != 0;
        // A plain on or off replaces whatever PWM the channel ran, so its frequency and duty are
        // cleared.
        m.pwmFirst[n - 1] = 0.0;
        m.pwmSecond[n - 1] = 0.0;
    }
    // Any nonzero code puts back the modal values from before the call, and only then is the error
    // passed on.
    if (const int rc = emitter.MotionCmd_Process(record))
    {
        m.output = output;
        std::copy(std::begin(on), std::end(on), m.pwmOn);
        std::copy(std::begin(first), std::end(first), m.pwmFirst);
        std::copy(std::begin(second), std::end(second), m.pwmSecond);
        return ExecResult::Pass(errors, "Cmd_Output", rc);
    }
    return 0;
}

int IoExec::Cmd_OutputPWM(int line, int pin, double frequency, double duty)
{
    if (pin < 1 || pin > 8) return RangeFail("Cmd_OutputPWM", "P", 1, 8);
    MotionCmd::Data record;
    record.type = MotionCmd::OutputPWM;
    record.line = line;
    record.outputPWM.channel = pin;
    record.outputPWM.value = frequency;
    record.outputPWM.value2 = duty;
    ModalState& m = state.modal;
    const bool on = m.pwmOn[pin - 1];
    const double first = m.pwmFirst[pin - 1], second = m.pwmSecond[pin - 1];
    // A duty of 0 or less counts as off and stores frequency 0, while the record still carries the
    // frequency as programmed.
    m.pwmOn[pin - 1] = duty > 0.0;
    m.pwmFirst[pin - 1] = duty > 0.0 ? frequency : 0.0;
    m.pwmSecond[pin - 1] = duty;
    if (const int rc = emitter.MotionCmd_Process(record))
    {
        m.pwmOn[pin - 1] = on;
        m.pwmFirst[pin - 1] = first;
        m.pwmSecond[pin - 1] = second;
        return ExecResult::Pass(errors, "Cmd_OutputPWM", rc);
    }
    return 0;
}

// An RC servo takes a pulse of Lo microseconds at position 0 and of Hi at
// 100, every 20 ms.
int IoExec::Cmd_OutputServo(int line, int pin, double position)
{
    const double lo = InterpSettings::Current().ioOutputRCServoLo, hi = InterpSettings::Current().ioOutputRCServoHi;
    // Duty is in percent of the 20000 microsecond period that 50 Hz gives. With Lo 1000 and Hi
    // 2000, position 50 gives (-1000 * 50 + 200000) / 20000 = 7.5, a pulse of 1500 microseconds;
    // positions 0 and 100 give 5 and 10.
    const double duty = ((lo - hi) * (100.0 - position) + 100.0 * hi) / 20000.0;
    return ExecResult::Pass(errors, "Cmd_OutputServo", Cmd_OutputPWM(line, pin, 50.0, duty));
}

int IoExec::Cmd_OutputSPI(int line, int port, int value, int length)
{
    if (port < 1 || port > 2) return RangeFail("Cmd_OutputSPI", "H", 1, 2);
    if (length > dataSize) return IOFail("Cmd_OutputSPI", "Maximum data size is 480");
    const uint32_t u = static_cast<uint32_t>(value);
    // A negative length asks for the width to be picked from the value: 1, 2 or 4 bytes, never 3.
    // A negative value becomes a large unsigned number and so takes 4.
    if (length < 0) length = u > 65535u ? 4 : (u < 256u ? 1 : 2);
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::ExtOut, line, port, 0);
    MotionCmd::Data::TransferPayload& t = record.transfer;
    t.length = length;
    // Most significant byte first; a longer block ends with the value's four bytes.
    const int bytes = length < 4 ? length : 4;
    // Filled from the end backwards: 300 in two bytes gives data[1] = 44 and data[0] = 1. With
    // length 6 the value lands in data[2] to data[5]; with length 1 only its low byte is sent.
    for (int k = 0; k < bytes; ++k) t.data[length - 1 - k] = static_cast<uint8_t>(u >> (8 * k));
    return EmitTransfer("Cmd_OutputSPI", record);
}

int IoExec::Cmd_OutputSPIpin(int line, int port, int pin, bool on, int length)
{
    if (port < 1 || port > 2) return RangeFail("Cmd_OutputSPIpin", "H", 1, 2);
    if (length > dataSize) return IOFail("Cmd_OutputSPIpin", "Maximum data size is 480");
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::ExtOut, line, port, pin);
    // A length of 0 or less becomes one byte, and the pin's state goes into the first byte
    // whatever the length.
    record.transfer.length = length > 0 ? length : 1;
    record.transfer.data[0] = on ? 1 : 0;
    return EmitTransfer("Cmd_OutputSPIpin", record);
}

int IoExec::Cmd_OutputSPIparam(int line, int port, int first, int count, int length)
{
    const char* name = "Cmd_OutputSPIparam";
    if (port < 1 || port > 2) return RangeFail(name, "H", 1, 2);
    if (count < 0) return RangeFail(name, "E", 0, dataSize);
    if (length > dataSize || count > dataSize) return IOFail(name, "Maximum data size is 480");
    if (length < 1) length = 1;
    if (length < count) return IOFail(name, "Maximum data size is 480");
    // The sum is taken in 64 bits, so a huge first parameter can not overflow and slip past the
    // test.
    if (first < 1 || static_cast<long long>(first) + count > 5000)
        return IOFail(name, "Parameter is out of range '%s'", std::to_string(first).c_str());
    MotionCmd::Data record;
    MakeTransfer(record, MotionCmd::ExtOut, line, port, 0);
    record.transfer.length = length;
    // The parameters fill the end of the block, in rising order: with length 4, count 2 and first
    // 10, data[2] comes from #10 and data[3] from #11. The loop relies on length being at least
    // count, or the index would go below zero.
    for (int i = 0; i < count; ++i)
        record.transfer.data[length - count + i] = ParamByte(state.params[first + i]);
    return EmitTransfer(name, record);
}

// The reduction is done in floating point because converting a double beyond the integer's range
// is undefined. 300 gives 44; -1 leaves a remainder of -1 and becomes 255, as in two's complement.
// Infinity gives 0 just as NaN does.
uint8_t IoExec::ParamByte(double value)
{
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::round(value), 256.0);
    if (low < 0.0) low += 256.0;
    return static_cast<uint8_t>(low);
}
}
