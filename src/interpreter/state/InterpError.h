#pragma once
// The interpreter's error record: the first message recorded, the line it was
// recorded on, and the chain of functions the failure travelled through.
// An empty message means that no error is recorded.

#include <string>
#include <vector>

namespace Interpreter { class InterpCls; }

struct InterpError
{
    static constexpr int traceNameSize = 80;    // at most 79 characters a name
    static constexpr int lineTextSize = 512;    // at most 511 characters
    static constexpr int messageSize = 512;     // at most 510 characters

    Interpreter::InterpCls* owner = nullptr;
    std::vector<std::string> trace;             // oldest first; newest at the back
    char lineText[lineTextSize] = {};
    int lineNumber = -1;                        // 0-based, -1 when none
    char message[messageSize] = {};
    /// Name of the text the line came from when that is not the main program
    /// (a subroutine file); empty otherwise.
    std::string textName;

    void Clear()
    {
        trace.clear();
        lineText[0] = 0;
        lineNumber = -1;
        message[0] = 0;
        textName.clear();
    }
    /// The trace newest first, names separated by " <- ".
    std::string TraceText() const;
};
