#pragma once
// One record of the interpreter's subroutine and block table: a subroutine
// definition (registered by the pre-scan or loaded from a file), a program
// number label, an open control block (if, do, while, repeat) or a temporary
// subroutine. The table owns its records; the executor reads and changes the
// executor fields while it runs the block.
//
// A program may define many thousands of subroutines, and a definition is only
// a name and a line: the parts only a loaded or temporary subroutine needs
// (its own text, the interrupted line) are made on first use.

#include "interpreter/state/LineBlock.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/text/NoCaseName.h"
#include <functional>
#include <memory>
#include <string>

struct SubRecord
{
    static constexpr int nameSize = InterpText::nameLimit;
    /// What runs once when a temporary subroutine returns, before its level
    /// is left; it carries whatever it works on.
    using EndCallback = std::function<void()>;

    SubRecord() = default;
    SubRecord(const SubRecord&) = delete;
    SubRecord& operator=(const SubRecord&) = delete;

    /// Zeroes the executor fields and resets the saved parse state; name, line,
    /// kind, level and text stay.
    void ResetExecutorState();

    /// At most 511 bytes; set once by the table.
    const char* Name() const { return name.c_str(); }
    void SetName(const char* text);

    /// Own text of a subroutine file or temporary subroutine.
    Interpreter::LineListCls& Text() { return Body().text; }
    /// The interrupted line of a temporary subroutine, and that line's text
    /// (the block's text pointer is not kept).
    LineBlock& SavedBlock() { return Body().savedBlock; }
    IString& SavedText() { return Body().savedText; }

    int line = 0;                   // line index of the O-word that made it
    int kind = 0;                   // 1 subroutine, 2 program-number label, else a block kind
    int level = -1;                 // owning call level; -1 for definitions of the pre-scan

    // ---- executor state
    bool loaded = false;            // the text was loaded from a file
    int counter = 0;                // iterations done
    bool done = false;              // a branch was taken, or the loop is to end
    bool continueFlag = false;
    int repeatCount = 0;
    int second = 0;                 // the Q sequence number of an M98 call
    EndCallback endCallback;        // of a temporary subroutine; empty: none

private:
    struct Parts
    {
        Interpreter::LineListCls text;
        LineBlock savedBlock;
        IString savedText;
    };
    Parts& Body();

    std::string name;
    std::unique_ptr<Parts> parts;
};
