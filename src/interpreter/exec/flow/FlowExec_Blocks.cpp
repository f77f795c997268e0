// Control blocks: if/elseif/else/endif, do/while, while/endwhile and
// repeat/endrepeat with break and continue. Each open block is a record of the
// subroutine table that remembers its line, so a loop jumps straight back to
// its first line; lines in between are only passed over while a branch or a
// loop body is skipped.
//
// Block records are kept per call level, so that a recursive call opens its
// own blocks under the names its caller uses; and every jump back to a loop
// frees the blocks opened inside the loop body, so that a continue or break
// from inside an if leaves nothing behind for the next pass.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/exec/LineExecWords.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Interpreter
{
namespace
{
enum BlockKind { BlockDo = 3, BlockWhile = 4, BlockRepeat = 5, BlockIf = 6 };
enum OKind
{
    KindIf = 8, KindElseIf = 9, KindElse = 10, KindEndIf = 11, KindDo = 12, KindWhile = 13, KindEndWhile = 14,
    KindRepeat = 15, KindEndRepeat = 16, KindBreak = 17, KindContinue = 18
};

bool IsTrue(double v)
{
    return std::fabs(v) > 1e-6;
}

void SetSkip(InterpState& st, const char* name)
{
    if (st.oword.skipTarget.Differs(name)) st.oword.skipTarget.Assign(name, static_cast<int>(std::strlen(name)));
}
}

int FlowExec::ExecBlock(int kind, const char* n, double v)
{
    InterpState& st = state;
    char key[SubRecord::nameSize];
    const int length = std::snprintf(key, sizeof(key), "%d:%s", st.currentLevel, n);
    if (length < 0 || length >= static_cast<int>(sizeof(key))) return OWordFail("Unexpected");
    SubRecord* record = st.oword.subs.Find(key);
    int rc;
    if (kind >= KindIf && kind <= KindEndIf) rc = ExecIf(kind, n, key, record, v);
    else if (kind == KindRepeat || kind == KindEndRepeat) rc = ExecRepeat(kind, n, key, record, v);
    else if (kind >= KindDo && kind <= KindContinue) rc = ExecLoop(kind, n, key, record, v);
    else return OWordFail("Unexpected");
    return rc;
}

int FlowExec::ExecIf(int kind, const char* n, const char* key, SubRecord* record, double v)
{
    InterpState& st = state;
    IString& skip = st.oword.skipTarget;
    if (kind == KindIf)
    {
        if (record != nullptr) return OWordFail("Unexpected O-word 'if' '%s'", n);
        if ((record = AddBlock(key, BlockIf)) == nullptr) return OWordFail("Unexpected");
        if (IsTrue(v))
        {
            skip.Clear();
            record->done = true;
        }
        else
            SetSkip(st, n);
        Advance();
        return 0;
    }
    if (record == nullptr || record->kind != BlockIf)
    {
        if (kind == KindElseIf) return OWordFail("Unexpected O-word 'elseif' without 'if' '%s'", n);
        if (kind == KindElse) return OWordFail("Unexpected O-word 'else' without 'if' '%s'", n);
        return OWordFail("Unexpected O-word 'endif' without 'if' '%s'", n);
    }
    if (kind == KindEndIf)
    {
        skip.Clear();
        EndBlock(record);
    }
    else if (record->done || (kind == KindElseIf && !IsTrue(v)))
        SetSkip(st, n);
    else
    {
        skip.Clear();
        record->done = true;
    }
    Advance();
    return 0;
}

int FlowExec::ExecLoop(int kind, const char* n, const char* key, SubRecord* record, double v)
{
    InterpState& st = state;
    IString& skip = st.oword.skipTarget;
    switch (kind)
    {
        case KindDo:
            if (record == nullptr)
            {
                if (AddBlock(key, BlockDo) == nullptr) return OWordFail("Unexpected");
            }
            else if (record->counter == 0 || record->kind != BlockDo)
                return OWordFail("Unexpected O-word 'do' '%s'", n);
            break;
        case KindWhile:
            if (record != nullptr && record->kind == BlockDo)
            {
                // The closing while of a do loop.
                if (IsTrue(v) && !record->done && BelowLoopLimit(record))
                {
                    ++record->counter;
                    record->continueFlag = false;
                    JumpTo(record);
                    return 0;
                }
                skip.Clear();
                EndBlock(record);
                break;
            }
            if (record == nullptr)
            {
                if ((record = AddBlock(key, BlockWhile)) == nullptr) return OWordFail("Unexpected");
            }
            else if (record->kind != BlockWhile || record->counter < 1)
                return OWordFail("Unexpected O-word 'while' '%s'", n);
            if (IsTrue(v))
            {
                record->done = false;
                record->continueFlag = false;
                skip.Clear();
            }
            else
            {
                record->done = true;
                SetSkip(st, n);
            }
            break;
        case KindEndWhile:
            if (record == nullptr || record->kind != BlockWhile)
                return OWordFail("Unexpected O-word 'endwhile' without 'while' '%s'", n);
            if ((skip.IsEmpty() || record->continueFlag) && !record->done && BelowLoopLimit(record))
            {
                record->continueFlag = false;
                ++record->counter;
                JumpTo(record);
                return 0;
            }
            skip.Clear();
            EndBlock(record);
            break;
        default:    // break, continue
            if (skip.IsNotEmpty()) break;
            if (record == nullptr || (record->kind != BlockDo && record->kind != BlockWhile))
                return OWordFail("Unexpected O-word 'break' without 'do' or 'while' '%s'", n);
            SetSkip(st, n);
            if (kind == KindBreak) record->done = true;
            else record->continueFlag = true;
            break;
    }
    Advance();
    return 0;
}

int FlowExec::ExecRepeat(int kind, const char* n, const char* key, SubRecord* record, double v)
{
    InterpState& st = state;
    IString& skip = st.oword.skipTarget;
    if (kind == KindRepeat)
    {
        if (record == nullptr)
        {
            if ((record = AddBlock(key, BlockRepeat)) == nullptr) return OWordFail("Unexpected");
            record->repeatCount = LineExecWords::RoundToInt(v);
            // A count of 0 or less runs the body no time at all.
            if (record->repeatCount < 1)
            {
                record->done = true;
                SetSkip(st, n);
            }
        }
        else if (record->kind != BlockRepeat)
            return OWordFail("Unexpected O-word 'repeat' '%s'", n);
        Advance();
        return 0;
    }
    if (record == nullptr || record->kind != BlockRepeat)
        return OWordFail("Unexpected O-word 'endrepeat' without 'repeat' '%s'", n);
    if (record->repeatCount > 0) --record->repeatCount;
    if (skip.IsEmpty() && !record->done && record->repeatCount >= 1 && BelowLoopLimit(record))
    {
        ++record->counter;
        JumpTo(record);
        return 0;
    }
    skip.Clear();
    EndBlock(record);
    Advance();
    return 0;
}

// ---- block records ---------------------------------------------------------

SubRecord* FlowExec::AddBlock(const char* key, int kind)
{
    InterpState& st = state;
    const int depth = st.oword.blockDepth + 1;
    SubRecord* record = st.oword.subs.Add(key, st.CurrentLineCounter(), kind, depth);
    if (record != nullptr) st.oword.blockDepth = depth;
    return record;
}

void FlowExec::EndBlock(SubRecord* record)
{
    OWordState& o = state.oword;
    o.blockDepth = record->level >= 1 ? record->level - 1 : o.blockDepth - 1;
    if (o.blockDepth < 0) o.blockDepth = 0;
    o.subs.Remove(record);
    o.subs.RemoveFromLevel(o.blockDepth + 1);
}

// Back to the loop's own line; the blocks its body opened are closed.
void FlowExec::JumpTo(SubRecord* record)
{
    InterpState& st = state;
    st.oword.skipTarget.Clear();
    st.oword.subs.RemoveFromLevel(record->level + 1);
    st.oword.blockDepth = record->level;
    st.SetLineCounter(record->line);
    block.reExecute = false;
}

// The loop limit counts passes of the body: a limit of 2 runs it twice.
bool FlowExec::BelowLoopLimit(const SubRecord* record) const
{
    const int limit = setup.loopLimit;
    return limit <= 0 || record->counter + 1 < limit;
}
}
