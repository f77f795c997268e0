// Comments: "(" ... ")" with parameter values inserted, ";" and "/" to the end
// of the line, and the comments that declare a program dialog ("(name,...)"
// for its title, "(dlg,...)" for each field). What a comment asks for at run
// time (messages, files, programs, "array," and "arrchr,") is the executor's
// comment step, CommentExec.cpp.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/text/InterpText.h"
#include "core/TextUtil.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Interpreter
{
namespace
{
// Room for the text of a parenthesised comment once values are inserted: the
// 1,023 bytes a comment record can carry.
constexpr int commentRoom = 1023;

bool StartsWith(const char* text, const char* keyword)
{
    return InterpText::CompareNoCase(text, keyword, static_cast<int>(std::strlen(keyword))) == 0;
}

// The text a parameter reference inserts: six "#" for a missing value, three
// decimals unless the reference names its own ("#<_x,2>"), a whole number for
// ",0".
int FormatCommentValue(char* out, size_t room, double v, int precision)
{
    if (std::isnan(v)) return std::snprintf(out, room, "######");
    if (precision < 0) return std::snprintf(out, room, "%.*f", 3, v);
    if (precision == 0)
    {
        if (std::fabs(v) < 2147483647.0) return std::snprintf(out, room, "%ld", std::lround(v));
        return std::snprintf(out, room, "%.0f", v);
    }
    return std::snprintf(out, room, "%.*f", precision, v);
}

// A dialog item that is a number, white space around it allowed.
bool DialogNumber(const std::string& item, double& value)
{
    const size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const size_t last = item.find_last_not_of(" \t");
    return TextUtil::ParseDouble(item.substr(first, last - first + 1).c_str(), value);
}

std::vector<std::string> SplitItems(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}
}

bool LineParser::RequestPendingDialog(int wordStart)
{
    if (!ctx.state.pendingDialog) return false;
    LineBlock& b = ctx.block;
    b.dialogRequested = true;
    b.position = wordStart;
    return true;
}

int LineParser::ReadComment(bool dialogsAllowed)
{
    LineBlock& b = ctx.block;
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
    const char* rest = b.text + b.position;
    if (dialogsAllowed && StartsWith(rest, "name,")) return ReadDialogLine(5, true);
    if (dialogsAllowed && StartsWith(rest, "dlg,")) return ReadDialogLine(4, false);
    // A plain comment shows a pending dialog too (a cancelled one stops the
    // line here: the lines after it rely on its values).
    if (RequestPendingDialog(b.position - 1)) return 0;

    char text[commentRoom + 1];
    int length = 0;
    int depth = 1;
    while (b.position < maxLineLength)
    {
        const char ch = Byte();
        if (ch == 0) return Fail("ReadComment", "Unclosed comment");
        if (ch == '#')
        {
            if (const int rc = InsertCommentValue(text, length, commentRoom)) return Pass("ReadComment", rc);
            continue;
        }
        ++b.position;
        if (ch == '(') ++depth;
        else if (ch == ')' && --depth == 0) break;
        if (length < commentRoom) text[length++] = ch;
    }
    b.comment.Assign(text, length);
    b.commentInParens = true;
    return 0;
}

// Inserts the value of the parameter reference at the read position; a value
// that does not fit any more is cut at the room left.
int LineParser::InsertCommentValue(char* text, int& length, int limit)
{
    double v = 0.0;
    int precision = -1;
    if (const int rc = ReadParameter(v, precision, false)) return rc;
    char value[400];
    const int n = FormatCommentValue(value, sizeof(value), v, precision);
    if (n <= 0) return 0;
    int take = std::min(n, static_cast<int>(sizeof(value)) - 1);
    take = std::min(take, limit - length);
    if (take > 0)
    {
        std::memcpy(text + length, value, static_cast<size_t>(take));
        length += take;
    }
    return 0;
}

// "(name,Title[,...])" starts a new pending dialog; "(dlg,label,decimals,
// default,minimum,maximum)" adds a field to it. Neither is comment text.
int LineParser::ReadDialogLine(int keywordLength, bool isTitle)
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    const int start = b.position + keywordLength;
    int end = start;
    while (end < maxLineLength && b.text[end] != 0 && b.text[end] != ')') ++end;
    if (end >= maxLineLength || b.text[end] != ')') return Fail("ReadComment", "Unclosed comment");
    b.position = end + 1;
    const std::vector<std::string> items = SplitItems(std::string(b.text + start, static_cast<size_t>(end - start)));
    if (isTitle)
    {
        st.pendingDialog = std::make_unique<GCodeDialog>();
        st.pendingDialog->SetTitle(items[0].c_str(), static_cast<int>(items[0].size()));
        b.dialogLine = true;
        return 0;
    }
    if (!st.pendingDialog) return 0;
    b.dialogLine = true;
    GCodeDialogField* field = st.pendingDialog->AddField(items[0].c_str());
    if (field == nullptr) return Fail("ReadComment", "Out of memory");
    st.pendingDialog->BuildParamName(*field);
    field->ResetLimits();
    double v = 0.0;
    if (items.size() > 1 && DialogNumber(items[1], v))
        field->decimals = static_cast<int>(std::lround(std::min(std::max(v, -1000.0), 1000.0)));
    if (items.size() > 2 && DialogNumber(items[2], v)) field->defaultValue = v;
    if (items.size() > 3 && DialogNumber(items[3], v)) field->minimum = v;
    if (items.size() > 4 && DialogNumber(items[4], v)) field->maximum = v;
    return 0;
}
}
