#pragma once
// One record of the interpreter's subroutine and block table: a subroutine
// definition (registered by the pre-scan or loaded from a file), a program
// number label, an open control block (if, do, while, repeat) or a temporary
// subroutine. The table owns its records; the executor reads and changes the
// executor fields while it runs the block.

#include "interpreter/state/LineBlock.h"
#include "interpreter/store/LineListCls.h"
#include <functional>

struct SubRecord
{
    static constexpr int nameSize = 512;
    /// What runs once when a temporary subroutine returns, before its level
    /// is left; it carries whatever it works on.
    using EndCallback = std::function<void()>;

    SubRecord() { name[0] = 0; }
    SubRecord(const SubRecord&) = delete;
    SubRecord& operator=(const SubRecord&) = delete;

    /// Zeroes the executor fields and resets the saved parse state; name, line,
    /// kind, level and text stay.
    void ResetExecutorState();

    char name[nameSize];            // at most 511 bytes, terminated
    int line = 0;                   // line index of the O-word that made it
    int kind = 0;                   // 1 subroutine, 2 program-number label, else a block kind
    int level = -1;                 // owning call level; -1 for definitions of the pre-scan
    Interpreter::LineListCls text;  // own text of a subroutine file or temporary subroutine

    // ---- executor state
    bool loaded = false;            // `text` was loaded from a file
    int counter = 0;                // iterations done
    bool done = false;              // a branch was taken, or the loop is to end
    bool continueFlag = false;
    int repeatCount = 0;
    int second = 0;                 // the Q sequence number of an M98 call
    EndCallback endCallback;        // of a temporary subroutine; empty: none

    LineBlock savedBlock;           // the interrupted line of a temporary subroutine
    IString savedText;              // that line's text (the block's text pointer is not kept)
};
