// The pre-scan: before a program runs, every line is looked at by itself and
// each subroutine definition ("O<name> sub") and program-number label
// ("O1234") is registered in the subroutine table with its line.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/text/InterpText.h"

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
        return 0;   // a call, a return or a block: no definition
    SubTable& subs = st.oword.subs;
    if (subs.Find(name) != nullptr) return Fail("ScanSubs", "O-word with same name exists '%s'", name);
    if (subs.Add(name, st.levels[0].lineCounter, kind, -1) == nullptr) return Fail("ScanSubs", "Unexpected");
    return 0;
}
}
