// STAND-IN for the comment reader. Comments are read whole (with parameter
// values inserted into parenthesised ones) but dialog declarations ("name,",
// "dlg,") are kept as plain comments. Its own issue replaces this file.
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
// Reads one comment at the current position into the block. A parenthesised comment ends at its
// matching parenthesis and has parameter values inserted; the other kinds run to the end of the
// line and are taken literally.
int LineParser::ReadComment(bool)
{
    LineBlock& b = owner->block;
    const char c = Byte();
    if (c != '(' && c != ';' && c != '/')
    {
        char shown[8] = { c, 0 };
        return Fail("ReadComment", "Unexpected character '%s'", shown);
    }
    // The test looks at the stored text, so an empty first comment such as "()" does not block a
    // second one.
    if (b.comment.IsNotEmpty()) return Fail("ReadComment", "Multiple comments in one line");
    ++b.position;
    if (c != '(')
    {
        // Drops the second slash of "//"; the same happens to a slash directly after ";".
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
            // ReadParameter has to move the position past the parameter, since this branch
            // continues without advancing it.
            if (const int rc = ReadParameter(v, precision, false)) return Pass("ReadComment", rc);
            char value[400];
            int n;
            // NaN shows as "######". Without a precision 2.5 becomes "2.500"; with precision 0 it
            // is rounded to "3". Values too large for a 32-bit long skip lround and are printed as
            // doubles.
            if (std::isnan(v)) n = std::snprintf(value, sizeof(value), "######");
            else if (precision < 0) n = std::snprintf(value, sizeof(value), "%.*f", 3, v);
            else if (precision == 0 && std::fabs(v) < 2147483647.0) n = std::snprintf(value, sizeof(value), "%ld", std::lround(v));
            else n = std::snprintf(value, sizeof(value), "%.*f", precision, v);
            // Cuts the value to the room left in the text, keeping one byte free.
            n = std::min(n, nameSize - 1 - length);
            if (n > 0) { std::memcpy(text + length, value, static_cast<size_t>(n)); length += n; }
            continue;
        }
        ++b.position;
        // Inner parentheses stay in the text and only the one that brings the depth to 0 is
        // dropped: "(a(b)c)" gives "a(b)c".
        if (ch == '(') ++depth;
        else if (ch == ')' && --depth == 0) break;
        // Characters beyond the buffer are dropped, but reading goes on so that the closing
        // parenthesis is still found.
        if (length < nameSize - 1) text[length++] = ch;
    }
    b.comment.Assign(text, length);
    b.commentInParens = true;
    return 0;
}
}
