#pragma once
// How the parts of an interpreter record an error: the message, the function
// it failed in (added to the error's trace, newest last) and, when asked, the
// text of the line being read or run. The interpreter is the one
// implementation; its reader, executor and parameter view record through it
// without knowing the rest of the interpreter.
//
// Return codes: the `code` given, so a failing operation can end with
// `return errors.SetError(...)`. Code 0 records nothing.
//
// Threads: the interpreter's own thread.

#include <cstdarg>

namespace Interpreter
{
class ErrorRecorder
{
public:
    /// Records the first message (printf `format`, null for none) and adds
    /// `function` to the trace; with `withLine` the line text below too.
    int SetError(int code, const char* function, bool withLine, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    virtual int SetErrorV(int code, const char* function, bool withLine, const char* format, va_list args) = 0;
    /// An error of the line itself (no function in the trace): code 1, with
    /// the line text below or an empty one.
    void SetLineError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void SetLineErrorV(const char* format, va_list args) = 0;
    virtual bool HasError() const = 0;

    /// The line being read or run, null outside; errors recorded with
    /// `withLine` copy it. Set for a scope by the reader and the executor.
    const char* parsingText = nullptr;

protected:
    ~ErrorRecorder() = default;
};
}
