#pragma once
// The executor's input and output handlers: wait for an input (M59), digital,
// PWM and RC-servo outputs (M62, M63), the SPI expansion port (M64), serial
// and I2C outputs (M65, M66) and the input reads (M67, M68, M69). Each is a
// record for the controller link, sent through the emitter; a read names the
// numbered parameters the link writes the values back into.
//
// Results as everywhere in the executor: 0 success, else an error code with
// the error recorded.
//
// Threads: the interpreter's own thread.

#include "record/MotionCmd.h"
#include <cstdint>

class InterpState;

namespace Interpreter
{
class ErrorRecorder;
class RecordEmitter;

class IoExec
{
public:
    /// `state`: the outputs' modal record and the numbered parameters.
    IoExec(InterpState& state, ErrorRecorder& errors, RecordEmitter& emitter);
    IoExec(const IoExec&) = delete;
    IoExec& operator=(const IoExec&) = delete;

    // `first` is the first numbered parameter read from or written to
    int Cmd_InputWait(int line, int pin);
    int Cmd_Output(int line, int pin, int value);
    int Cmd_OutputPWM(int line, int pin, double frequency, double duty);
    int Cmd_OutputServo(int line, int pin, double position);
    int Cmd_OutputSPI(int line, int port, int value, int length);
    int Cmd_OutputSPIpin(int line, int port, int pin, bool on, int length);
    int Cmd_OutputSPIparam(int line, int port, int first, int count, int length);
    int Cmd_OutputTX(int line, int value);
    int Cmd_OutputTXparam(int line, int first, int count);
    int Cmd_OutputI2C(int line, int address, int value);
    int Cmd_OutputI2Cparam(int line, int address, int first, int count, int R, int D);
    int Cmd_Input(int line, int pin, int first);
    int Cmd_InputSPI(int line, int port, int first, int count);
    int Cmd_InputSPIpin(int line, int port, int pin, int first);
    int Cmd_InputAux(int line, int pin, int first);

private:
    int IOFail(const char* handler, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int RangeFail(const char* handler, const char* word, int low, int high);
    int CheckResultParams(const char* handler, int first, int count);
    int EmitTransfer(const char* handler, MotionCmd::Data& record);
    /// An input read: the controller link writes `count` values back into
    /// #first .. #first + count - 1, which must lie inside the table.
    int EmitRead(const char* handler, MotionCmd::Type type, int line, int port, int pin, int first, int count);
    static void MakeTransfer(MotionCmd::Data& record, MotionCmd::Type type, int line, int port, int pin);
    /// A parameter's value rounded to a whole number and cut to its low byte
    /// (0 for a value that is not a number).
    static uint8_t ParamByte(double value);

    InterpState& state;
    ErrorRecorder& errors;
    RecordEmitter& emitter;
};
}
