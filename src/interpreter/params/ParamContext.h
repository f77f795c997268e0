#pragma once
// The parts of its interpreter that the parameter view works on, each reached
// directly: the state (modal values, positions, levels) its conversions and
// reads use, the setup (tables and run options), the program transformation,
// the error recorder, and the command runner that carries out what a write to
// a system parameter stands for. The interpreter builds it once, with
// references to its own members, which live as long as the view.
//
// Threads: the interpreter's own thread.

class InterpState;
struct InterpSetup;
class ProgramTransform;

namespace Interpreter
{
class ErrorRecorder;
class CommandRunner;

struct ParamContext
{
    InterpState& state;
    InterpSetup& setup;
    ProgramTransform& transform;
    ErrorRecorder& errors;
    CommandRunner& commands;
};
}
