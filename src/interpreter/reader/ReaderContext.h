#pragma once
// The parts of its interpreter that the line reader works on, each reached
// directly: the parsed line it fills, the state its parameter references and
// O-words read, the run options, the parameter view (system parameters) and
// the error recorder. The interpreter builds it once, with references to its
// own members, which live as long as the reader.
//
// Threads: the interpreter's own thread.

struct LineBlock;
class InterpState;
struct InterpSetup;
class ParamLookup;

namespace Interpreter
{
class ErrorRecorder;

struct ReaderContext
{
    LineBlock& block;
    InterpState& state;
    const InterpSetup& setup;
    ParamLookup& lookup;
    ErrorRecorder& errors;
};
}
