// O-word lines: the label, the keyword, the value or the call arguments that
// follow it, and the names under which control blocks are kept.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/text/InterpText.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Interpreter
{
namespace
{
struct OKeyword { const char* text; int kind; };

// First match wins: "elseif" must come before "else".
const OKeyword oKeywords[] = {
    { "sub", 1 }, { "return", 2 }, { "endsub", 3 }, { "call", 6 }, { "if", 8 }, { "elseif", 9 },
    { "else", 10 }, { "endif", 11 }, { "do", 12 }, { "while", 13 }, { "endwhile", 14 },
    { "repeat", 15 }, { "endrepeat", 16 }, { "break", 17 }, { "continue", 18 } };

constexpr int maxCallArguments = 30;

bool EndsLabelLine(char c)
{
    return c == 0 || c == '(' || c == '/' || c == ';';
}

bool IsNameByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::isspace(u) || c == '-' || c == '.' || c == '_';
}
}

// The label after "O": a name in angle brackets, or the decimal text of a
// whole number (O0100 and O100 are both "100").
int LineParser::ReadOLabel(char* name, int& length, const char* function)
{
    length = 0;
    name[0] = 0;
    if (Byte() == '<') return Pass(function, ReadOAngleName(name, length));
    int number = 0;
    if (const int rc = ReadInteger(number)) return Pass(function, rc);
    length = std::snprintf(name, nameSize, "%d", number);
    return 0;
}

// "<" name ">" (or up to the end of the line); "#" inserts a parameter's value.
int LineParser::ReadOAngleName(char* name, int& length)
{
    LineBlock& b = ctx.block;
    ++b.position;
    for (;;)
    {
        name[length] = 0;
        const char c = Byte();
        if (c == 0) return 0;
        if (c == '>')
        {
            ++b.position;
            return 0;
        }
        if (c == '#')
        {
            double v = 0.0;
            int precision = -1;
            if (const int rc = ReadParameter(v, precision, false)) return Pass("ReadString", rc);
            if (!std::isfinite(v)) continue;    // an unset value inserts nothing
            char text[400];
            // "+ 0.0" turns a rounded -0 into 0.
            const int n = precision <= 0 ? std::snprintf(text, sizeof(text), "%.0f", std::round(v) + 0.0)
                                         : std::snprintf(text, sizeof(text), "%.*f", precision, v);
            // A name cut short would be some other subroutine's name.
            if (n < 0 || n >= static_cast<int>(sizeof(text)) || length + n > nameSize - 1)
                return Fail("ReadString", "Invalid string");
            std::memcpy(name + length, text, static_cast<size_t>(n));
            length += n;
            continue;
        }
        if (!IsNameByte(c) || length >= nameSize - 1) return Fail("ReadString", "Invalid string");
        name[length++] = c;
        ++b.position;
    }
}

// The keyword after the label; kind 4 for a bare label.
int LineParser::ReadOKeyword(int& kind)
{
    LineBlock& b = ctx.block;
    kind = 0;
    for (const OKeyword& k : oKeywords)
    {
        const int n = static_cast<int>(std::strlen(k.text));
        if (InterpText::CompareNoCase(b.text + b.position, k.text, n) != 0) continue;
        kind = k.kind;
        b.position += n;
        return 0;
    }
    if (EndsLabelLine(Byte()))
    {
        kind = 4;
        return 0;
    }
    char word[nameSize];
    int n = 0;
    ReadString(word, n, ' ', true, false, false, false);
    return Fail("ReadO", "Unknown O-word '%s'", word);
}

// Control blocks (kinds 8..18) are named after their owner, so that the same
// label in the main program and in a subroutine names two blocks: "#100" and
// "abc#100".
int LineParser::ScopeOWordName(const char* label, int length)
{
    LineBlock& b = ctx.block;
    const InterpState& st = ctx.state;
    if (b.oWordKind < 8)
    {
        b.oWordName.Assign(label, length);
        return 0;
    }
    const char* scope = "";
    if (st.currentLevel >= 1) scope = st.Level().name.CStr();
    else if (st.currentLevel < 0) scope = st.oword.skipTarget.CStr();
    if (static_cast<int>(std::strlen(scope)) + 1 + length > nameSize - 1)
        return Fail("ReadO", "Invalid string");
    b.oWordName.Format(length + 2, "%s#%s", scope, label);
    return 0;
}

// What follows the keyword: a value, the call arguments, or nothing.
int LineParser::ReadOValue(int kind)
{
    LineBlock& b = ctx.block;
    const IString& target = ctx.state.oword.skipTarget;
    const bool skippingOther = target.IsNotEmpty() && target.Differs(b.oWordName.CStr());
    switch (kind)
    {
        case 1: case 4: case 10: case 11: case 12: case 14: case 16: case 17: case 18:
            return 0;
        case 2: case 3:
            if (skippingOther || Byte() != '[') return 0;
            return Pass("ReadO", ReadNumberValue(b.oWordValue));
        case 6:
            if (target.IsNotEmpty())
            {
                b.oWordKind = 0;    // a call passed over is no call
                return 0;
            }
            return ReadCallArguments();
        case 8: case 9: case 13: case 15:
            if (skippingOther) return 0;
            if (Byte() != '[') return Fail("ReadO", "Expected expression");
            return Pass("ReadO", ReadNumberValue(b.oWordValue));
        default:
            return Fail("ReadO", "Unexpected");
    }
}

// Up to 30 bracketed values become the pending assignments #1, #2, ...
int LineParser::ReadCallArguments()
{
    LineBlock& b = ctx.block;
    int count = 0;
    for (;;)
    {
        SkipWhite();
        const char c = Byte();
        if (c == 0) return 0;
        if (c == '(')
        {
            if (const int rc = ReadComment(false)) return Pass("ReadO", rc);
            continue;
        }
        if (c == ';') return Pass("ReadO", ReadComment(false));
        if (c != '[') return Fail("ReadO", "Unknown character '%s'", "");
        // A 31st argument is left for the line reader, which refuses it.
        if (count == maxCallArguments) return 0;
        double v = 0.0;
        if (const int rc = ReadNumberValue(v)) return Pass("ReadO", rc);
        ++count;
        // The subroutine sees an unset argument as unset, not as whatever its
        // caller last kept in that parameter.
        if (b.pendingNumbered.Set(count, v) < 0) return Fail("ReadO", "Unexpected");
        if (std::isnan(v)) return 0;
    }
}

int LineParser::ReadO()
{
    LineBlock& b = ctx.block;
    if (Byte() != 'O' && Byte() != 'o')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadO", "Unexpected character '%s'", shown);
    }
    ++b.position;
    if (b.wordsRead != 0) return Fail("ReadO", "O should be first word in line");
    SkipWhite();
    char label[nameSize];
    int length = 0;
    if (const int rc = ReadOLabel(label, length, "ReadO")) return rc;
    SkipWhite();
    int kind = 0;
    if (const int rc = ReadOKeyword(kind)) return rc;
    SkipWhite();
    b.oWordKind = kind;
    b.oWordValue = std::numeric_limits<double>::quiet_NaN();
    if (const int rc = ScopeOWordName(label, length)) return rc;
    // While a definition's body is passed over nothing of the line is evaluated.
    if (ctx.state.currentLevel != -1)
        if (const int rc = ReadOValue(kind)) return rc;
    ++b.wordsRead;
    return 0;
}
}
