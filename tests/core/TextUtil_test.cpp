/*
 * Checks the number, text and key-name helpers of TextUtil, mostly by tables of inputs and
 * expected results. Outputs are often preloaded with a marker value, so a call that must not write
 * can be told from one that wrote something. Formatting and parsing are also tied together by
 * round trips: a formatted number is read back and compared with the value it came from. The tests
 * on the comma-locale fixture repeat part of this while the C library itself prints "1,5", since
 * the texts must not depend on the process's locale.
 */
#include "core/TextUtil.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
// Formats into a marked buffer, so an answer of 0 can be told from an empty text: NaN comes back
// as "<untouched>". For a written number the answer must equal the text's length without its
// terminator.
std::string Format(double v)
{
    char buf[TextUtil::NumberBufferSize];
    std::strcpy(buf, "untouched");
    const int n = TextUtil::FormatNumber(buf, sizeof buf, v);
    if (n == 0) return std::string("<") + buf + ">";
    EXPECT_EQ(n, (int)std::strlen(buf));
    return buf;
}

// Must not be given NaN: nothing would be written, and strlen would read a buffer that was never
// set. The NaN case is therefore tested with a prepared buffer of its own.
std::string Exact(double v)
{
    char buf[TextUtil::NumberBufferSize];
    const int n = TextUtil::FormatNumberExact(buf, sizeof buf, v);
    EXPECT_EQ(n, (int)std::strlen(buf));
    return buf;
}

// Runs the tests of a fixture under a locale whose decimal point is a comma.
class DecimalCommaLocale : public ::testing::Test
{
protected:
    // setlocale answers null for a name the system does not have, so the spellings are tried in
    // turn and the first accepted one stays. With none, the test is skipped, not failed.
    void SetUp() override
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
            if (std::setlocale(LC_ALL, name)) return;
        GTEST_SKIP() << "no de_DE locale on this machine (scripts/install-deps.sh generates it)";
    }
    // The locale belongs to the whole process. Without this step, later tests in the same run
    // would get decimal commas from printf and strtod.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(TextUtil, CompareNoCase)
{
    // At most n characters count, so n = 0 makes "g01" and "G1" equal. "end" sorts before "endsub"
    // because its terminator meets an 'S'.
    struct { const char* text; const char* keyword; size_t n; int sign; } cases[] = {
        { "g01", "G0", 2, 0 }, { "g01", "G1", 2, -1 }, { "g01", "G1", 0, 0 },
        { "ENDSUB", "endsub", 6, 0 }, { "end", "endsub", 6, -1 }, { "endsubx", "ENDSUB", 6, 0 },
        { "abc", "abc", 10, 0 },      // keyword ends where the text ends
        { "abcd", "abc", 10, 1 },     // text goes on after the keyword's end
        { "[", "{", 1, -1 },          // only letters fold: '[' (0x5B) vs '{' (0x7B)
        { "\xE9", "\xC9", 1, 1 },     // bytes >= 0x80 unchanged, taken as signed
    };
    for (const auto& c : cases)
    {
        const int r = TextUtil::CompareNoCase(c.text, c.keyword, c.n);
        // Reduces the answer to -1, 0 or 1, as the table gives only its sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.text << " / " << c.keyword << " / " << c.n;
    }
    // Here the exact answer counts: the difference of the two characters after folding to upper
    // case. For "\x80" and "a" that is -128 - 65 = -193.
    EXPECT_EQ(TextUtil::CompareNoCase("g", "H", 1), 'G' - 'H');
    EXPECT_EQ(TextUtil::CompareNoCase("\x80", "a", 1), (int)(signed char)0x80 - 'A');

    EXPECT_EQ(TextUtil::CompareNoCaseW(L"g01", L"G0", 2), 0);
    EXPECT_NE(TextUtil::CompareNoCaseW(L"g01", L"G1", 2), 0);
    // The fourth character is the terminator on both sides, so the comparison ends there as equal.
    EXPECT_EQ(TextUtil::CompareNoCaseW(L"Sub", L"SUB", 4), 0);
    EXPECT_EQ(TextUtil::CompareNoCaseW(L"\u00e9", L"\u00c9", 1), 0xE9 - 0xC9);
    // The plain difference would be 2147483647 + 5, more than an int holds.
    const wchar_t big[] = { (wchar_t)0x7FFFFFFF, 0 }, low[] = { (wchar_t)-5, 0 };
    EXPECT_GT(TextUtil::CompareNoCaseW(big, low, 1), 0);   // no overflow to a negative answer
}

TEST(TextUtil, FormatNumber)
{
    // Six decimals, rounded, then trailing zeros cut down to one digit after the point: 1.25 goes
    // from "1.250000" to "1.25", and 2 from "2.000000" to "2.0". A small negative value keeps its
    // sign even when it rounds to zero.
    struct { double v; const char* text; } cases[] = {
        { 2, "2.0" }, { 100, "100.0" }, { 1.25, "1.25" }, { 0.5, "0.5" }, { -3, "-3.0" },
        { 0.1234567, "0.123457" }, { -0.0000001, "-0.0" }, { 1234567.5, "1234567.5" },
        { 0.000001, "0.000001" }, { 0.0000015, "0.000002" }, { 10.05, "10.05" }, { 0, "0.0" },
        { 1e15, "1000000000000000.0" }, { -12.3456789, "-12.345679" }, { kInf, "inf" }, { -kInf, "-inf" },
        { 3.14159, "3.14159" }, { 1.1, "1.1" }, { 2.675, "2.675" },
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.v), c.text) << c.v;
    EXPECT_EQ(Format(kNaN), "<untouched>");   // NaN: nothing written, answer 0

    char buf[TextUtil::NumberBufferSize];
    // The longest case: a sign, 309 digits, the point and six decimals make 317 characters.
    // Cutting five zeros leaves 312.
    const int n = TextUtil::FormatNumber(buf, sizeof buf, -DBL_MAX);
    EXPECT_EQ(n, 312);   // 317 as printed, then cut to one decimal
    EXPECT_EQ(std::strlen(buf), 312u);
    EXPECT_EQ(std::string(buf).substr(0, 5), "-1797");
    EXPECT_EQ(std::string(buf).substr(307), "368.0");
}

TEST(TextUtil, FormatNumberRespectsTheBufferSize)
{
    // "123.5" needs 6 bytes with its terminator; anything less gets "" and -1.
    for (size_t size = 0; size <= 8; ++size)
    {
        char buf[10];
        // The filler shows any write past the size passed in, as the array is larger than every
        // size tried.
        std::memset(buf, 'x', sizeof buf);
        const int n = TextUtil::FormatNumber(buf, size, 123.5);
        if (size >= 6)
        {
            EXPECT_EQ(n, 5);
            EXPECT_STREQ(buf, "123.5");
        }
        else
        {
            EXPECT_EQ(n, -1) << size;
            if (size > 0) EXPECT_EQ(buf[0], '\0');
            else EXPECT_EQ(buf[0], 'x');
        }
        // Bytes below the given size may be used freely, so the check starts behind it, and never
        // before byte 6, the end of the full text.
        for (size_t i = std::max<size_t>(size, 6); i < sizeof buf; ++i) EXPECT_EQ(buf[i], 'x') << "byte " << i;
    }
}

TEST(TextUtil, AppendBuildsALineWithinItsBuffer)
{
    char line[20];
    std::memset(line, 'x', sizeof line);
    // Each append writes at p and moves it by its answer, so the calls chain without measuring the
    // line again: 5 + 5 + 0 + 2 + 4 = 16.
    char* p = line;
    const char* end = line + sizeof line;
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, "G%02d X", 1), 5);
    EXPECT_EQ(TextUtil::AppendNumber(&p, end, 10.25), 5);
    EXPECT_EQ(TextUtil::AppendNumber(&p, end, kNaN), 0);     // NaN: pointer stays
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, " Y"), 2);
    EXPECT_EQ(TextUtil::AppendNumber(&p, end, -0.5), 4);
    EXPECT_STREQ(line, "G01 X10.25 Y-0.5");
    EXPECT_EQ(p - line, 16);

    // Three bytes left: " Z1.0" does not fit, nothing is appended, the line stays terminated.
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, " Z%d.0", 1), -1);
    EXPECT_EQ(p - line, 16);
    EXPECT_STREQ(line, "G01 X10.25 Y-0.5");
    EXPECT_EQ(TextUtil::AppendNumber(&p, end, 1234.0), -1);
    EXPECT_EQ(p - line, 16);
    EXPECT_STREQ(line, "G01 X10.25 Y-0.5");
    // A refused append does no lasting harm: shorter pieces can still follow, taking the length
    // from 16 to 18 and then 19.
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, "%s", "ab"), 2);
    // An answer of 0 means nothing to add and is no failure; only -1 says that the text did not
    // fit.
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, "%s", ""), 0);
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, "%s", "c"), 1);    // exactly fills: 19 + NUL
    EXPECT_EQ(TextUtil::AppendFormat(&p, end, "%s", "d"), -1);
    EXPECT_EQ(TextUtil::AppendNumber(&p, end, 0.0), -1);
    EXPECT_STREQ(line, "G01 X10.25 Y-0.5abc");
    EXPECT_EQ(line[19], '\0');
}

TEST(TextUtil, PrintNumber)
{
    char* data = nullptr;
    size_t size = 0;
    // The stream collects its output in a heap buffer. data and size are only reliable after a
    // flush or close, hence fclose before the comparison, and the buffer is then the caller's to
    // free.
    FILE* f = open_memstream(&data, &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TextUtil::PrintNumber(f, 2.5), 3);
    EXPECT_EQ(TextUtil::PrintNumber(f, kNaN), 0);
    std::fputc(' ', f);
    EXPECT_EQ(TextUtil::PrintNumberExact(f, 1e-7), 9);
    std::fclose(f);
    EXPECT_EQ(std::string(data, size), "2.5 0.0000001");
    std::free(data);
}

TEST(TextUtil, FormatNumberExactKeepsEveryBit)
{
    // As many digits as are needed to read the same double back: 0.1 needs one, while 0.1 + 0.2 is
    // a different double from 0.3 and needs seventeen. 4e-7, which six decimals would turn into
    // "0.0", stays whole.
    struct { double v; const char* text; } cases[] = {
        { 2, "2.0" }, { 0.1, "0.1" }, { 1.25, "1.25" }, { -3, "-3.0" }, { 0, "0.0" }, { -0.0, "-0.0" },
        { 1e-7, "0.0000001" }, { 4e-7, "0.0000004" }, { -2.5e-9, "-0.0000000025" },
        { 0.1 + 0.2, "0.30000000000000004" }, { 123456.789, "123456.789" }, { 1e21, "1000000000000000000000.0" },
        { 100, "100.0" }, { 1.0 / 3, "0.3333333333333333" }, { kInf, "inf" }, { -kInf, "-inf" },
    };
    for (const auto& c : cases) EXPECT_EQ(Exact(c.v), c.text) << c.v;

    char buf[TextUtil::NumberBufferSize];
    std::strcpy(buf, "keep");
    EXPECT_EQ(TextUtil::FormatNumberExact(buf, sizeof buf, kNaN), 0);
    EXPECT_STREQ(buf, "keep");
    // "0.25" needs five bytes with its terminator. Too little room empties the buffer and answers
    // -1, while NaN above left it alone and answered 0.
    EXPECT_EQ(TextUtil::FormatNumberExact(buf, 4, 0.25), -1);
    EXPECT_STREQ(buf, "");

    // Round trip over random bit patterns and the extremes.
    std::mt19937_64 rng(1234);
    // The last two are subnormal, so their plain notation has more than 300 zeros after the point,
    // a hard test for the buffer size.
    std::vector<double> values = { DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), 5e-324 * 3 };
    for (int i = 0; i < 3000; ++i)
    {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Random bits can also form an infinity or NaN, which have no digits to check.
        if (std::isfinite(d)) values.push_back(d);
        // Gives -1000 to 1000 in steps of 0.001: a remainder of 1500 becomes 1.5 - 1000 = -998.5.
        values.push_back((double)(int64_t)(rng() % 2000001) / 1000.0 - 1000.0);   // typical offsets
    }
    for (double d : values)
    {
        const int n = TextUtil::FormatNumberExact(buf, sizeof buf, d);
        ASSERT_GT(n, 0) << d;
        // The span equals the full length only if there is no exponent letter in the text.
        ASSERT_EQ(std::strspn(buf, "-0123456789."), (size_t)n) << buf;   // plain fixed notation
        char* end = nullptr;
        const double back = TextUtil::StrToDouble(buf, &end);
        ASSERT_EQ(*end, '\0') << buf;
        // Compares bits, since == would take -0.0 and 0.0 as equal.
        ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << buf;
    }
}

TEST(TextUtil, ParseInt)
{
    // Both ends of the int range are accepted and the next value beyond each is refused.
    // 4294967297 is 2^32 + 1, which would pass as 1 if overflow went unnoticed.
    struct { const char* text; bool ok; int value; } cases[] = {
        { "-12", true, -12 }, { "+7", true, 7 }, { "0", true, 0 }, { "007", true, 7 },
        { "2147483647", true, 2147483647 }, { "-2147483648", true, -2147483647 - 1 },
        { "2147483648", false, 0 }, { "-2147483649", false, 0 }, { "4294967297", false, 0 },
        { "99999999999999999999999", false, 0 },
        { "1-2", false, 0 }, { "--1", false, 0 }, { "+-1", false, 0 }, { "1.5", false, 0 },
        { "", false, 0 }, { "+", false, 0 }, { "-", false, 0 }, { " 1", false, 0 }, { "1 ", false, 0 },
        { "0x10", false, 0 },
    };
    for (const auto& c : cases)
    {
        int v = 555;
        EXPECT_EQ(TextUtil::ParseInt(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 555) << '"' << c.text << '"';
    }
    int v = 1;
    EXPECT_FALSE(TextUtil::ParseInt(nullptr, v));
}

TEST(TextUtil, ParseDouble)
{
    // The table stores only a pointer to this text, so the string must outlive it. 400 nines are
    // beyond the largest double and must be refused, not read as infinity.
    static const std::string huge(400, '9');
    // Stricter than StrToDouble: an optional sign, then digits with at most one point and at least
    // one digit. Exponents, "inf" and trailing characters are refused.
    struct { const char* text; bool ok; double value; } cases[] = {
        { "-1.5", true, -1.5 }, { ".5", true, 0.5 }, { "5.", true, 5.0 }, { "+0.25", true, 0.25 }, { "-.75", true, -0.75 },
        { "12345.678", true, 12345.678 }, { "0.1", true, 0.1 },
        { "1.2.3", false, 0 }, { "1e5", false, 0 }, { "1,5", false, 0 }, { "5-", false, 0 },
        { "", false, 0 }, { "+", false, 0 }, { "-", false, 0 }, { ".", false, 0 }, { "-.", false, 0 }, { "+.", false, 0 },
        { "inf", false, 0 }, { "nan", false, 0 }, { huge.c_str(), false, 0 },
    };
    for (const auto& c : cases)
    {
        double v = 555;
        EXPECT_EQ(TextUtil::ParseDouble(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 555.0) << '"' << c.text << '"';
    }
}

TEST(TextUtil, ParseHex)
{
    // There is no failure answer: an empty text gives 0, and a ninth digit pushes the first one
    // out.
    struct { const char* text; int value; } cases[] = {
        { "0", 0 }, { "ff", 255 }, { "FF", 255 }, { "1aB", 0x1AB }, { "7fffffff", 0x7FFFFFFF },
        { "", 0 }, { "g", 7 },        // 'g' is 0x67: low four bits
        { "ffffffff", -1 }, { "100000001", 1 },   // wraps modulo 2^32, no undefined overflow
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtil::ParseHex(c.text), c.value) << c.text;
}

TEST(TextUtil, ReplaceChar)
{
    // The count for the NUL case is 1 although the text has two spaces, because the scan ends at
    // the terminator just written.
    struct { const char* text; char from, to; const char* result; int count; } cases[] = {
        { "a,b,,c", ',', ';', "a;b;;c", 3 }, { "abc", 'x', 'y', "abc", 0 }, { "", 'a', 'b', "", 0 },
        { "a b c", ' ', '\0', "a", 1 },   // replacing by NUL ends the text at the first one
    };
    for (const auto& c : cases)
    {
        // The replacement works in place, so each text is copied out of its read-only literal
        // first.
        char buf[16];
        std::strcpy(buf, c.text);
        EXPECT_EQ(TextUtil::ReplaceChar(buf, c.from, c.to), c.count) << c.text;
        EXPECT_STREQ(buf, c.result) << c.text;
    }
    EXPECT_EQ(TextUtil::ReplaceChar(nullptr, 'a', 'b'), 0);
}

TEST(TextUtil, StrToDouble)
{
    // consumed includes leading blanks: two of them plus the seven characters of "-2.25e2" make 9.
    // For "abc" the end stays at the start, which tells a missing number from a real 0.
    struct { const char* text; double value; int consumed; } cases[] = {
        { "1.5mm", 1.5, 3 }, { "  -2.25e2x", -225, 9 }, { "0x1.8p1", 3.0, 7 }, { "abc", 0, 0 },
        { "7", 7, 1 }, { ".5", 0.5, 2 }, { "1,5", 1, 1 }, { "inf", kInf, 3 },
    };
    for (const auto& c : cases)
    {
        char* end = nullptr;
        EXPECT_EQ(TextUtil::StrToDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    // A marker address that is only compared, never read through: a null text gives 0 and leaves
    // the end pointer as it was.
    char* end = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(TextUtil::StrToDouble(nullptr, &end), 0.0);
    EXPECT_EQ(end, reinterpret_cast<char*>(0x1));
    TextUtil::StrToDouble("1e999", (char**)nullptr);
    EXPECT_EQ(errno, ERANGE);
    // A good call sets errno back to 0, which strtod alone does not do, so the ERANGE from the
    // call before is gone.
    TextUtil::StrToDouble("2.5", (char**)nullptr);
    EXPECT_EQ(errno, 0);
}

TEST_F(DecimalCommaLocale, NumbersKeepTheirPoint)
{
    // Proves that the C library now prints a comma; otherwise the checks below could pass without
    // testing anything.
    char check[32];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the locale switch did not take";

    EXPECT_EQ(Format(1.25), "1.25");
    EXPECT_EQ(Format(-0.5), "-0.5");
    EXPECT_EQ(Format(1234567.5), "1234567.5");
    EXPECT_EQ(Exact(0.1 + 0.2), "0.30000000000000004");

    const char* rest = nullptr;
    EXPECT_EQ(TextUtil::StrToDouble("1.5mm", &rest), 1.5);
    EXPECT_STREQ(rest, "mm");
    double d = 0;
    EXPECT_TRUE(TextUtil::ParseDouble("-12.75", d));
    EXPECT_EQ(d, -12.75);

    char line[32];
    char* p = line;
    // The point must hold for a caller's own format too, though snprintf just gave "1,5" for the
    // same "%.1f".
    TextUtil::AppendFormat(&p, line + sizeof line, "F%.1f ", 1.5);
    TextUtil::AppendNumber(&p, line + sizeof line, 2.25);
    EXPECT_STREQ(line, "F1.5 2.25");

    // Round trips through both formats.
    for (double v : { 0.1, -123.456, 1e-7, 98765.4321, 3.0, -0.0625 })
    {
        char buf[TextUtil::NumberBufferSize];
        TextUtil::FormatNumberExact(buf, sizeof buf, v);
        EXPECT_EQ(TextUtil::StrToDouble(buf), v) << buf;
        TextUtil::FormatNumber(buf, sizeof buf, v);
        // Six decimals are off by at most half a unit of the last one: 1e-7 becomes "0.0" and
        // reads back as 0.
        EXPECT_NEAR(TextUtil::StrToDouble(buf), v, 5e-7) << buf;
    }
}

TEST(TextUtil, KeyPressToText)
{
    // Modifier bits 1, 2 and 4 give Shift, Ctrl and Alt, always in that order; 8 and 16 add
    // nothing. Keys in a row are counted from the first: 0x100000BE is F1, so 0x100000C2, four
    // further, is F5. Letters appear as capitals, those beyond ASCII in UTF-8, and a code without
    // a name as '#' with its hex digits.
    struct { int key; int mods; const char* text; } cases[] = {
        { 0, 0, "" }, { 0x61, 2, "Ctrl+A" }, { 0x100000C2, 3, "Shift+Ctrl+F5" }, { 0x100000B3, 4, "Alt+NUM3" },
        { 0x20, 1, "Shift+Space" }, { 0x7FF, 0, "#7ff" }, { '/', 0, "/" }, { '/', 2, "Ctrl+/" }, { '/', 7, "Shift+Ctrl+Alt+/" },
        { 'z', 0, "Z" }, { '1', 0, "1" }, { 0x0D, 0, "Return" }, { 0x1B, 0, "Escape" }, { 0x08, 0, "Backspace" },
        { 0x09, 0, "Tab" }, { 0x10000051, 0, "Left" }, { 0x10000053, 0, "Right" }, { 0x10000052, 0, "Up" },
        { 0x10000054, 0, "Down" }, { 0x10000055, 0, "PageUp" }, { 0x10000056, 0, "PageDown" }, { 0x10000050, 0, "Home" },
        { 0x10000057, 0, "End" }, { 0x10000063, 0, "Insert" }, { 0x100000FF, 0, "Delete" },
        { (int)0xFFEEFF00, 0, "Play" }, { (int)0xFFEEFF01, 0, "Stop" }, { (int)0xFFEEFF02, 0, "FastForward" },
        { (int)0xFFEEFF03, 0, "Rewind" }, { 0x100000BE, 0, "F1" }, { 0x100000CD, 0, "F16" },
        { 0x100000B0, 0, "NUM0" }, { 0x100000B9, 0, "NUM9" }, { 0x100000AB, 0, "NUM+" }, { 0x100000AD, 0, "NUM-" },
        { 0x100000AA, 0, "NUM*" }, { 0x100000AF, 0, "NUM/" }, { 0x100000AC, 0, "NUMseparator" }, { 0x100000AE, 0, "NUM." },
        { 0x1000009F, 0, "NUMdelete" }, { 0x10D, 0, "\xC4\x8C" }, { 0x107, 0, "\xC4\x86" }, { 0x161, 2, "Ctrl+\xC5\xA0" },
        { 0x111, 0, "\xC4\x90" }, { 0x17E, 0, "\xC5\xBD" }, { 0xE9, 0, "#e9" }, { 0xA7, 0, "\xC2\xA7" },
        { 0, 2, "Ctrl+#0" }, { 0x61, 8 | 16, "A" }, { (int)0xFFEEFF10, 0, "#ffeeff10" },
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtil::KeyPressToText(c.key, c.mods), c.text) << std::hex << c.key << " " << c.mods;

    // The one-argument form takes the modifiers in the upper 32 bits and the key in the lower: 6
    // is 2 + 4, so Ctrl and Alt. The cast must come before the shift, as an int cannot be shifted
    // by 32.
    EXPECT_EQ(TextUtil::KeyPressToText((int64_t)6 << 32 | 0x100000C2), "Ctrl+Alt+F5");
    EXPECT_EQ(TextUtil::KeyPressToText((int64_t)0), "");
    EXPECT_EQ(TextUtil::KeyPressToText((int64_t)2 << 32 | '/'), "Ctrl+/");
    EXPECT_NE(TextUtil::KeyPressToText((int64_t)2 << 32 | '/'), TextUtil::KeyPressToText((int64_t)'/'));
}

TEST_F(DecimalCommaLocale, KeyTextsDoNotFollowTheLocale)
{
    // A plain letter is a capital even without Shift, so only the prefix tells the two presses
    // apart.
    EXPECT_EQ(TextUtil::KeyPressToText('i', 0), "I");
    EXPECT_EQ(TextUtil::KeyPressToText('a', 1), "Shift+A");
}
