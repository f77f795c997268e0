/*
 * Converts between numbers and text, and compares keywords, without the process locale having a
 * say. Formatting runs inside a CNumericScope, which switches the calling thread to the "C"
 * locale, while parsing hands that locale to strtod_l directly. FormatNumber and FormatNumberExact
 * build the whole text in local storage and pass it to Deliver, so the caller's buffer gets a
 * complete number or an empty text; PrintNumber, PrintNumberExact and AppendNumber are layered on
 * them. ParseInt and ParseDouble check every character before converting and write their result
 * only on success.
 */
#include "core/TextUtil.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace
{
// The "C" locale, for number texts that must use '.' whatever the process
// locale says. uselocale() switches only the calling thread, so this stays
// safe while other threads format or parse.
locale_t CLocale()
{
    // Created on first use and kept for the life of the process; the language makes this
    // initialisation thread-safe.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// Lives in a small inner block around each printf-style call, so the thread's own locale is back
// before anything else runs.
struct CNumericScope
{
    locale_t previous;
    CNumericScope() : previous(uselocale(CLocale())) {}
    ~CNumericScope() { uselocale(previous); }
};

// Spelled out because toupper() follows the locale and is undefined for negative char values.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
wchar_t FoldAsciiW(wchar_t c) { return (c >= L'a' && c <= L'z') ? (wchar_t)(c - L'a' + L'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies a finished text into the caller's buffer, all or nothing.
int Deliver(char* buf, size_t size, const char* text, size_t len)
{
    // The terminator counts: 7 characters need a size of 8. With size 0 there is not even room for
    // the NUL, so the buffer is not touched.
    if (len + 1 > size)
    {
        if (size > 0) buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf, text, len);
    buf[len] = '\0';
    return (int)len;
}

// Fixed-notation text of the decimal digits `digits` (no point) scaled so that
// the first digit stands at the power of ten `exponent`, at least one decimal.
std::string FixedFromDigits(bool negative, const std::string& digits, int exponent)
{
    std::string s = negative ? "-" : "";
    // Digits "1" at exponent -7 give "0.", six zeros and "1": 0.0000001.
    if (exponent < 0)
    {
        s += "0.";
        s.append((size_t)(-exponent - 1), '0');
        s += digits;
        return s;
    }
    const size_t intDigits = (size_t)exponent + 1;
    // Digits "12" at exponent 3 are padded to "1200.0"; "12345" at exponent 1 is split into
    // "12.345".
    if (digits.size() <= intDigits)
    {
        s += digits;
        s.append(intDigits - digits.size(), '0');
        s += ".0";
    }
    else
    {
        s.append(digits, 0, intDigits);
        s += '.';
        s.append(digits, intDigits, std::string::npos);
    }
    return s;
}
}

namespace TextUtil
{
int CompareNoCase(const char* text, const char* keyword, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const signed char t = (signed char)FoldAscii(text[i]);
        const signed char k = (signed char)FoldAscii(keyword[i]);
        // A text shorter than the keyword also ends here, its NUL differing from the keyword's
        // character, so neither string is read past its end.
        if (t != k) return (int)t - (int)k;
        if (k == 0) return 0;   // keyword and text end together
    }
    return 0;
}

int CompareNoCaseW(const wchar_t* text, const wchar_t* keyword, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const wchar_t t = FoldAsciiW(text[i]);
        const wchar_t k = FoldAsciiW(keyword[i]);
        if (t != k)
        {
            // Wide characters span the whole int range: clamp the difference
            // instead of letting it overflow.
            const long long d = (long long)t - (long long)k;
            return d > INT_MAX ? INT_MAX : (d < INT_MIN ? INT_MIN : (int)d);
        }
        if (k == 0) return 0;
    }
    return 0;
}

int FormatNumber(char* buf, size_t size, double value)
{
    if (std::isnan(value)) return 0;
    char tmp[NumberBufferSize];
    int len;
    {
        CNumericScope scope;
        len = std::snprintf(tmp, sizeof tmp, "%.6lf", value);
    }
    if (len < 0 || (size_t)len >= sizeof tmp)   // cannot happen for a double
    {
        if (size > 0) buf[0] = '\0';
        return -1;
    }
    for (int i = 0; i < len; ++i)
        if (tmp[i] == ',') tmp[i] = '.';
    // Trailing zeros go, but one decimal stays: 2.000000 -> 2.0, 1.250000 -> 1.25.
    int cut = -1;
    // In "1.250000" the point sets cut to 3, which keeps one decimal, and the 5 moves it to 4,
    // leaving "1.25". "inf" has no point, so cut stays -1 and the text is left whole.
    for (int i = 0; i < len; ++i)
    {
        if (cut < 0)
        {
            if (tmp[i] == '.') cut = i + 2;
        }
        else if (IsDigit(tmp[i]) && tmp[i] != '0')
            cut = i + 1;
    }
    if (cut > 0 && cut < len) len = cut;
    return Deliver(buf, size, tmp, (size_t)len);
}

int PrintNumber(FILE* stream, double value)
{
    char buf[NumberBufferSize];
    const int n = FormatNumber(buf, sizeof buf, value);
    if (n > 0) std::fwrite(buf, 1, (size_t)n, stream);
    return n > 0 ? n : 0;
}

int AppendFormat(char** pos, const char* end, const char* format, ...)
{
    if (!pos || !*pos || *pos >= end) return -1;
    const size_t room = (size_t)(end - *pos);
    va_list args;
    va_start(args, format);
    int n;
    {
        CNumericScope scope;
        n = std::vsnprintf(*pos, room, format, args);
    }
    va_end(args);
    // vsnprintf answers the length it needed without the NUL, so n equal to room already means the
    // last character was lost.
    if (n < 0 || (size_t)n >= room)
    {
        **pos = '\0';
        return -1;
    }
    *pos += n;
    return n;
}

int AppendNumber(char** pos, const char* end, double value)
{
    if (!pos || !*pos) return -1;
    // Tested before the room check, so NaN at a full buffer answers 0, not -1.
    if (std::isnan(value)) return 0;
    if (*pos >= end) return -1;
    const int n = FormatNumber(*pos, (size_t)(end - *pos), value);
    if (n > 0) *pos += n;
    return n;
}

int FormatNumberExact(char* buf, size_t size, double value)
{
    if (std::isnan(value)) return 0;
    if (std::isinf(value))
        return value > 0 ? Deliver(buf, size, "inf", 3) : Deliver(buf, size, "-inf", 4);

    // Shortest scientific form with 1..17 significant digits that reads back
    // as the very same double; 17 always does.
    char sci[64];
    {
        CNumericScope scope;
        // The precision is digits - 1 because one digit stands before the point. 0.1 already reads
        // back after one digit, while 0.1 + 0.2 needs all 17.
        for (int digits = 1; digits <= 17; ++digits)
        {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
            if (strtod_l(sci, nullptr, CLocale()) == value) break;
        }
    }
    // sci is "[-]d[.ddd]e[+-]xx" (the C locale writes '.').
    const char* p = sci;
    const bool negative = (*p == '-');
    if (negative) ++p;
    std::string mantissa;
    // Keeps the digits and drops the point: "1.25e+02" gives "125" with exponent 2, which becomes
    // "125.0".
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p)) mantissa += *p;
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const std::string text = FixedFromDigits(negative, mantissa, exponent);
    return Deliver(buf, size, text.data(), text.size());
}

int PrintNumberExact(FILE* stream, double value)
{
    char buf[NumberBufferSize];
    const int n = FormatNumberExact(buf, sizeof buf, value);
    if (n > 0) std::fwrite(buf, 1, (size_t)n, stream);
    return n > 0 ? n : 0;
}

bool ParseInt(const char* text, int& out)
{
    if (!text) return false;
    bool anyDigit = false;
    for (size_t i = 0; text[i]; ++i)
    {
        const char c = text[i];
        if (IsDigit(c)) anyDigit = true;
        else if (!((c == '+' || c == '-') && i == 0)) return false;
    }
    if (!anyDigit) return false;
    // strtoll reports overflow through errno but never clears it, so an old ERANGE would reject a
    // good number. 2147483648 fits long long and is caught by the INT_MAX test instead.
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = (int)v;
    return true;
}

bool ParseDouble(const char* text, double& out)
{
    if (!text) return false;
    bool anyDigit = false, point = false;
    for (size_t i = 0; text[i]; ++i)
    {
        const char c = text[i];
        if (IsDigit(c)) anyDigit = true;
        else if (c == '.' && !point) point = true;
        else if (!((c == '+' || c == '-') && i == 0)) return false;
    }
    // Refuses a lone "+" or "."; ".5" and "5." pass.
    if (!anyDigit) return false;
    const double v = strtod_l(text, nullptr, CLocale());
    // The loop above lets no letters through, so an infinity here can only come from overflow.
    if (std::isinf(v)) return false;
    out = v;
    return true;
}

int ParseHex(const char* text)
{
    unsigned value = 0;   // unsigned: overflow wraps instead of being undefined
    for (; text && *text; ++text)
    {
        const char c = *text;
        unsigned d;
        if (c >= '0' && c <= '9') d = (unsigned)(c - '0');
        else if (c >= 'a' && c <= 'f') d = (unsigned)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = (unsigned)(c - 'A' + 10);
        else d = (unsigned char)c & 0x0Fu;
        // "1F" goes 1, then 1 * 16 + 15 = 31.
        value = value * 16u + d;
    }
    return (int)value;
}

int ReplaceChar(char* text, char from, char to)
{
    if (!text) return 0;
    int count = 0;
    for (char* p = text; *p != '\0'; ++p)
    {
        if (*p != from) continue;
        *p = to;
        ++count;
        // Without this stop the loop would step over the new terminator and go on into the rest of
        // the old text.
        if (to == '\0') break;
    }
    return count;
}

double StrToDouble(const char* text, char** end)
{
    if (!text) return 0.0;
    errno = 0;
    return strtod_l(text, end, CLocale());
}

double StrToDouble(const char* text, const char** end)
{
    // A const char** cannot be passed as char**, hence the local. On a null text the call leaves
    // it unset, so *end is written only when there was a text.
    char* e = nullptr;
    const double v = StrToDouble(text, end ? &e : nullptr);
    if (end && text) *end = e;
    return v;
}
}
