/*
 * Records a handler's formatted message as a line error with code 1.
 */
#include "interpreter/exec/ExecResult.h"
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
namespace ExecResult
{
int FailV(ErrorRecorder& errors, const char* format, va_list args)
{
    errors.SetErrorV(1, "ExecLine", true, format, args);
    return 1;
}

int Fail(ErrorRecorder& errors, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FailV(errors, format, args);
    // Must run before returning, so FailV's constant 1 is repeated below.
    va_end(args);
    return 1;
}
}
}
