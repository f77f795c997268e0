// Execution of one parsed line: the word check, the run's first and last line,
// skipping, assignments, calls, scripts and comments, then the command groups
// in their fixed order (rows/LineRows.h) and the codes nothing took.
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/exec/ExecResult.h"
#include "core/Axis.h"
#include "interpreter/state/ErrorLineScope.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/exec/LineExecWords.h"
#include "interpreter/reader/WordClaims.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace Interpreter
{
namespace
{
bool HasAxisOrPolarWord(const LineBlock& b)
{
    return b.HasAnyAxis() || b.HasPolar();
}
}

LineExecCls::LineExecCls(const ExecContext& context)
    : ctx(context),
      emitter(context.state, context.lookup, context.errors, context.output),
      comments(context.state, context.block, context.setup, context.script, context.errors, emitter),
      cycles(context.state, context.lookup, context.errors, *this),
      io(context.state, context.errors, emitter),
      machine(context.state, context.lookup, context.setup, context.transform, context.errors, emitter, *this),
      moves(context.state, context.lookup, context.setup, context.transform, context.errors, context.output, emitter,
            *this),
      flow(context.state, context.block, context.lookup, context.setup, context.errors, context.host, emitter, machine,
           *this),
      rows(context.state, context.block, context.lookup, context.setup, context.errors, machine, flow, *this)
{
}

LineExecCls::~LineExecCls()
{
    emitter.ClearPendingMoves();
}

int LineExecCls::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ExecResult::FailV(ctx.errors, format, args);
    va_end(args);
    return 1;
}

int LineExecCls::Pass(const char* function, int code)
{
    return ExecResult::Pass(ctx.errors, function, code);
}

int LineExecCls::ExecLine()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    ErrorLineScope scope(&ctx.errors, b.text);

    // What the reader vouches for holds only until the line first runs.
    const bool plainRead = b.plainRead;
    b.plainRead = false;
    if (IsPlainMoveLine(plainRead)) return ExecPlainMoveLine();
    if (st.oword.skipTarget.IsEmpty())
        if (const int rc = CheckWords()) return rc;
    bool caughtUp = false;
    const int edge = CheckFirstAndLastLine(caughtUp);
    if (edge != 0 || caughtUp) return Pass("ExecLine", edge);
    if (b.oWordName.IsNotEmpty()) return Pass("ExecLine", flow.ExecOWord());
    if (st.oword.skipTarget.IsNotEmpty())
    {
        if (b.scriptMode) return Fail("O-word inside script is not allowed");
        flow.Advance();
        return 0;
    }
    if (st.oword.sequenceTarget >= 1)
    {
        if (!b.lineNumberPresent || b.lineNumber != st.oword.sequenceTarget)
        {
            flow.Advance();
            return 0;
        }
        st.oword.sequenceTarget = 0;
    }
    if (const int rc = ApplyAssignments()) return Pass("ExecLine", rc);
    if (!b.scriptMode)
    {
        bool called = false;
        const int rc = ExecMacroCall(called);
        if (called) return rc;
    }
    if (b.scriptText.IsNotEmpty() || b.scriptComplete)
    {
        const int rc = comments.ExecScriptLine();
        if (rc == 0) flow.Advance();
        return Pass("ExecLine", rc);
    }
    if (b.commentInParens && b.comment.IsNotEmpty())
        if (const int rc = comments.ExecCommentCommand()) return Pass("ExecLine", rc);
    if (b.wordsRead < 1)
    {
        ++st.executedLines;
        if (!b.scriptMode) flow.Advance();
        return 0;
    }
    const int flowCode = b.mCodes[MGroupProgramFlow];
    if (b.scriptMode && (flowCode == 98 || flowCode == 99 || b.gCodes[GGroupMacroCall] >= 0))
        return Fail("Macro inside script is not allowed");
    bool ended = false;
    if (const int rc = rows.ExecRows(ended)) return Pass("ExecLine", rc);
    if (rows.Held()) return HoldLine();
    if (ended) return 0;
    if (const int rc = ExecLeftovers()) return rc;
    ++st.executedLines;
    if (!b.scriptMode) flow.Advance();
    return 0;
}

namespace
{
bool IsPlainMotion(int code) { return code == 0 || code == 10 || code == 20 || code == 30; }

// The motion a line of axis words without a motion code takes: the modal
// one, a straight feed while canned cycles are cancelled.
int AxisWordsMotion(const InterpState& st) { return st.modal.motionMode == 800 ? 10 : st.modal.motionMode; }
}

// A line that only moves: G0, G1, G2 or G3 (given, or the modal motion of a
// line of axis words), axis words (for an arc also I, J, K, R and P), F and N,
// and nothing else; not inside a skipped block or an N search. Nearly every
// line of a program is one. For such a line each step of the general way
// either passes without a change or does nothing, except the feed and the
// move, so ExecPlainMoveLine runs those alone, with the same result.
bool LineExecCls::IsPlainMoveLine(bool plainRead) const
{
    const LineBlock& b = ctx.block;
    const InterpState& st = ctx.state;
    if (!plainMovePath || b.reExecute || b.s.present || b.t.present || st.oword.skipTarget.IsNotEmpty()
        || st.oword.sequenceTarget >= 1 || (ctx.setup.runMode && st.syncEmitted))
        return false;
    // A line the reader's short loop read whole has none of these (and no
    // M code, no assignment).
    if (!plainRead
        && (b.scriptMode || b.dialogRequested || b.programEnd || b.oWordKind != 0 || b.oWordName.IsNotEmpty()
            || b.scriptText.IsNotEmpty() || b.scriptComplete || b.commentInParens || b.comment.IsNotEmpty()
            || !b.pendingNumbered.IsEmpty() || b.macroM.present))
        return false;
    // Every slot but the motion's -1 (all ones): their AND is -1.
    static_assert(GGroupNonModal == 0 && GGroupMotion == 1, "the motion slot follows the first");
    int others = b.gCodes[GGroupNonModal];
    for (int g = GGroupMotion + 1; g < GCodeGroupCount; ++g) others &= b.gCodes[g];
    if (!plainRead)
        for (int g = 0; g < MCodeGroupCount; ++g) others &= b.mCodes[g];
    if (others != -1) return false;
    int motion = b.gCodes[GGroupMotion];
    if (motion < 0)
    {
        if (!b.HasAnyAxis()) return false;
        motion = AxisWordsMotion(st);
    }
    if (!IsPlainMotion(motion)) return false;
    bool other = b.words[LineBlock::Q].present | b.words[LineBlock::D].present | b.words[LineBlock::E].present
                 | b.words[LineBlock::H].present | b.words[LineBlock::L].present | b.HasPolar();
    if (motion < 20)
        other |= b.words[LineBlock::I].present | b.words[LineBlock::J].present | b.words[LineBlock::K].present
                 | b.words[LineBlock::R].present | b.words[LineBlock::P].present;
    // Assignments last: the named list is asked through its lock.
    return !other && (plainRead || b.pendingNamed.First() == nullptr);
}

// The general way for such a line: CheckWords passes (only the motion claims
// words, every word is its own) after giving a line of axis words the modal
// motion; the O-word, skip, search, assignment, call, script and comment
// steps find nothing to do; the rows run the feed and the motion only; no
// code is left over.
int LineExecCls::ExecPlainMoveLine()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    if (b.gCodes[GGroupMotion] < 0) b.gCodes[GGroupMotion] = AxisWordsMotion(st);
    bool caughtUp = false;
    const int edge = CheckFirstAndLastLine(caughtUp);
    if (edge != 0 || caughtUp) return Pass("ExecLine", edge);
    if (const int rc = rows.ExecPlainMoveRows()) return Pass("ExecLine", rc);
    ++st.executedLines;
    flow.Advance();
    return 0;
}

// The line stops before a row that must wait for the engine to read the
// machine's position back (LineRows::HoldsBefore); the next ProcessLine runs
// the rows left, from the same parsed line. The line counter stays on it, so
// the records of its rest carry its number. What ran before the rows (the
// assignments, the comment commands) must not run again, and the line's text
// outlives the reader's buffer for the messages of its rest.
int LineExecCls::HoldLine()
{
    LineBlock& b = ctx.block;
    b.pendingNumbered.Clear();
    b.pendingNamed.Clear();
    b.comment.Clear();
    b.commentInParens = false;
    if (b.text != nullptr && b.text != heldText.c_str())
    {
        heldText.assign(b.text);
        b.text = heldText.c_str();
    }
    b.textRoom = 0;
    ctx.state.lineHeld = true;
    return 0;
}

// Every word belongs to exactly one code; a line of bare axis words moves in
// the modal motion mode; polar words exclude the plane's own axis words.
int LineExecCls::CheckWords()
{
    LineBlock& b = ctx.block;
    WordClaims claims;
    for (int g = 0; g < GCodeGroupCount; ++g)
        if (b.gCodes[g] >= 0)
            if (const int rc = CheckGCodeWords(b, ctx.errors, b.gCodes[g], claims)) return Pass("ExecLine", rc);
    for (int g = 0; g < MCodeGroupCount; ++g)
        if (b.mCodes[g] >= 0)
            if (const int rc = CheckMCodeWords(b, ctx.errors, b.mCodes[g], claims)) return Pass("ExecLine", rc);
    if (claims.counters[WordClaims::Axis] == 0 && HasAxisOrPolarWord(b))
    {
        int& motion = b.gCodes[GGroupMotion];
        if (motion < 0)
            motion = AxisWordsMotion(ctx.state);
        else if (motion != 800)
            return Fail("Unexpected");
        if (const int rc = CheckGCodeWords(b, ctx.errors, motion, claims)) return Pass("ExecLine", rc);
    }
    if (const char word = UnclaimedWord(b, claims))
    {
        const char letter[2] = { word, 0 };
        return Fail("'%s' word without command that uses it", letter);
    }
    if (b.HasPolar())
    {
        static const int planeAxes[3][2] = { { LineBlock::X, LineBlock::Y }, { LineBlock::Y, LineBlock::Z },
                                             { LineBlock::Z, LineBlock::X } };
        const int plane = ctx.state.modal.plane;
        const int* axes = planeAxes[plane >= 0 && plane <= 2 ? plane : 0];
        for (int k = 0; k < 2; ++k)
            if (b.Has(static_cast<LineBlock::Word>(axes[k])))
            {
                const char* const letter = Axis::LetterText(axes[k]);
                ctx.errors.SetLineError("Polar coordinates and %s word not allowed", letter);
                return 1;
            }
    }
    return 0;
}

// Lines before the run's first line, and after its last, run without output;
// reaching the first line brings the machine up to the state computed so far.
int LineExecCls::CheckFirstAndLastLine(bool& caughtUp)
{
    InterpState& st = ctx.state;
    const InterpSetup& setup = ctx.setup;
    const int index = st.levels[0].lineCounter;
    if (st.EmissionEnabled && (setup.firstLine > 0 || (setup.lastLine > 0 && setup.lastLine < index)))
    {
        if (const int rc = emitter.FlushPendingMoves(false)) return rc;
        st.EmissionEnabled = false;
        st.ProgramBeginModalCopy = st.modal;
    }
    if (!st.EmissionEnabled && setup.firstLine > 0 && setup.firstLine <= index && flow.CatchUpCanRun())
    {
        caughtUp = true;
        return flow.StartLineCatchUp();
    }
    // The catch-up's tool change has returned to the start line: the
    // approach comes before the line runs.
    if (st.catchUpApproachDue)
    {
        caughtUp = true;
        return flow.StartLineApproach();
    }
    return 0;
}

int LineExecCls::ApplyAssignments()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    // All numbered assignments of a line land at once, so #1=5 #2=#1 gives #2
    // the value #1 had before the line.
    NumberedParam* at = b.pendingNumbered.First();
    while (const NumberedParam* p = b.pendingNumbered.Next(at))
        if (p->number >= 1 && p->number < InterpState::paramCount) st.SetParam(p->number, p->value);
    NamedParam* pos = b.pendingNamed.First();
    while (const NamedParam* p = b.pendingNamed.Next(pos))
    {
        if (p->name[0] == '_')
        {
            // A write to a system parameter that its command refuses fails the line.
            int rc = 0;
            st.globals.Set(p->name, 0, 0, p->value, &rc);
            if (rc != 0) return rc;
        }
        else if (st.currentLevel >= 0 && st.currentLevel < InterpState::levelCount)
            st.Level().locals.Set(p->name, 0, 0, p->value);
    }
    return 0;
}

// M98 P, G65 P and M99: subroutine calls and returns by code.
int LineExecCls::ExecMacroCall(bool& called)
{
    LineBlock& b = ctx.block;
    if (b.mCodes[MGroupProgramFlow] == 98 || b.gCodes[GGroupMacroCall] == 650)
    {
        called = true;
        if (!b.Has(LineBlock::P)) return Fail("Unexpected");
        char name[32];
        std::snprintf(name, sizeof(name), "%d", LineExecWords::RoundToInt(b.Get(LineBlock::P, 0.0)));
        b.oWordKind = 7;
        b.oWordName.Assign(name, static_cast<int>(std::strlen(name)));
        return Pass("ExecLine", flow.ExecOWord());
    }
    if (b.mCodes[MGroupProgramFlow] == 99)
    {
        called = true;
        const IString& levelName = ctx.state.Level().name;
        b.oWordKind = 5;
        b.oWordValue = AxisVec::Nan();
        b.oWordName.Assign(levelName.CStr(), levelName.Length());
        return Pass("ExecLine", flow.ExecOWord());
    }
    return 0;
}

// A code that no row took: a user M code without a script, or a G code that
// has no command.
int LineExecCls::ExecLeftovers()
{
    const LineBlock& b = ctx.block;
    for (int g = MGroupTool; g < MCodeGroupCount; ++g)
        if (b.mCodes[g] >= 0) return Fail("Unknown M-code '%s'", ("M" + std::to_string(b.mCodes[g])).c_str());
    for (int g = GGroupMotion; g < GCodeGroupCount; ++g)
        if (b.gCodes[g] >= 0)
        {
            char name[32];
            FormatGCodeName(name, sizeof(name), b.gCodes[g]);
            return Fail("Unknown G-code '%s'", name);
        }
    return 0;
}
}
