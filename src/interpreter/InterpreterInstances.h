#pragma once
// The interpreter's program-wide objects: the interpreter that runs the loaded
// program and the program store it runs from. Set and cleared only by the
// start-up and shut-down sequences (the application's and the headless
// runner's); null outside them, so readers check for null.

namespace Interpreter
{
class InterpCls;
class LineListCls;

extern InterpCls* InterpreterInstance;
extern LineListCls* ProgramStoreInstance;
}
