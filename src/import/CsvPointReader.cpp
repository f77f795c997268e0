#include "import/CsvPointReader.h"
#include "core/Axis.h"
#include "core/TextUtil.h"
#include "core/Tolerance.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

CsvPointReader::CsvPointReader(ImportLineSink& out) : output(out)
{
    current.Clear();
    previous.Clear();
}

namespace
{
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ';';
}

int AxisOfLetter(char c)
{
    return Axis::LetterToIndex(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

/// The decimal number that [p, end) is: sign, digits, point, exponent.
/// 0: no number begins there (a word such as F100); 1: read; -1: beyond
/// valueLimit; -2: a number begins there but the token is not one number as
/// a whole ("10,5", "1e300,5,0", "0x10"): taken in part it would move
/// elsewhere than the file says.
int ReadNumber(const char* p, const char* end, double& value)
{
    if (p >= end || !(std::strchr("+-.0123456789", *p) != nullptr && *p != 0)) return 0;
    bool negative = false;
    if (*p == '+' || *p == '-') { negative = *p == '-'; ++p; }
    // Only a digit or a point may follow the sign: no "inf", "nan" or hex.
    if (p >= end || !((*p >= '0' && *p <= '9') || *p == '.')) return 0;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return r.ptr == end ? -1 : -2;
    if (r.ec != std::errc() || r.ptr != end) return -2;
    if (!std::isfinite(value) || std::fabs(value) > CsvPointReader::valueLimit) return -1;
    if (negative) value = -value;
    return 1;
}
}

CsvPointReader::Parse CsvPointReader::ReadValues(const char* text, size_t length, const char*& bad, size_t& badLength)
{
    const char* p = text;
    const char* end = text + length;
    int position = 0;
    bool any = false;
    AxisVec next = current;
    while (position < 9)
    {
        while (p < end && IsSeparator(*p)) ++p;
        if (p >= end) break;
        const char* token = p;
        while (p < end && !IsSeparator(*p)) ++p;
        int axis = AxisOfLetter(*token);
        const char* number = token;
        if (axis >= 0) ++number;
        else axis = position;
        double value = 0;
        const int read = ReadNumber(number, p, value);
        if (read == -2)
        {
            bad = token;
            badLength = static_cast<size_t>(p - token);
            return Parse::NotANumber;
        }
        if (read < 0) return Parse::OutOfRange;
        if (read > 0)
        {
            next.axis[axis] = value;
            any = true;
        }
        ++position;
    }
    if (!any) return Parse::Nothing;
    current = next;
    return Parse::Values;
}

void CsvPointReader::Comment(int number, const char* why)
{
    char text[160];
    const int n = std::snprintf(text, sizeof(text), "; CSV line %d: %s", number, why);
    output.AddLine(text, std::min(n, static_cast<int>(sizeof(text)) - 1));
}

void CsvPointReader::Line(int number, const char* text, size_t length)
{
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    size_t first = 0;
    while (first < length && (text[first] == ' ' || text[first] == '\t')) ++first;
    if (first == length || text[first] == '#') return;
    if (text[0] == '#') return;
    if (length > static_cast<size_t>(lineLimit))
    {
        Comment(number, "longer than 511 characters, skipped");
        return;
    }
    const char* bad = nullptr;
    size_t badLength = 0;
    const Parse parsed = ReadValues(text, length, bad, badLength);
    if (parsed == Parse::OutOfRange) { Comment(number, "value out of range, skipped"); return; }
    if (parsed == Parse::NotANumber)
    {
        // The value as the user can find it in the file, cut short, bytes
        // that are no plain text shown as "?".
        std::string why = "\"";
        for (size_t k = 0; k < badLength && k < 40; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(bad[k]);
            why += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
        }
        why += badLength > 40 ? "...\" is not a number, skipped" : "\" is not a number, skipped";
        Comment(number, why.c_str());
        return;
    }
    if (parsed == Parse::Nothing)
    {
        // Separators alone make an empty line, not a faulty one.
        bool blank = true;
        for (size_t i = 0; i < length && blank; ++i) blank = IsSeparator(text[i]) || text[i] == '\r';
        if (!blank) Comment(number, "no coordinates, skipped");
        return;
    }
    if (current.EqualsWithin(previous, Tolerance::SamePosition)) return;
    std::string line = "G01";
    for (int a = 0; a < AxisVec::Count; ++a)
    {
        if (current.axis[a] == previous.axis[a]) continue;
        char value[TextUtil::NumberBufferSize];
        const int n = TextUtil::FormatNumber(value, sizeof(value), current.axis[a]);
        line += ' ';
        line += Axis::Letters[a];
        line.append(value, static_cast<size_t>(n > 0 ? n : 0));
    }
    if (line.size() > static_cast<size_t>(lineLimit))
    {
        // Huge values make a move too long for a program line; the point is
        // dropped, so the next line still moves from the last written one.
        current = previous;
        Comment(number, "values too long for a program line, skipped");
        return;
    }
    output.AddLine(line.data(), static_cast<int>(line.size()));
    previous = current;
}
