/*
 * Turns the variadic calls into va_list ones for the virtual functions; va_end runs before the
 * code from SetErrorV is passed on.
 */
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
int ErrorRecorder::SetError(int code, const char* function, bool withLine, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int rc = SetErrorV(code, function, withLine, format, args);
    va_end(args);
    return rc;
}

void ErrorRecorder::SetLineError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetLineErrorV(format, args);
    va_end(args);
}
}
