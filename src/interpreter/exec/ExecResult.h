#pragma once
// The two ways a handler ends with a code, shared by the executor's groups:
// a line error of its own (code 1, under "ExecLine"), or a code from a step it
// called, passed on with its own name added to the error trace.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/ErrorRecorder.h"
#include <cstdarg>

namespace Interpreter
{

namespace ExecResult
{
/// Records the line error and returns 1.
int Fail(ErrorRecorder& errors, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FailV(ErrorRecorder& errors, const char* format, va_list args);
/// `code` unchanged; an error (not 0, not -1, the program's end) gets
/// `function` added to its trace. Inline: nearly every call passes 0.
inline int Pass(ErrorRecorder& errors, const char* function, int code)
{
    if (code != 0 && code != -1) errors.SetError(code, function, false, nullptr);
    return code;
}
}
}
