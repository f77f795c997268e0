// Value words, numbers and parameter references of the line reader.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/text/InterpText.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Interpreter
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const char* ReaderName(char letter)
{
    static const char* const names[26] = {
        "ReadA", "ReadB", "ReadC", "ReadD", "ReadE", "ReadF", "ReadG", "ReadH", "ReadI", "ReadJ", "ReadK", "ReadL", "ReadM",
        "ReadN", "ReadO", "ReadP", "ReadQ", "ReadR", "ReadS", "ReadT", "ReadU", "ReadV", "ReadW", "ReadX", "ReadY", "ReadZ" };
    if (letter == '@') return "ReadPolarDist";
    if (letter == '^') return "ReadPolarAngle";
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? names[upper - 'A'] : "ReadWord";
}

// A double to a whole number the way the reader accepts one: within 0.0001 of
// it. False for anything else, also for values no int can hold.
bool ToWhole(double v, int& out)
{
    if (!(std::fabs(v) < 2147483647.0)) return false;
    const double f = std::floor(v);
    const double fraction = v - f;
    if (fraction > 0.9999) { out = static_cast<int>(std::ceil(v)); return true; }
    if (fraction > 0.0001) return false;
    out = static_cast<int>(f);
    return true;
}

// The digits from text[i] on appended to `mantissa`, i moved past them. Two
// at a time where two follow: the chain of multiply and add that each step
// waits for is then half as long.
inline void AddDigits(const char* text, int& i, uint64_t& mantissa)
{
    for (;;)
    {
        const unsigned first = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (first > 9) return;
        // text[i] is a digit, so text[i + 1] is still inside the text.
        const unsigned second = static_cast<unsigned char>(text[i + 1]) - static_cast<unsigned>('0');
        if (second > 9)
        {
            mantissa = mantissa * 10 + first;
            ++i;
            return;
        }
        mantissa = mantissa * 100 + (first * 10 + second);
        i += 2;
    }
}

// The number's one sign, if any: `i` moves past it. False for a second sign,
// which the general conversion judges.
__attribute__((always_inline)) inline bool ReadSign(const char* text, int& i, bool& negative)
{
    negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++i;
    return text[i] != '-' && text[i] != '+';
}

// The common short number ("-12.345", at most 15 digits, one sign at most)
// converted without the general conversion, in one pass over the text: digits
// and a power of ten that are both exact give the correctly rounded value, the
// same double the general conversion gives. The number ends at the first byte
// that is neither a digit nor the first decimal point. False for anything else
// (the caller converts it the general way).
bool ConvertShortNumber(const char* text, double& value, int& used)
{
    int i = 0;
    bool negative = false;
    if (!ReadSign(text, i, negative)) return false;
    // The whole part, then after a point the decimals; a number of more than
    // 15 digits is refused at its end (the mantissa may have wrapped by then,
    // it is not used).
    uint64_t mantissa = 0;
    const int wholeStart = i;
    AddDigits(text, i, mantissa);
    int digits = i - wholeStart, decimals = 0;
    if (text[i] == '.')
    {
        const int fractionStart = ++i;
        AddDigits(text, i, mantissa);
        decimals = i - fractionStart;
        digits += decimals;
    }
    if (digits == 0 || digits > 15) return false;
    const double v = static_cast<double>(mantissa) / MathUtil::PowersOfTen[decimals];
    value = negative ? -v : v;
    used = i;
    return true;
}

// The number the n (1..8) lowest bytes of x write, each a digit 0..9, the
// lowest the first: moved to the top, zeros (leading zeros) below them; then
// pairs, quadruples and the whole eight combined by multiplications whose
// partial sums never overlap.
__attribute__((always_inline)) inline uint64_t DigitsValue(uint64_t x, int n)
{
    uint64_t d = x << (64 - 8 * n);
    d = d * 10 + (d >> 8);
    d = ((d & 0x000000FF000000FFull) * 0x000F424000000064ull
         + ((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull) >> 32;
    return static_cast<uint32_t>(d);
}

// Per byte of the 8 at p, in `x` the byte minus '0' (a digit becomes 0..9),
// and the high bit of the byte in the result when it is no digit: any byte x
// of 10 or more gets its high bit set in x + 0x76 or in x itself. A carry out
// of a byte comes only from a byte of 0x8A or more (after the XOR), never
// from a digit or a decimal point, and only reaches the bytes after it.
__attribute__((always_inline)) inline uint64_t NonDigits(const char* p, uint64_t& x)
{
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof(bytes));
    // Little-endian: p[0] is the lowest byte.
    x = bytes ^ 0x3030303030303030ull;
    return ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
}

// The decimal digits the 8 bytes at p begin with: how many (8 when all are
// digits) and, into `value`, the number they write.
__attribute__((always_inline)) inline int LeadingDigits(const char* p, uint64_t& value)
{
    uint64_t x;
    const uint64_t other = NonDigits(p, x);
    const int n = other == 0 ? 8 : __builtin_ctzll(other) >> 3;
    value = n == 0 ? 0 : DigitsValue(x, n);
    return n;
}

// ConvertShortNumber for text that may be read 18 bytes on from its start:
// each run of digits read 8 bytes at a time. The same mantissa, so the same
// double; a run of 8 digits or more goes on digit by digit.
bool ConvertDigitRuns(const char* text, double& value, int& used)
{
    static const uint64_t scales[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000 };
    int i = 0;
    bool negative = false;
    if (!ReadSign(text, i, negative)) return false;
    uint64_t mantissa = 0;
    const int whole = LeadingDigits(text + i, mantissa);
    if (whole == 8) return ConvertShortNumber(text, value, used);
    i += whole;
    int decimals = 0;
    if (text[i] == '.')
    {
        ++i;
        uint64_t fraction = 0;
        decimals = LeadingDigits(text + i, fraction);
        if (decimals == 8) return ConvertShortNumber(text, value, used);
        i += decimals;
        mantissa = mantissa * scales[decimals] + fraction;
    }
    // At most 14 digits here, within the 15 the digit-by-digit way takes.
    if (whole + decimals == 0) return false;
    const double v = static_cast<double>(mantissa) / MathUtil::PowersOfTen[decimals];
    value = negative ? -v : v;
    used = i;
    return true;
}

// The usual number after its sign at p, at most 7 digits that end, point
// included, within the first 8 bytes (or with no point): the mantissa, the
// decimals and the bytes taken, from one 8-byte read with the point's byte
// taken out between the two runs. False for every other text, which
// ConvertDigitRuns judges.
__attribute__((always_inline)) inline bool PaddedDigits(const char* p, uint64_t& mantissa, int& decimals, int& length)
{
    uint64_t x;
    const uint64_t other = NonDigits(p, x);
    const int whole = other == 0 ? 8 : __builtin_ctzll(other) >> 3;
    if (whole == 8) return false;
    if (p[whole] != '.')
    {
        if (whole == 0) return false;
        mantissa = DigitsValue(x, whole);
        decimals = 0;
        length = whole;
        return true;
    }
    if (whole == 7) return false;
    const uint64_t rest = other & (other - 1);
    length = rest == 0 ? 8 : __builtin_ctzll(rest) >> 3;
    if (length == 8 && static_cast<unsigned>(static_cast<unsigned char>(p[8]) - '0') <= 9) return false;
    decimals = length - whole - 1;
    if (whole + decimals == 0) return false;
    const uint64_t below = (uint64_t(1) << (8 * whole)) - 1;   // whole is 0..6
    mantissa = DigitsValue((x & below) | ((x >> 8) & ~below), whole + decimals);
    return true;
}

// Per byte, what the short loop of plain words makes of it as a word's first
// byte: a letter of a value word or F, S, T; G; or anything it leaves to the
// general loop (no letter, O, N).
enum PlainLetter : unsigned char { NotPlain, ValueLetter, GLetter };
struct PlainLetterTable
{
    unsigned char kind[256];
    constexpr PlainLetterTable() : kind()
    {
        for (int c = 'A'; c <= 'Z'; ++c) kind[c] = kind[c - 'A' + 'a'] = ValueLetter;
        kind['O'] = kind['o'] = kind['N'] = kind['n'] = NotPlain;
        kind['G'] = kind['g'] = GLetter;
    }
};
constexpr PlainLetterTable plainLetters;

// ConvertDigitRuns with the usual number read by PaddedDigits first: the same
// mantissa and power of ten, so the same double.
__attribute__((always_inline)) inline bool ConvertShortNumberPadded(const char* text, double& value, int& used)
{
    int i = 0;
    bool negative = false;
    if (!ReadSign(text, i, negative)) return false;
    uint64_t mantissa = 0;
    int decimals = 0, length = 0;
    if (!PaddedDigits(text + i, mantissa, decimals, length)) return ConvertDigitRuns(text, value, used);
    const double v = static_cast<double>(mantissa) / MathUtil::PowersOfTen[decimals];
    value = negative ? -v : v;
    used = i + length;
    return true;
}

// The text a parameter's value inserts into a name or comment.
int FormatInserted(char* out, int room, double v, int precision)
{
    if (precision <= 0)
    {
        if (std::fabs(v) < 2147483647.0) return std::snprintf(out, static_cast<size_t>(room), "%ld", std::lround(v));
        return std::snprintf(out, static_cast<size_t>(room), "%.0f", v);
    }
    return std::snprintf(out, static_cast<size_t>(room), "%.*f", precision, v);
}
}

int LineParser::ReadPlainWord(char c, bool& read)
{
    read = false;
    LineBlock& b = ctx.block;
    const char* number = b.text + b.position + 1;
    const char first = number[0] == '-' || number[0] == '+' ? number[1] : number[0];
    if (!((first >= '0' && first <= '9') || first == '.')) return 0;
    const bool g = c == 'G' || c == 'g';
    WordSlot* slot = g ? nullptr : b.SlotOf(c);
    if (!g && (slot == nullptr || slot->present)) return 0;
    double v = 0.0;
    int used = 0;
    // The number's first byte is at position + 1; its 8-byte reads end at
    // most 18 bytes on.
    const bool padded = b.textRoom >= b.position + 1 + 18;
    if (!(padded ? ConvertShortNumberPadded(number, v, used) : ConvertShortNumber(number, v, used))) return 0;
    read = true;
    b.position += 1 + used;
    if (g) return StoreG(v);
    *slot = WordSlot{ true, v };
    ++b.wordsRead;
    return 0;
}

// ReadPlainWord over and over, with the read position and the text in
// registers: the block is written back before anything that may look at it
// (StoreG, and every way out). A G code written as a whole number below 100
// is stored here when nothing conflicts with it; StoreG, which would store
// the same code, takes every other one and reports its errors.
int LineParser::ReadPlainWords()
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    const char* const text = b.text;
    // The number's first byte is at pos + 1; its 8-byte reads end at most 18
    // bytes on.
    const int paddedEnd = b.textRoom - 1 - 18;
    int pos = b.position;
    int words = b.wordsRead;
    for (;;)
    {
        while (text[pos] == ' ') ++pos;
        if (pos > maxLineLength - 1) break;
        const char c = text[pos];
        const unsigned char letter = plainLetters.kind[static_cast<unsigned char>(c)];
        if (letter == NotPlain) break;
        st.readingState = 1;
        const char* number = text + pos + 1;
        const bool negative = number[0] == '-';
        const int sign = negative || number[0] == '+' ? 1 : 0;
        const char first = number[sign];
        if (!((first >= '0' && first <= '9') || first == '.')) break;
        const bool g = letter == GLetter;
        WordSlot* slot = g ? nullptr : b.SlotOf(c);
        if (!g && (slot == nullptr || slot->present)) break;
        double v;
        int used;
        uint64_t mantissa = 0;
        int decimals = 0, length = 0;
        // G0 .. G99 written as whole numbers (v * 10 is that many tenths
        // exactly): their code, -1 for any other G word.
        int whole = -1;
        if (pos <= paddedEnd && PaddedDigits(number + sign, mantissa, decimals, length))
        {
            const double u = static_cast<double>(mantissa) / MathUtil::PowersOfTen[decimals];
            v = negative ? -u : u;
            used = sign + length;
            // "G-0" and "G1.0" are left to StoreG, which stores the same code.
            if (!negative && decimals == 0 && mantissa <= 99) whole = static_cast<int>(mantissa) * 10;
        }
        else
        {
            double general = 0.0;
            int generalUsed = 0;
            if (!(pos <= paddedEnd ? ConvertDigitRuns(number, general, generalUsed)
                                   : ConvertShortNumber(number, general, generalUsed)))
                break;
            v = general;
            used = generalUsed;
            if (v >= 0.0 && v <= 99.0 && v == static_cast<double>(static_cast<int>(v))) whole = static_cast<int>(v) * 10;
        }
        pos += 1 + used;
        if (!g)
        {
            *slot = WordSlot{ true, v };
            ++words;
            continue;
        }
        if (whole >= 0)
        {
            const int code = whole;
            const int row = GCodeIndexTable[code];
            if (row >= 0)
            {
                const int group = GCodeDefinitionTable[row].group;
                if (b.gCodes[group] < 0 && b.mCodes[MGroupUser] < 0 && b.mCodes[MGroupProgramFlow] < 0
                    && group != GGroupMacroCall)
                {
                    b.gCodes[group] = code;
                    ++words;
                    continue;
                }
            }
        }
        b.position = pos;
        b.wordsRead = words;
        const int rc = StoreG(v);
        if (rc == 2) return 2;
        if (rc != 0) return Pass("ReadLine", rc);
        words = b.wordsRead;
    }
    b.position = pos;
    b.wordsRead = words;
    return 0;
}

int LineParser::ReadValueWord(char letter)
{
    LineBlock& b = ctx.block;
    const char c = Byte();
    const bool matches = c == letter
        || (letter != '@' && letter != '^'
            && std::toupper(static_cast<unsigned char>(c)) == std::toupper(static_cast<unsigned char>(letter)));
    WordSlot* slot = b.SlotOf(letter);
    if (!matches || slot == nullptr)
    {
        char shown[8] = { c, 0 };
        return Fail(ReaderName(letter), "Unexpected character '%s'", shown);
    }
    ++b.position;
    if (slot->present)
    {
        char shown[8] = { static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), 0 };
        return Fail(ReaderName(letter), "Multiple %s codes in one line", shown);
    }
    double v = 0.0;
    if (const int rc = RefuseWordWithoutValue(ReaderName(letter), letter)) return rc;
    if (const int rc = ReadNumberValue(v)) return Pass(ReaderName(letter), rc);
    *slot = WordSlot{ true, v };
    ++b.wordsRead;
    return 0;
}

int LineParser::ReadNumberValue(double& value)
{
    LineBlock& b = ctx.block;
    SkipWhite();
    const char c = Byte();
    const char d = PeekAt(1);
    int rc = 0;
    if (c == 0) return Fail("ReadNumberValue", "Unexpected end of line");
    if ((c == '+' || c == '-') && d != 0 && !(std::isdigit(static_cast<unsigned char>(d)) || d == '.'))
    {
        ++b.position;
        rc = ReadNumberValue(value);
        if (rc == 0 && c == '-') value = -value;
    }
    else if (c == '[') rc = ReadExpression(value);
    else if (c == '#')
    {
        int precision = -1;
        rc = ReadParameter(value, precision, true);
    }
    else if (std::isalpha(static_cast<unsigned char>(c))) rc = ReadFunction(value);
    else rc = ReadNumber(value);
    if (rc != 0) return Pass("ReadNumberValue", rc);
    if (ctx.setup.machineMode)
    {
        if (std::isnan(value)) return Fail("ReadNumberValue", "Invalid number %s", "'NAN'");
        if (std::isinf(value)) return Fail("ReadNumberValue", "Invalid number %s", "'INF'");
    }
    return 0;
}

int LineParser::ReadNumber(double& value)
{
    LineBlock& b = ctx.block;
    const char* start = b.text + b.position;
    int used = 0;
    if (ConvertShortNumber(start, value, used))
    {
        b.position += used;
        return 0;
    }
    int n = 0;
    while (start[n] == '+' || start[n] == '-') ++n;
    while ((start[n] >= '0' && start[n] <= '9') || start[n] == '.') ++n;
    // Only this span is converted: no exponent, no hexadecimal form.
    char span[maxLineLength + 8];
    if (n > maxLineLength) n = maxLineLength;
    std::memcpy(span, start, static_cast<size_t>(n));
    span[n] = 0;
    char* end = nullptr;
    const double v = InterpText::StrToDouble(span, &end);
    if (end == span) return Fail("ReadNumber", "Invalid number %s", "");
    value = v;
    b.position += static_cast<int>(end - span);
    return 0;
}

int LineParser::ReadInteger(int& value)
{
    double v = 0.0;
    if (const int rc = ReadNumber(v)) return Pass("ReadInteger", rc);
    if (!ToWhole(v, value)) return Fail("ReadInteger", "Invalid number %s", "");
    return 0;
}

int LineParser::ReadIntegerValue(int& value)
{
    double v = 0.0;
    if (const int rc = ReadNumberValue(v)) return Pass("ReadIntegerValue", rc);
    if (!ToWhole(v, value)) return Fail("ReadIntegerValue", "Invalid number %s", "");
    return 0;
}

int LineParser::ReadParameter(double& value, int& precision, bool mustExist)
{
    LineBlock& b = ctx.block;
    InterpState& st = ctx.state;
    precision = -1;
    if (Byte() != '#')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadParameter", "Unexpected character '%s'", shown);
    }
    ++b.position;
    SkipWhite();
    if (Byte() == '<')
    {
        char name[nameSize];
        int length = 0;
        if (const int rc = ReadParameterName(name, length, precision)) return Pass("ReadParameter", rc);
        if (length == 0) return Fail("ReadParameter", "Invalid parameter name");
        value = nan;
        const bool global = name[0] == '_';
        NamedParam* p = nullptr;
        if (global) p = st.globals.Get(name);
        else if (st.currentLevel >= 0 && st.currentLevel < InterpState::levelCount) p = st.Level().locals.Get(name);
        if (p == nullptr)
        {
            if (mustExist) return Fail("ReadParameter", "Parameter does not exist '%s'", name);
            return 0;
        }
        // Globals are read in the program's units.
        value = global ? p->InProgramUnits(Units::IsInch(st.modal.units)) : p->value;
        return 0;
    }
    int n = 0;
    if (const int rc = ReadIntegerValue(n)) return Pass("ReadParameter", rc);
    if (n < 0 || n >= InterpState::paramCount)
    {
        char shown[16];
        std::snprintf(shown, sizeof(shown), "%d", n);
        return Fail("ReadParameter", "Parameter is out of range '%s'", shown);
    }
    value = st.params[n];
    return 0;
}

int LineParser::InsertParameterValue(char* name, int& length, int limit)
{
    double v = 0.0;
    int precision = -1;
    if (const int rc = ReadParameter(v, precision, true)) return Pass("ReadParameterName", rc);
    char text[400];
    const int n = FormatInserted(text, sizeof(text), v, precision);
    if (n < 0 || length + n >= limit)
    {
        name[length] = 0;
        return Fail("ReadParameterName", "Unclosed parameter '%s'", name);
    }
    std::memcpy(name + length, text, static_cast<size_t>(n));
    length += n;
    return 0;
}

int LineParser::ReadParameterName(char* name, int& length, int& precision)
{
    LineBlock& b = ctx.block;
    length = 0;
    name[0] = 0;
    precision = -1;
    if (Byte() != '<')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadParameterName", "Unexpected character '%s'", shown);
    }
    ++b.position;
    SkipWhite();
    int depth = 1;
    for (;;)
    {
        name[length] = 0;
        const char c = Byte();
        if (c == 0 || length >= nameSize - 1) return Fail("ReadParameterName", "Unclosed parameter '%s'", name);
        if (c == '#')
        {
            if (const int rc = InsertParameterValue(name, length, nameSize - 1)) return rc;
            continue;
        }
        if (c == ',')
        {
            ++b.position;
            SkipWhite();
            if (const int rc = ReadInteger(precision)) return Pass("ReadParameterName", rc);
            SkipWhite();
            if (Byte() != '>' || depth != 1) return Fail("ReadParameterName", "Unclosed parameter '%s'", name);
            ++b.position;
            return 0;
        }
        ++b.position;
        if (c == '<') ++depth;
        else if (c == '>' && --depth == 0) return 0;
        name[length++] = c;
    }
}

int LineParser::ReadParameterSet()
{
    LineBlock& b = ctx.block;
    if (Byte() != '#')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadParameterSet", "Unexpected character '%s'", shown);
    }
    ++b.position;
    SkipWhite();
    double v = 0.0;
    if (Byte() == '<')
    {
        char name[nameSize];
        int length = 0, precision = -1;
        if (const int rc = ReadParameterName(name, length, precision)) return Pass("ReadParameterSet", rc);
        if (length == 0) return Fail("ReadParameterSet", "Invalid parameter name");
        SkipWhite();
        if (Byte() != '=') return Fail("ReadParameterSet", "Equal sign missing '%s'", name);
        ++b.position;
        if (const int rc = ReadNumberValue(v)) return Pass("ReadParameterSet", rc);
        if (b.pendingNamed.Set(name, 0, 0, v) == nullptr) return Fail("ReadParameterSet", "Unexpected");
        return 0;
    }
    int n = 0;
    if (const int rc = ReadIntegerValue(n)) return Pass("ReadParameterSet", rc);
    char shown[16];
    std::snprintf(shown, sizeof(shown), "%d", n);
    if (n < 1 || n >= InterpState::paramCount) return Fail("ReadParameterSet", "Parameter is out of range '%s'", shown);
    SkipWhite();
    if (Byte() != '=') return Fail("ReadParameterSet", "Equal sign missing '%s'", shown);
    ++b.position;
    if (const int rc = ReadNumberValue(v)) return Pass("ReadParameterSet", rc);
    if (b.pendingNumbered.Contains(n) || b.pendingNumbered.Set(n, v) < 0) return Fail("ReadParameterSet", "Unexpected");
    return 0;
}
}
