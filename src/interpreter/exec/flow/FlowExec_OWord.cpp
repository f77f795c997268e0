// O-word execution: which O-words are passed over, subroutine definitions in
// the main program, and the returns that leave a call level (endsub, return,
// M99, the end of a temporary subroutine). Calls are in FlowExec_Calls.cpp,
// control blocks in FlowExec_Blocks.cpp.
//
// Everything here works by moving line counters, by the skip target (lines are
// passed over until an O-word of that name comes) and by the records of the
// subroutine table; no line is ever searched for.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/exec/LineRunner.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/ErrorRecorder.h"
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace Interpreter
{
namespace
{
// O-word kinds of a parsed line (the line reader's), plus the two the
// executor makes for M99 (5) and for M98 and G65 (7).
enum OKind
{
    KindPassedCall = 0, KindSub = 1, KindReturn = 2, KindEndSub = 3, KindLabel = 4, KindM99 = 5, KindCall = 6,
    KindMacroCall = 7, KindBreak = 17, KindContinue = 18, KindLast = 18
};

// Kinds of subroutine table records.
enum RecordKind { RecordSub = 1, RecordLabel = 2, RecordTemp = 7 };

bool IsReturn(int kind)
{
    return kind == KindReturn || kind == KindEndSub || kind == KindM99;
}
}

int FlowExec::OWordFail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    errors.SetErrorV(1, "ExecOWord", true, format, args);
    va_end(args);
    return 1;
}

int FlowExec::ExecOWord()
{
    LineBlock& b = block;
    InterpState& st = state;
    // The line is copied: leaving a temporary subroutine replaces the block.
    const IString name = b.oWordName;
    const char* n = name.CStr();
    const int kind = b.oWordKind;
    const double value = b.oWordValue;

    if (b.reExecute) return OWordFail("Unexpected");
    if (b.scriptMode) return OWordFail("O-word inside script is not allowed");
    const IString& skip = st.oword.skipTarget;
    if (skip.IsNotEmpty() && skip.Differs(n))
    {
        if (kind == KindSub && st.currentLevel == -1) return OWordFail("O-word 'sub' should not be nested '%s'", n);
        Advance();
        return 0;
    }
    if (IsReturn(kind)) return ExecReturn(kind, n, value);
    if (st.currentLevel == -1)
    {
        // A recursive call inside a definition that is being passed over.
        if (kind == KindCall)
        {
            Advance();
            return 0;
        }
        return OWordFail("O-word 'sub' should not be nested '%s'", n);
    }
    if (kind > KindLast) return OWordFail("Unexpected");
    switch (kind)
    {
        case KindPassedCall: Advance(); return 0;
        case KindSub: case KindLabel: return ExecDefinition(kind, n);
        case KindCall: case KindMacroCall: return ExecCall(kind, n);
        default: return ExecBlock(kind, n, value);
    }
}

// "sub" and bare labels: the first line of an entered subroutine, or a
// definition of the main program to pass over.
int FlowExec::ExecDefinition(int kind, const char* n)
{
    InterpState& st = state;
    if (st.currentLevel >= 1)
    {
        if (st.Level().name.Differs(n)) return OWordFail("O-word 'sub' should not be nested '%s'", n);
        st.oword.skipTarget.Clear();
        Advance();
        return 0;
    }
    if (st.oword.skipTarget.IsNotEmpty()) return OWordFail("Unexpected");
    if (st.oword.blockDepth > 0) return OWordFail("O-word 'sub' should not be nested '%s'", n);
    const SubRecord* record = st.oword.subs.Find(n);
    if (record == nullptr || (record->kind != RecordSub && record->kind != RecordLabel))
        return OWordFail("O-word 'sub' '%s' was not found by the pre-scan", n);
    if (kind == KindSub)
    {
        st.currentLevel = -1;
        st.oword.skipTarget.Assign(n, static_cast<int>(std::strlen(n)));
    }
    Advance();
    return 0;
}

// endsub, return and M99.
int FlowExec::ExecReturn(int kind, const char* n, double value)
{
    InterpState& st = state;
    const char* withoutSub = kind == KindEndSub ? "Unexpected O-word 'endsub' without 'sub' '%s'"
                                                : "Unexpected O-word 'return' without 'sub' '%s'";
    if (st.currentLevel == -1)
    {
        // The end of a definition that was passed over.
        if (kind != KindEndSub)
        {
            Advance();
            return 0;
        }
        if (st.oword.blockDepth != 0) return OWordFail("Unexpected");
        st.oword.skipTarget.Clear();
        st.currentLevel = 0;
        Advance();
        return 0;
    }
    if (st.currentLevel == 0) return OWordFail(withoutSub, n);
    SubRecord* record = st.Level().name.Equals(n) ? st.oword.subs.Find(n) : nullptr;
    if (record == nullptr) return OWordFail(withoutSub, n);

    if (record->kind == RecordTemp) return ExecTempReturn(record, value);
    // A subroutine called by M98 with L runs again from its label; M99 P
    // returns to the caller's line with that N.
    if (--record->repeatCount >= 1 && BelowLoopLimit(record))
    {
        ++record->counter;
        st.oword.skipTarget.Assign(n, static_cast<int>(std::strlen(n)));
        st.oword.sequenceTarget = record->second;
        st.SetLineCounter(record->line);
        return 0;
    }
    int sequence = 0;
    const LineBlock& b = block;
    if (kind == KindM99 && b.Has(LineBlock::P) && b.Get(LineBlock::P, 0.0) > 0.0)
        sequence = static_cast<int>(std::fmin(std::round(b.Get(LineBlock::P, 0.0)), 2147483647.0));
    if (const int rc = LeaveLevel(value)) return rc;
    if (sequence > 0) st.oword.sequenceTarget = sequence;
    Advance();
    return 0;
}

// The end of a temporary subroutine: the interrupted line comes back and runs
// for the codes it has left. Its line counter was never moved past it, so the
// records of the subroutine and of the rest of the line carry its own line
// number, and it advances when it ends as any line does. A script that stands
// for M2 or M30 ends the program instead.
int FlowExec::ExecTempReturn(SubRecord* record, double value)
{
    LineBlock& b = block;
    const bool endsProgram = record->second == 2 || record->second == 30;
    const bool hasLine = record->SavedBlock().text != nullptr;
    const uint32_t errorCode = b.errorCode;
    b = record->SavedBlock();
    b.errorCode = errorCode;
    b.reExecute = false;
    reExecuteText.assign(record->SavedText().CStr(), static_cast<size_t>(record->SavedText().Length()));
    b.text = hasLine ? reExecuteText.c_str() : nullptr;
    if (record->endCallback) record->endCallback();
    state.oword.subs.Remove(record);
    if (const int rc = LeaveLevel(value)) return rc;
    // The script of M2 or M30 ends the program as the code would have.
    if (endsProgram) return Pass("ExecOWord", EndProgram());
    // A text run between two lines has no line to finish.
    return hasLine ? runner.ExecLine() : 0;
}

// Leaves the current call level: the automatic modal restore of M73, the
// blocks the level left open, the caller's #1..#30 and the return value.
int FlowExec::LeaveLevel(double value)
{
    InterpState& st = state;
    CallLevel& level = st.Level();
    if (level.autoRestore)
    {
        if (!level.modalSaved) return OWordFail("Modal state can not be restored");
        if (const int rc = RestoreModalState(level.savedModal)) return Pass("ExecOWord", rc);
    }
    // A return from inside an if or a loop closes them: the next call must
    // find no record of the same name left behind.
    st.oword.blockDepth = level.blockDepthAtCall;
    st.oword.subs.RemoveFromLevel(level.blockDepthAtCall + 1);

    // The level as ResetLevels leaves it. Its saved modal state is only read
    // while the stored flag is set, and its saved numbered parameters only
    // after it has saved them again, so neither needs wiping here.
    level.name.Clear();
    level.lineCounter = 0;
    level.text = nullptr;
    level.locals.Clear();
    level.modalSaved = false;
    level.autoRestore = false;
    level.blockDepthAtCall = 0;
    --st.currentLevel;

    NumberedParam* position = st.Level().savedParams.First();
    while (const NumberedParam* p = st.Level().savedParams.Next(position))
        if (p->number >= 1 && p->number <= 30) st.SetParam(p->number, p->value);
    st.oword.value = value;
    st.SetParam(0, std::isnan(value) ? 0.0 : value);
    st.globals.Set("_returnvalue", 0, 0, st.params[0]);
    return 0;
}
}
