// STAND-IN for the comment and O-word readers. Comments are read whole (with
// parameter values inserted into parenthesised ones) but dialog declarations
// ("name,", "dlg,") are kept as plain comments; O-word lines are read into the
// line's O-word fields (label, keyword kind, value or call arguments) but no
// subroutine is registered by the pre-scan. Their own issues replace this file.
#include "interpreter/LineParser.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpText.h"
#include <algorithm>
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
const OKeyword oKeywords[] = {
    { "sub", 1 }, { "return", 2 }, { "endsub", 3 }, { "call", 6 }, { "if", 8 }, { "elseif", 9 }, { "else", 10 },
    { "endif", 11 }, { "do", 12 }, { "while", 13 }, { "endwhile", 14 }, { "repeat", 15 }, { "endrepeat", 16 },
    { "break", 17 }, { "continue", 18 } };
}

int LineParser::ReadComment(bool)
{
    LineBlock& b = owner->block;
    const char c = Byte();
    if (c != '(' && c != ';' && c != '/')
    {
        char shown[8] = { c, 0 };
        return Fail("ReadComment", "Unexpected character '%s'", shown);
    }
    if (b.comment.IsNotEmpty()) return Fail("ReadComment", "Multiple comments in one line");
    ++b.position;
    if (c != '(')
    {
        if (Byte() == '/') ++b.position;
        const int start = b.position;
        while (Byte() != 0 && b.position < maxLineLength) ++b.position;
        b.comment.Assign(b.text + start, b.position - start);
        b.commentInParens = false;
        return 0;
    }
    char text[nameSize];
    int length = 0;
    int depth = 1;
    while (b.position < maxLineLength)
    {
        const char ch = Byte();
        if (ch == 0) return Fail("ReadComment", "Unclosed comment");
        if (ch == '#')
        {
            double v = 0.0;
            int precision = -1;
            if (const int rc = ReadParameter(v, precision, false)) return Pass("ReadComment", rc);
            char value[400];
            int n;
            if (std::isnan(v)) n = std::snprintf(value, sizeof(value), "######");
            else if (precision < 0) n = std::snprintf(value, sizeof(value), "%.*f", 3, v);
            else if (precision == 0 && std::fabs(v) < 2147483647.0) n = std::snprintf(value, sizeof(value), "%ld", std::lround(v));
            else n = std::snprintf(value, sizeof(value), "%.*f", precision, v);
            n = std::min(n, nameSize - 1 - length);
            if (n > 0) { std::memcpy(text + length, value, static_cast<size_t>(n)); length += n; }
            continue;
        }
        ++b.position;
        if (ch == '(') ++depth;
        else if (ch == ')' && --depth == 0) break;
        if (length < nameSize - 1) text[length++] = ch;
    }
    b.comment.Assign(text, length);
    b.commentInParens = true;
    return 0;
}

int LineParser::ReadO()
{
    LineBlock& b = owner->block;
    if (Byte() != 'O' && Byte() != 'o')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadO", "Unexpected character '%s'", shown);
    }
    ++b.position;
    if (b.wordsRead != 0) return Fail("ReadO", "O should be first word in line");
    SkipWhite();
    char name[nameSize];
    int length = 0;
    if (Byte() == '<')
    {
        ++b.position;
        while (Byte() != 0 && Byte() != '>' && length < nameSize - 1) { name[length++] = Byte(); ++b.position; }
        if (Byte() == '>') ++b.position;
        name[length] = 0;
    }
    else
    {
        int number = 0;
        if (const int rc = ReadInteger(number)) return Pass("ReadO", rc);
        length = std::snprintf(name, sizeof(name), "%d", number);
    }
    SkipWhite();
    int kind = 4;
    for (const OKeyword& k : oKeywords)
    {
        const int n = static_cast<int>(std::strlen(k.text));
        if (InterpText::CompareNoCase(b.text + b.position, k.text, n) == 0) { kind = k.kind; b.position += n; break; }
    }
    SkipWhite();
    b.oWordKind = kind;
    b.oWordName.Assign(name, length);
    if (kind == 6)
    {
        for (int arg = 1; arg <= 30 && Byte() == '['; ++arg)
        {
            double v = 0.0;
            if (const int rc = ReadNumberValue(v)) return Pass("ReadO", rc);
            b.pendingNumbered.Set(arg, v);
            SkipWhite();
        }
    }
    else if (Byte() == '[')
    {
        if (const int rc = ReadNumberValue(b.oWordValue)) return Pass("ReadO", rc);
    }
    ++b.wordsRead;
    return 0;
}

int LineParser::ReadSubs(const char* text)
{
    LineBlock& b = owner->block;
    b.Reset();
    b.text = text != nullptr ? text : "";
    b.position = 0;
    InterpState& st = owner->state;
    const char* saved = owner->parsingText;
    owner->parsingText = b.text;
    const int rc = [&]() {
    SkipWhite();
    const unsigned char c = static_cast<unsigned char>(Byte());
    if (c == 0) return 0;
    if (c < 0x20 || c > 0x7D) return Fail("ReadSubs", "Invalid character");
    if (st.readingState > 2) return Fail("ReadSubs", "Unexpected");
    if (c == '%')
    {
        if (st.readingState == 0) { st.readingState = 1; return 0; }
        return -1;
    }
    st.readingState = 1;
    return 0;
    }();
    owner->parsingText = saved;
    return rc;
}
}
