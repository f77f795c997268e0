#pragma once
// The parts of its interpreter that the line executor and its handlers work
// on, each reached directly: a handler file includes the headers of the parts
// it uses, not the whole interpreter. The interpreter builds the context once,
// with references to its own members, which live as long as the executor.
//
// Threads: the interpreter's own thread.

class InterpState;
struct LineBlock;
class ParamLookup;
struct InterpSetup;
class ProgramTransform;
class ScriptContext;

namespace Interpreter
{
class ErrorRecorder;
class RecordSink;
class ExecHost;

struct ExecContext
{
    InterpState& state;             // call levels, parameters, modal state, positions
    LineBlock& block;               // the line being executed, as the reader left it
    ParamLookup& lookup;            // system parameters and coordinate conversions
    InterpSetup& setup;             // tables and run options
    ProgramTransform& transform;    // the program transformation and the warp grid
    ScriptContext& script;          // the interpreter's JavaScript context
    ErrorRecorder& errors;
    RecordSink& output;             // the motion and preview consumers
    ExecHost& host;                 // the interpreter as a whole
};
}
