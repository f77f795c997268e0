#include "interpreter/reader/LineParser.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/ErrorLineScope.h"
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Interpreter
{
namespace
{
void ByteText(char (&out)[8], char c)
{
    out[0] = c;
    out[1] = 0;
}

// strnlen(text, maxLineLength + 1), 16 bytes at a time as far as `room`
// bytes from text on may be read (0: only up to the terminator); a program
// line has 32 zeros after its terminator, so its chunks reach the terminator.
size_t LineLength(const char* text, int room)
{
    constexpr int limit = LineParser::maxLineLength + 1;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= room && k < limit; k += 16)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)));
        if (mask != 0) return std::min(k + __builtin_ctz(mask), limit);
    }
    if (k >= limit) return limit;
#endif
    return k + strnlen(text + k, limit - k);
}
}

// ---- helpers ---------------------------------------------------------------

int LineParser::Fail(const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctx.errors.SetErrorV(1, function, true, format, args);
    va_end(args);
    return 1;
}

int LineParser::Pass(const char* function, int code)
{
    if (code != 0) ctx.errors.SetError(code, function, false, nullptr);
    return code;
}

char LineParser::Byte() const
{
    const LineBlock& b = ctx.block;
    return b.text[b.position];
}

char LineParser::PeekAt(int offset) const
{
    const LineBlock& b = ctx.block;
    // Never past the terminator: each byte before it is looked at first.
    for (int i = 0; i < offset; ++i)
        if (b.text[b.position + i] == 0) return 0;
    return b.text[b.position + offset];
}

void LineParser::SkipWhite()
{
    LineBlock& b = ctx.block;
    for (;;)
    {
        const unsigned char c = static_cast<unsigned char>(b.text[b.position]);
        // Printable ASCII without a locale lookup; control bytes and anything
        // above ASCII as the locale says.
        const bool white = c == ' ' || (!(c > ' ' && c < 0x7F) && c != 0 && std::isspace(c));
        if (!white) return;
        ++b.position;
    }
}

// ---- the line --------------------------------------------------------------

int LineParser::ReadLine(const char* text, int room, bool scriptMode, int length)
{
    LineBlock& b = ctx.block;
    b.Reset();
    b.scriptMode = scriptMode;
    b.text = text != nullptr ? text : "";
    b.position = 0;
    onlyComment = false;
    ErrorLineScope scope(&ctx.errors, b.text);   // b.text is never null here
    // Only 512 bytes of a line are read; a longer line is refused rather than
    // run without its tail.
    const size_t measured = text != nullptr && length >= 0 ? static_cast<size_t>(length) : LineLength(b.text, room);
    if (measured > static_cast<size_t>(maxLineLength))
        return Fail("ReadLine", "Line too long (more than %d characters)", maxLineLength);
    b.textRoom = room > static_cast<int>(measured) ? room : 0;
    // A fresh block holds no O-word and no comment-only state: the short
    // loop's other conditions (see ReadWords) are the interpreter's.
    const InterpState& st = ctx.state;
    if (!scriptMode && st.readingState <= 1 && !st.pendingDialog && st.oword.skipTarget.IsEmpty())
    {
        if (const int rc = ReadPlainWords()) return rc;
        if (Byte() == 0)
        {
            b.plainRead = true;
            return 0;
        }
        return ReadWords(true, true);
    }
    return ReadWords(true, false);
}

int LineParser::ContinueLine()
{
    LineBlock& b = ctx.block;
    b.dialogRequested = false;
    ErrorLineScope scope(&ctx.errors, b.text);   // b.text is never null here
    return ReadWords(false, false);
}

// The words of the line from the read position on. Every check before a word
// is read again when the line continues after a dialog, so a word where the
// reader stopped is read exactly as if it had never stopped.
int LineParser::ReadWords(bool lineStart, bool plainDone)
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    const bool scriptMode = b.scriptMode;
    // Words as nearly every line holds them (a letter and a plain number,
    // blanks between) in a short loop: for them every check of the loop below
    // passes and it would read them the same way. The first other byte or
    // word goes on through that loop from where this one stopped.
    if (!plainDone && !scriptMode && st.readingState <= 1 && !st.pendingDialog && !onlyComment && st.oword.skipTarget.IsEmpty()
        && b.oWordKind == 0 && b.oWordName.IsEmpty())
    {
        if (const int rc = ReadPlainWords()) return rc;
        // Read to its end by that loop (the loop below would end here too).
        if (Byte() == 0 && lineStart)
        {
            b.plainRead = true;
            return 0;
        }
    }
    for (;;)
    {
        SkipWhite();
        if (b.position > maxLineLength - 1 || Byte() == 0) return 0;
        const unsigned char c = static_cast<unsigned char>(Byte());
        char shown[8];
        if (c < 0x20 || c > 0x7D) return Fail("ReadLine", "Invalid character");
        if (!scriptMode)
        {
            if (st.readingState == 2)
            {
                const int rc = ReadScriptBlockLine();
                if (rc != 0) return Pass("ReadLine", rc);
                onlyComment = st.readingState == 1;
                continue;
            }
            if (st.readingState > 2) return Fail("ReadLine", "Unexpected");
            if (c != '%') st.readingState = 1;
        }
        if (onlyComment && c != '(' && c != ';' && c != '/')
        {
            ByteText(shown, static_cast<char>(c));
            return Fail("ReadLine", "Unknown character '%s'", shown);
        }
        if (c == '%') return ReadPercent();
        if ((c == 'O' || c == 'o') && b.wordsRead == 0)
        {
            if (scriptMode) return Fail("ReadLine", "O-word inside script is not allowed");
            if (RequestPendingDialog(b.position)) return 0;
            if (const int rc = ReadO()) return Pass("ReadLine", rc);
            if (b.dialogRequested) return 0;
            continue;
        }
        if (st.oword.skipTarget.IsNotEmpty()) return 0;
        if ((b.oWordKind != 0 || b.oWordName.IsNotEmpty()) && c != '(' && c != '/' && c != ';')
            return Fail("ReadLine", "Only comment allowed after O-word");
        bool read = false;
        int rc = st.pendingDialog ? 0 : ReadPlainWord(static_cast<char>(c), read);
        if (!read) rc = ReadWord(static_cast<char>(c));
        if (rc == 2) return 2;
        if (rc != 0) return Pass("ReadLine", rc);
        if (b.dialogRequested) return 0;
    }
}

// A line inside a multi-line script block: script text, or the closing "!}".
int LineParser::ReadScriptBlockLine()
{
    LineBlock& b = ctx.block;
    if (Byte() != '!') return ReadScriptText();
    if (PeekAt(1) != '}')
    {
        char shown[8];
        ByteText(shown, PeekAt(1));
        return Fail("ReadLine", "Unknown character '%s'", shown);
    }
    b.scriptComplete = true;
    ctx.state.readingState = 1;
    b.position += 2;
    return 0;
}

// "%" as a line's first word: the program's opening or closing delimiter.
int LineParser::ReadPercent()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    if (b.wordsRead > 0) return Fail("ReadLine", "Unknown character '%s'", "%");
    if (b.scriptMode) return Fail("ReadLine", "Invalid character");
    if (st.readingState == 0) { st.readingState = 1; return 0; }
    if (st.currentLevel == 0 && st.levels[0].lineCounter > 0)
    {
        b.programEnd = true;
        b.mCodes[MGroupProgramFlow] = 2;
        ++b.wordsRead;
        st.delimiterEndRow = st.levels[0].lineCounter;
    }
    return 0;
}

// One word of the line, by its first byte; 0 without reading it when a
// pending dialog must be shown first (the request is on the block).
int LineParser::ReadWord(char c)
{
    LineBlock& b = ctx.block;
    char shown[8];
    if (c == 'N' || c == 'n')
    {
        if (b.wordsRead != 0) return Fail("ReadLine", "N should be first word in line");
        return ReadN();
    }
    // The comment after an O-word cannot declare a dialog.
    if (c == '(') return ReadComment(b.oWordKind == 0 && b.oWordName.IsEmpty());
    if (RequestPendingDialog(b.position)) return 0;
    switch (c)
    {
        case '!':
            if (b.scriptMode) return Fail("ReadLine", "Script inside script is not allowed");
            return ReadScriptBlock();
        case '#': return ReadParameterSet();
        case '/': return ReadOptional();
        case ';': return ReadComment(false);
        case '@': case '^': return ReadValueWord(c);
        case 'G': case 'g': return ReadG();
        case 'M': case 'm': return ReadM();
        case 'O': case 'o': return Fail("ReadLine", "O should be first word in line");
        default: break;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) return ReadValueWord(c);
    ByteText(shown, c);
    return Fail("ReadLine", "Unknown character '%s'", shown);
}

int LineParser::ReadN()
{
    LineBlock& b = ctx.block;
    char shown[8];
    if (Byte() != 'N' && Byte() != 'n')
    {
        ByteText(shown, Byte());
        return Fail("ReadN", "Unexpected character '%s'", shown);
    }
    if (b.wordsRead != 0) return Fail("ReadN", "N should be first word in line");
    ++b.position;
    int n = 0;
    if (const int rc = ReadIntegerValue(n)) return Pass("ReadN", rc);
    b.lineNumberPresent = true;
    b.lineNumber = n;
    ++b.wordsRead;
    return 0;
}

int LineParser::ConflictError(const char* function, int existingG, int existingM, const char* newCode)
{
    char existing[32];
    if (existingG >= 0) FormatGCodeName(existing, sizeof(existing), existingG);
    else std::snprintf(existing, sizeof(existing), "M%d", existingM);
    return Fail(function, "Commands '%s' and '%s' can not be used in same line", existing, newCode);
}

int LineParser::CheckGConflicts(int group, int code)
{
    const LineBlock& b = ctx.block;
    // Nearly every line passes; its code's name is only written for a message.
    if (b.gCodes[group] < 0 && b.mCodes[MGroupUser] < 0 && b.mCodes[MGroupProgramFlow] < 0 && group != GGroupMacroCall)
        return 0;
    char name[32];
    FormatGCodeName(name, sizeof(name), code);
    if (b.gCodes[group] >= 0) return ConflictError("ReadG", b.gCodes[group], -1, name);
    if (b.mCodes[MGroupUser] >= 0) return ConflictError("ReadG", -1, b.mCodes[MGroupUser], name);
    if (b.mCodes[MGroupProgramFlow] >= 0) return ConflictError("ReadG", -1, b.mCodes[MGroupProgramFlow], name);
    if (group == GGroupMacroCall)
        for (int m : b.mCodes)
            if (m >= 0) return ConflictError("ReadG", -1, m, name);
    return 0;
}

int LineParser::ReadG()
{
    LineBlock& b = ctx.block;
    char shown[64];
    if (Byte() != 'G' && Byte() != 'g')
    {
        shown[0] = Byte(); shown[1] = 0;
        return Fail("ReadG", "Unexpected character '%s'", shown);
    }
    ++b.position;
    double v = 0.0;
    if (const int rc = RefuseWordWithoutValue("ReadG", 'G')) return rc;
    if (const int rc = ReadNumberValue(v)) return Pass("ReadG", rc);
    return StoreG(v);
}

int LineParser::StoreG(double v)
{
    LineBlock& b = ctx.block;
    char shown[64];
    // A code is a whole number of tenths; anything finer is no code at all,
    // whatever its range. Nearly every code is written as one (G1, G90.1):
    // then it is that number of tenths as it stands, as the rounding below
    // would leave it.
    double c = v * 10.0;
    if (c >= 0.0 && c <= 999.0 && c == static_cast<double>(static_cast<int>(c))) {}
    else if (std::isfinite(c))
    {
        const double f = std::floor(c);
        const double fraction = c - f;
        if (fraction > 0.999) c = std::ceil(c);
        else if (fraction > 0.001)
        {
            std::snprintf(shown, sizeof(shown), "G%.2f", v);
            return Fail("ReadG", "Unknown G-code '%s'", shown);
        }
        else c = f;
    }
    if (!(c >= 0.0 && c <= 999.0))
    {
        const bool whole = std::isfinite(c) && std::fmod(c, 10.0) == 0.0;
        std::snprintf(shown, sizeof(shown), whole ? "G%.0f" : "G%.1f", c / 10.0);
        return Fail("ReadG", "Unknown G-code '%s'", shown);
    }
    const int code = static_cast<int>(c);
    const GCodeDefinition* def = FindGCode(code);
    if (def == nullptr)
    {
        FormatGCodeName(shown, sizeof(shown), code);
        return Fail("ReadG", "Unknown G-code '%s'", shown);
    }
    if (const int rc = CheckGConflicts(def->group, code)) return rc;
    b.gCodes[def->group] = code;
    ++b.wordsRead;
    return 0;
}

int LineParser::CheckMConflicts(int g, int m)
{
    const LineBlock& b = ctx.block;
    char name[32];
    std::snprintf(name, sizeof(name), "M%d", m);
    if (b.mCodes[g] >= 0) return ConflictError("ReadM", -1, b.mCodes[g], name);
    if (g == MGroupCoolantOff)
    {
        if (b.mCodes[MGroupFlood] >= 0) return ConflictError("ReadM", -1, b.mCodes[MGroupFlood], name);
        if (b.mCodes[MGroupMist] >= 0) return ConflictError("ReadM", -1, b.mCodes[MGroupMist], name);
    }
    if ((g == MGroupMist || g == MGroupFlood) && b.mCodes[MGroupCoolantOff] >= 0)
        return ConflictError("ReadM", -1, b.mCodes[MGroupCoolantOff], name);
    if (g == MGroupProgramFlow || g == MGroupUser)
    {
        for (int other : b.mCodes)
            if (other >= 0) return ConflictError("ReadM", -1, other, name);
        for (int other : b.gCodes)
            if (other >= 0) return ConflictError("ReadM", other, -1, name);
        return 0;
    }
    if (b.mCodes[MGroupUser] >= 0) return ConflictError("ReadM", -1, b.mCodes[MGroupUser], name);
    if (b.mCodes[MGroupProgramFlow] >= 0) return ConflictError("ReadM", -1, b.mCodes[MGroupProgramFlow], name);
    if (b.gCodes[GGroupMacroCall] >= 0) return ConflictError("ReadM", b.gCodes[GGroupMacroCall], -1, name);
    return 0;
}

int LineParser::ReadM()
{
    LineBlock& b = ctx.block;
    char shown[32];
    if (Byte() != 'M' && Byte() != 'm')
    {
        shown[0] = Byte(); shown[1] = 0;
        return Fail("ReadM", "Unexpected character '%s'", shown);
    }
    ++b.position;
    if (const int rc = RefuseWordWithoutValue("ReadM", 'M')) return rc;
    if (b.gCodes[GGroupMacroCall] >= 0)
    {
        // After G65 an M word is the macro's M argument.
        if (b.macroM.present) return Fail("ReadM", "Multiple %s codes in one line", "M");
        double v = 0.0;
        if (const int rc = ReadNumberValue(v)) return Pass("ReadM", rc);
        b.macroM = WordSlot{ true, v };
        ++b.wordsRead;
        return 0;
    }
    int m = 0;
    if (const int rc = ReadIntegerValue(m)) return Pass("ReadM", rc);
    if (m < 0 || m > 999)
    {
        std::snprintf(shown, sizeof(shown), "M%d", m);
        return Fail("ReadM", "Unknown M-code '%s'", shown);
    }
    const MCodeDefinition* def = m <= 99 ? FindMCode(m) : nullptr;
    const int g = def != nullptr ? def->group : MGroupUser;
    if (const int rc = CheckMConflicts(g, m)) return rc;
    b.mCodes[g] = m;
    b.programEnd = m == 2 || m == 30;
    ++b.wordsRead;
    return 0;
}

int LineParser::ReadOptional()
{
    LineBlock& b = ctx.block;
    if (Byte() != '/')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadOptional", "Unexpected character '%s'", shown);
    }
    if (PeekAt(1) != '/' && b.wordsRead == 0 && ctx.setup.optionalBlock)
    {
        ++b.position;
        return 0;
    }
    return Pass("ReadOptional", ReadComment(false));
}

int LineParser::ReadScriptBlock()
{
    LineBlock& b = ctx.block;
    if (Byte() != '!')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadScriptBlock", "Unexpected character '%s'", shown);
    }
    if (b.wordsRead != 0) return Fail("ReadScriptBlock", "! should be first character in script line");
    const char next = PeekAt(1);
    if (next == '}') return Fail("ReadScriptBlock", "Unexpected character '%s'", "}");
    ++b.position;
    if (next == '{')
    {
        b.scriptComplete = false;
        ctx.state.readingState = 2;
        ++b.position;
    }
    else
        b.scriptComplete = true;
    return Pass("ReadScriptBlock", ReadScriptText());
}

int LineParser::ReadScriptText()
{
    LineBlock& b = ctx.block;
    SkipWhite();
    const int start = b.position;
    while (b.text[b.position] != 0 && b.position < maxLineLength) ++b.position;
    b.scriptText.Assign(b.text + start, b.position - start);
    ++b.wordsRead;
    return 0;
}
}
