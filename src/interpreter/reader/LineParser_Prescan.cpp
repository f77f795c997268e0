// The pre-scan: before a program runs, every line is looked at by itself and
// each subroutine definition ("O<name> sub") and program-number label
// ("O1234") is registered in the subroutine table with its line. The scan
// also pairs the control blocks (if, do, while, repeat) with their closing
// lines, so that a block left open, as in a file cut short, is refused before
// anything runs: the executor would run off the end of the lines and end the
// program as if it were whole.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/text/InterpText.h"
#include <cstring>

namespace Interpreter
{
int LineParser::ReadSubs(const char* text)
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    b.Reset();
    b.text = text != nullptr ? text : "";
    b.position = 0;
    // The error recorder copies the line being read.
    const char* saved = ctx.errors.parsingText;
    ctx.errors.parsingText = b.text;
    int rc = 0;
    SkipWhite();
    const unsigned char c = static_cast<unsigned char>(Byte());
    if (c == 0) rc = 0;
    else if (c < 0x20 || c > 0x7D) rc = Fail("ReadSubs", "Invalid character");
    else if (st.readingState > 2) rc = Fail("ReadSubs", "Unexpected");
    else if (c == '%')
    {
        // The opening "%" starts the program, any later one ends it.
        if (st.readingState == 0) st.readingState = 1;
        else rc = -1;
    }
    else
    {
        st.readingState = 1;
        if (c == 'O' || c == 'o') rc = Pass("ReadSubs", ScanSubs());
    }
    ctx.errors.parsingText = saved;
    return rc;
}

int LineParser::ScanSubs()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    if (st.currentLevel > 0) return Fail("ScanSubs", "Unexpected");
    ++b.position;
    SkipWhite();
    char name[nameSize];
    int length = 0;
    if (const int rc = ReadOLabel(name, length, "ScanSubs")) return rc;
    SkipWhite();
    int kind = 0;
    const char c = Byte();
    if (InterpText::CompareNoCase(b.text + b.position, "sub", 3) == 0)
    {
        b.position += 3;
        kind = 1;
    }
    else if (c == 0 || c == '(' || c == '/' || c == ';')
        kind = 2;
    else
        return ScanBlock(name);     // a call, a return or a block: no definition
    if (kind == 1) OpenScanned(name, 1);
    SubTable& subs = st.oword.subs;
    if (subs.Find(name) != nullptr) return Fail("ScanSubs", "O-word with same name exists '%s'", name);
    if (subs.Add(name, st.levels[0].lineCounter, kind, -1) == nullptr) return Fail("ScanSubs", "Unexpected");
    return 0;
}

namespace
{
struct BlockWords { int kind; const char* open; const char* close; };
const BlockWords blockWords[] = {
    { 8, "if", "'endif'" }, { 12, "do", "closing 'while'" }, { 13, "while", "'endwhile'" },
    { 15, "repeat", "'endrepeat'" } };

// Block keywords as the line reader takes them: first match wins, so the
// longer words come before the words they begin with.
struct ScanKeyword { const char* text; int kind; };
const ScanKeyword scanKeywords[] = {
    { "return", 2 }, { "endsub", 3 }, { "call", 6 }, { "if", 8 }, { "elseif", 9 }, { "else", 10 },
    { "endif", 11 }, { "do", 12 }, { "while", 13 }, { "endwhile", 14 }, { "repeat", 15 }, { "endrepeat", 16 } };

const BlockWords* WordsOf(int kind)
{
    for (const BlockWords& w : blockWords)
        if (w.kind == kind) return &w;
    return nullptr;
}
}

void LineParser::OpenScanned(const char* label, int kind)
{
    InterpState& st = ctx.state;
    ScannedOBlock open;
    open.label = label;
    open.kind = kind;
    open.line = st.levels[0].lineCounter;
    open.text = ctx.block.text != nullptr ? ctx.block.text : "";
    st.oword.scannedBlocks.push_back(std::move(open));
}

int LineParser::ScanBlock(const char* label)
{
    LineBlock& b = ctx.block;
    int kind = 0;
    for (const ScanKeyword& k : scanKeywords)
        if (InterpText::CompareNoCase(b.text + b.position, k.text, static_cast<int>(std::strlen(k.text))) == 0)
        {
            kind = k.kind;
            break;
        }
    switch (kind)
    {
        case 8: case 12: case 15: OpenScanned(label, kind); return 0;
        case 13:
            // The while that closes a do loop, or a while loop of its own.
            if (!CloseScanned(label, 12)) OpenScanned(label, 13);
            break;
        case 11: CloseScanned(label, 8); break;
        case 14: CloseScanned(label, 13); break;
        case 16: CloseScanned(label, 15); break;
        case 3: CloseScanned(label, 1); break;
        default: return 0;
    }
    return ctx.errors.HasError() ? 1 : 0;
}

// Closes the innermost open block of this label and kind within the current
// definition. Blocks opened inside it and still open were left open. A
// closing line of a block that is not open is refused here, with the
// executor's words and the block's full name ("#1" in the main program,
// "abc#1" in subroutine abc), so that a program is not half run before it
// comes to it; an endsub without its sub is left to the executor. True when
// a block was closed or the line refused.
bool LineParser::CloseScanned(const char* label, int kind)
{
    std::vector<ScannedOBlock>& open = ctx.state.oword.scannedBlocks;
    for (size_t i = open.size(); i-- > 0;)
    {
        const ScannedOBlock& s = open[i];
        const bool same = s.kind == kind && InterpText::CompareNoCase(s.label.c_str(), label, nameSize) == 0;
        if (!same)
        {
            if (s.kind == 1) return FailStrayClose(label, kind, s.label.c_str());
            continue;
        }
        if (i + 1 < open.size())
        {
            FailOpenBlock(open[i + 1], "ScanSubs");
            return true;
        }
        open.pop_back();
        return true;
    }
    return FailStrayClose(label, kind, "");
}

bool LineParser::FailStrayClose(const char* label, int kind, const char* owner)
{
    switch (kind)
    {
        case 8: Fail("ScanSubs", "Unexpected O-word 'endif' without 'if' '%s#%s'", owner, label); return true;
        case 13: Fail("ScanSubs", "Unexpected O-word 'endwhile' without 'while' '%s#%s'", owner, label); return true;
        case 15: Fail("ScanSubs", "Unexpected O-word 'endrepeat' without 'repeat' '%s#%s'", owner, label); return true;
        default: return false;
    }
}

int LineParser::EndScan()
{
    for (const ScannedOBlock& s : ctx.state.oword.scannedBlocks)
        if (s.kind != 1) return FailOpenBlock(s, "ReadSubs");
    return -1;
}

// The error names the line that opened the block, not the line the scan is at.
int LineParser::FailOpenBlock(const ScannedOBlock& s, const char* function)
{
    const BlockWords* w = WordsOf(s.kind);
    if (w == nullptr) return Fail(function, "Unexpected");
    InterpState& st = ctx.state;
    const int line = st.levels[0].lineCounter;
    const int level = st.currentLevel;
    const char* saved = ctx.errors.parsingText;
    st.levels[0].lineCounter = s.line;
    st.currentLevel = 0;
    ctx.errors.parsingText = s.text.c_str();
    const int rc = Fail(function, "O-word '%s' '%s' has no %s", w->open, s.label.c_str(), w->close);
    ctx.errors.parsingText = saved;
    st.currentLevel = level;
    st.levels[0].lineCounter = line;
    return rc;
}
}
