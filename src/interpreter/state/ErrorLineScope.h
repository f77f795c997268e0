#pragma once
// Errors recorded while the reader or the executor works on a line carry that
// line's text: for the scope's lifetime the error recorder copies `text` (a
// null text leaves the one already set), and the text set before comes back
// when the scope ends. Lives on the interpreter's thread, on the stack.

#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
class ErrorLineScope
{
public:
    ErrorLineScope(ErrorRecorder* i, const char* text) : interp(i), saved(i->parsingText)
    {
        if (text != nullptr) i->parsingText = text;
    }
    ~ErrorLineScope() { interp->parsingText = saved; }
    ErrorLineScope(const ErrorLineScope&) = delete;
    ErrorLineScope& operator=(const ErrorLineScope&) = delete;

private:
    ErrorRecorder* interp;
    const char* saved;
};
}
