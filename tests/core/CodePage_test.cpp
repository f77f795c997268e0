/*
 * Checks CodePage's conversions in both directions: bytes to wide text or juce::String, and back,
 * for single-byte code pages and UTF-8. Most of the table tests run through the helpers Decode and
 * Encode, which call a given converter on a marked buffer and cut the result to the returned
 * count. The functions ending in Current use process-wide converters instead, and the tests here
 * expect those to be the Windows-1252 ones. A test that selects another page must therefore set
 * 1252 again before it ends.
 */
#include "core/CodePage.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The output gets one wide character per input byte plus one for a terminator, so a decoder must
// not produce more characters than it was given bytes. The result is cut at the returned count,
// which keeps the terminator out of the comparison.
std::wstring Decode(const Bytes& in, CodePage::Decoder d)
{
    std::vector<wchar_t> out(in.size() + 1, L'#');
    const int k = CodePage::DecodeBuffer(out.data(), in.data(), (int)in.size(), d);
    return std::wstring(out.data(), (size_t)k);
}

// Here size is the whole buffer as the encoder sees it, terminator included, so it must be at
// least 1. Four more bytes marked '#' lie behind it to show a write past the end.
Bytes Encode(const std::wstring& text, int size, CodePage::Encoder e)
{
    std::vector<char> buf((size_t)size + 4, '#');
    const int n = CodePage::WideToBytesWith(text.c_str(), buf.data(), size, e);
    // The last byte must be zero however short the text is. One encoded byte in a buffer of 8
    // needs a terminator only at byte 1, yet byte 7 may not keep its '#' either.
    EXPECT_EQ(buf[(size_t)size - 1], '\0');
    EXPECT_EQ(buf[(size_t)size], '#') << "wrote past the buffer";
    return Bytes(buf.begin(), buf.begin() + n);
}
}

// Converters are compared by address, so pages 0, 28600 and 28604 must yield the very decoder of
// 1252, not merely one that behaves alike.
TEST(CodePage, Selection)
{
    const auto w1252 = CodePage::GetDecoder(1252);
    EXPECT_EQ(CodePage::GetDecoder(0), w1252);
    EXPECT_EQ(CodePage::GetDecoder(28604), w1252);
    EXPECT_EQ(CodePage::GetDecoder(28600), w1252);
    EXPECT_NE(CodePage::GetDecoder(1250), w1252);
    EXPECT_EQ(CodePage::GetDecoder(65001), &CodePage::DecodeUtf8);
    EXPECT_EQ(CodePage::GetEncoder(65001), &CodePage::EncodeUtf8);
    // Holds only while no earlier test has left another page selected.
    EXPECT_EQ(CodePage::CurrentDecoder.load(), w1252);

    const auto before = CodePage::CurrentEncoder.load();
    EXPECT_NE(CodePage::GetEncoder(1258), before);
    EXPECT_EQ(CodePage::CurrentEncoder.load(), before);   // Get does not select
    EXPECT_EQ(before, CodePage::GetEncoder(1252));
}

// The current converters outlive the test. Failed EXPECT checks do not leave the function, so the
// two calls that select 1252 again run even then.
TEST(CodePage, SetChangesTheCurrentConverters)
{
    CodePage::SetDecoder(1251);
    CodePage::SetEncoder(1251);
    // The same bytes mean other letters in 1252, so this passes only if the selected page is
    // really used. The expected text is given as UTF-8, two bytes for each Cyrillic letter.
    EXPECT_EQ(CodePage::BytesToStringCurrent("\xC4\xE0", 2), juce::String(juce::CharPointer_UTF8("\xD0\x94\xD0\xB0")));
    char buf[8];
    CodePage::StringToBytesCurrent(juce::String(juce::CharPointer_UTF8("\xD0\x94")), buf, sizeof buf);
    EXPECT_STREQ(buf, "\xC4");
    // Without this, later tests that use the Current functions, such as BytesToString, would
    // convert with 1251.
    CodePage::SetDecoder(1252);
    CodePage::SetEncoder(1252);
    EXPECT_EQ(CodePage::CurrentEncoder.load(), CodePage::GetEncoder(1252));
}

// The same character sits at different bytes in different pages, such as U+00E9 at 0xE9 in 1252
// but at 0x82 in 437, so a table attached to the wrong page number shows up.
TEST(CodePage, SingleByteVectorsBothWays)
{
    // code page, byte, character: each pair must decode and encode back.
    struct { int cp; unsigned char byte; wchar_t ch; } cases[] = {
        { 1252, 0xE9, 0xE9 }, { 1252, 0x80, 0x20AC }, { 1252, 0x9F, 0x178 }, { 1250, 0xE8, 0x10D }, { 1250, 0x8A, 0x160 },
        { 1251, 0xC0, 0x410 }, { 1253, 0xE1, 0x3B1 }, { 1254, 0xF0, 0x11F }, { 1255, 0xE0, 0x5D0 }, { 1256, 0xC7, 0x627 },
        { 1257, 0xE8, 0x10D }, { 1258, 0xD0, 0x110 }, { 437, 0x82, 0xE9 }, { 437, 0xB3, 0x2502 }, { 850, 0x90, 0xC9 },
        { 852, 0x9F, 0x10D }, { 28591, 0xE9, 0xE9 }, { 28592, 0xE8, 0x10D }, { 28593, 0xA6, 0x124 }, { 28594, 0xA7, 0xA7 },
        { 28595, 0xB0, 0x410 }, { 28596, 0xC7, 0x627 }, { 28597, 0xE1, 0x3B1 }, { 28598, 0xE0, 0x5D0 }, { 28599, 0xF0, 0x11F },
        { 28603, 0xE8, 0x10D }, { 28605, 0xA4, 0x20AC }, { 28606, 0xA4, 0x20AC }, { 1252, 'A', 'A' }, { 437, 'z', 'z' },
    };
    for (const auto& c : cases)
    {
        const auto dec = CodePage::GetDecoder(c.cp);
        const auto enc = CodePage::GetEncoder(c.cp);
        // The casts to int make a failure message print the code as a hexadecimal number instead
        // of as a character.
        EXPECT_EQ(Decode({ c.byte }, dec), std::wstring(1, c.ch)) << c.cp << " byte " << std::hex << (int)c.byte;
        EXPECT_EQ(Encode(std::wstring(1, c.ch), 8, enc), Bytes({ c.byte })) << c.cp << " char " << std::hex << (int)c.ch;
    }
}

// Whatever a page cannot express turns into one underscore and conversion goes on, so the
// neighbours keep their positions: three bytes with a bad one in the middle still give three
// characters.
TEST(CodePage, RefusedBytesAndCharactersBecomeUnderscores)
{
    const auto w1252 = CodePage::GetDecoder(1252);
    EXPECT_EQ(Decode({ 0x41, 0xE9, 0x42 }, w1252), L"A\u00e9B");
    EXPECT_EQ(Decode({ 0x41, 0x81, 0x42 }, w1252), L"A_B");
    EXPECT_EQ(Decode({ 0xA5 }, CodePage::GetDecoder(28593)), L"_");   // not in ISO-8859-3
    EXPECT_EQ(Encode(L"\u20ac", 8, CodePage::GetEncoder(1252)), Bytes({ 0x80 }));
    // Unlike 1252, which has the euro sign at 0x80, this page has no byte for it.
    EXPECT_EQ(Encode(L"\u20ac", 8, CodePage::GetEncoder(28591)), Bytes({ '_' }));
    EXPECT_EQ(Encode(L"a\u4e2db", 8, CodePage::GetEncoder(1250)), Bytes({ 'a', '_', 'b' }));
}

TEST(CodePage, Windows1258WritesPrecomposedLettersAsBaseAndMark)
{
    // U+1EA0 (A with dot below) has no byte of its own: 'A' then the combining dot 0xF2.
    EXPECT_EQ(Encode(L"\u1ea0", 8, CodePage::GetEncoder(1258)), Bytes({ 'A', 0xF2 }));
    // Decoding does not join the pair again: one character went in and two come back, so a round
    // trip through 1258 can change the length of a text.
    EXPECT_EQ(Decode({ 'A', 0xF2 }, CodePage::GetDecoder(1258)), L"A\u0323");
    // One of the two bytes is taken by the terminator. The pair is written whole or not at all, so
    // the result is an underscore and not a bare 'A' that has lost its mark.
    EXPECT_EQ(Encode(L"\u1ea0", 2, CodePage::GetEncoder(1258)), Bytes({ '_' }));   // two bytes, room for one
}

// A refused byte costs one underscore and decoding resumes at the very next byte. In E2 28 A1 the
// lead byte is refused, 28 is still read as '(' and A1 is then a stray continuation. Characters
// above U+FFFF are expected as a single wchar_t, which needs a wchar_t wider than 16 bits.
TEST(CodePage, Utf8DecodingFollowsRfc3629)
{
    const auto u = &CodePage::DecodeUtf8;
    struct { Bytes in; std::wstring out; } cases[] = {
        { { 0xC3, 0xA9 }, L"\u00e9" },
        { { 0xC3 }, L"_" },                                      // ends inside a character
        { { 0xE0, 0x80, 0x80 }, L"___" },                        // overlong, then two stray continuations
        { { 0xC0, 0xAF }, L"__" }, { { 0xC1, 0xBF }, L"__" },    // overlong two-byte forms
        { { 0xE2, 0x82, 0xAC }, L"\u20ac" },
        { { 0xED, 0x9F, 0xBF }, L"\ud7ff" },
        { { 0xED, 0xA0, 0x80 }, L"___" },                        // surrogate U+D800
        { { 0xF0, 0x9F, 0x98, 0x80 }, std::wstring(1, (wchar_t)0x1F600) },
        { { 0xF0, 0x8F, 0xBF, 0xBF }, L"____" },                 // overlong four-byte form
        { { 0xF4, 0x8F, 0xBF, 0xBF }, std::wstring(1, (wchar_t)0x10FFFF) },
        { { 0xF4, 0x90, 0x80, 0x80 }, L"____" },                 // above U+10FFFF
        { { 0xF5, 0x80, 0x80, 0x80 }, L"____" },
        { { 0xF8, 0x88, 0x80, 0x80, 0x80 }, L"_____" },          // old five-byte form
        { { 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80 }, L"______" },   // old six-byte form
        { { 0xFE, 0xFF }, L"__" },
        { { 0x80, 0x41 }, L"_A" },
        { { 0xE2, 0x28, 0xA1 }, L"_(_" },                        // missing continuation
        { { 0x41, 0x00, 0x42 }, L"A" },                          // stops at the zero byte
    };
    for (const auto& c : cases)
    {
        std::wstring got = Decode(c.in, u);
        // Reads the first byte for the message, so a case added to the table must not have empty
        // input.
        EXPECT_EQ(got, c.out) << "input of " << c.in.size() << " bytes starting " << std::hex << (int)c.in[0];
    }
    // Calls DecodeBuffer directly because Decode cuts its result at the count and would hide what
    // was written, or left alone, behind it.
    wchar_t out[4] = { L'#', L'#', L'#', L'#' };
    const unsigned char z[] = { 'A', 0, 'B' };
    EXPECT_EQ(CodePage::DecodeBuffer(out, z, 3, u), 1);
    EXPECT_EQ(out[1], 0);          // a zero byte before n writes the terminator
    EXPECT_EQ(out[2], L'#');
}

TEST(CodePage, Utf8Encoding)
{
    const auto e = &CodePage::EncodeUtf8;
    // Size 4 leaves three bytes for text. The first letter takes two, and the underscore for the
    // second fits into the one that remains.
    EXPECT_EQ(Encode(L"\u00e9\u00e9", 4, e), Bytes({ 0xC3, 0xA9, '_' }));   // second one does not fit
    EXPECT_EQ(Encode(L"\u20ac", 8, e), Bytes({ 0xE2, 0x82, 0xAC }));
    EXPECT_EQ(Encode(std::wstring(1, (wchar_t)0x1F600), 8, e), Bytes({ 0xF0, 0x9F, 0x98, 0x80 }));
    EXPECT_EQ(Encode(std::wstring(1, (wchar_t)0x110000), 8, e), Bytes({ '_' }));
    EXPECT_EQ(Encode(std::wstring(1, (wchar_t)0xDC00), 8, e), Bytes({ '_' }));
    // Where wchar_t is signed this value is negative, so a check against the upper limit alone
    // would let it through.
    EXPECT_EQ(Encode(std::wstring(1, (wchar_t)-1), 8, e), Bytes({ '_' }));
}

// The limit of EncodeBuffer counts bytes written, and a terminator is added only if room is left:
// "abcdef" with limit 3 fills all three bytes without one, while "ab" gets its zero at byte 2.
// With limit 0 nothing is touched. WideToBytesCP differs in that its size includes a terminator it
// writes even when no text fits.
TEST(CodePage, EncodeBufferStopsAtItsLimit)
{
    unsigned char out[6];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(CodePage::EncodeBuffer(out, L"abcdef", 3, CodePage::GetEncoder(1252)), 3);
    EXPECT_EQ(std::string((char*)out, 6), "abc###");   // nothing at byte 3 or beyond
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(CodePage::EncodeBuffer(out, L"ab", 3, CodePage::GetEncoder(1252)), 2);
    // The explicit length 6 keeps the zero byte and the marks behind it in the comparison.
    EXPECT_EQ(std::string((char*)out, 6), std::string("ab\0###", 6));
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(CodePage::EncodeBuffer(out, L"", 0, CodePage::GetEncoder(1252)), 0);
    EXPECT_EQ(out[0], '#');

    char one[2] = { '#', '#' };
    EXPECT_EQ(CodePage::WideToBytesCP(L"xyz", one, 1, 1252), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], '#');
}

// The length is an upper bound: a zero byte ends the text earlier, and a negative length gives an
// empty string.
TEST(CodePage, BytesToString)
{
    EXPECT_EQ(CodePage::BytesToStringCurrent("G1 X10", 6), "G1 X10");
    EXPECT_EQ(CodePage::BytesToStringCurrent("G1 X10", 3), "G1 ");
    EXPECT_EQ(CodePage::BytesToStringCurrent("ab\0cd", 5), "ab");
    EXPECT_EQ(CodePage::BytesToStringCurrent("", 0), "");
    EXPECT_EQ(CodePage::BytesToStringCurrent("abc", -1), "");
    // The letter a is written as \x61, and split off in the expected text, because a hexadecimal
    // escape would otherwise take it in as another digit.
    EXPECT_EQ(CodePage::BytesToStringCP("\xE8\x61", 2, 1250), juce::String(juce::CharPointer_UTF8("\xC4\x8D" "a")));
    EXPECT_EQ(CodePage::BytesToStringCP("\xC3\xA9t\xC3", 4, 65001), juce::String(juce::CharPointer_UTF8("\xC3\xA9t_")));
}

TEST(CodePage, BytesToStringOfALongTextHasNoLengthLimit)
{
    // Far beyond any fixed scratch buffer, with non-ASCII bytes throughout.
    std::string in;
    for (int i = 0; i < 5000; ++i) in += (i % 7 == 0) ? '\xE9' : (char)('a' + i % 26);
    const juce::String s = CodePage::BytesToStringCurrent(in.data(), (int)in.size());
    ASSERT_EQ(s.length(), 5000);
    EXPECT_EQ(s[0], (juce::juce_wchar)0xE9);
    // 4999 leaves remainder 1 when divided by 7, so the last character is a plain letter: 4999 %
    // 26 is 7, which gives 'h'.
    EXPECT_EQ(s[4999], (juce::juce_wchar)(4999 % 7 == 0 ? 0xE9 : 'a' + 4999 % 26));
    char back[6000];
    EXPECT_EQ(CodePage::StringToBytesCurrent(s, back, sizeof back), 5000);
    EXPECT_EQ(std::string(back), in);
}

TEST(CodePage, StringToBytes)
{
    const juce::String text(juce::CharPointer_UTF8("Fr\xC3\xA4se \xE2\x82\xAC \xC4\x8D"));   // "Fräse € č"
    char buf[32];
    // Nine characters give nine bytes in a single-byte page, the refused one included. In UTF-8
    // the same text takes 13, as its three non-ASCII letters need 2, 3 and 2 bytes.
    EXPECT_EQ(CodePage::StringToBytesCurrent(text, buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "Fr\xE4se \x80 _");   // č has no Windows-1252 byte
    EXPECT_EQ(CodePage::StringToBytesCP(text, buf, sizeof buf, 1250), 9);
    EXPECT_STREQ(buf, "Fr\xE4se \x80 \xE8");
    EXPECT_EQ(CodePage::BytesToStringCP(buf, 9, 1250), text);   // the same code page reads it back
    // Size 5 holds four bytes of text and the terminator, and the returned count leaves the
    // terminator out.
    EXPECT_EQ(CodePage::StringToBytesCP(text, buf, 5, 1250), 4);
    EXPECT_STREQ(buf, "Fr\xE4s");
    EXPECT_EQ(CodePage::StringToBytesCP(text, buf, 32, 65001), 13);
    EXPECT_EQ(juce::String(juce::CharPointer_UTF8(buf)), text);
    EXPECT_EQ(CodePage::StringToBytesCurrent("G0 X1", buf, 1), 0);
    EXPECT_STREQ(buf, "");
}

// The result is true only if the whole text and its terminator fit. With size 4 there is room for
// three bytes, but the third would be half of the two-byte letter, so the copy stops after "ab".
TEST(CodePage, CopyUtf8AlwaysTerminatesAtACharacterBoundary)
{
    const juce::String text(juce::CharPointer_UTF8("ab\xC3\xA9\xE2\x82\xAC"));   // "abé€": 7 UTF-8 bytes
    struct { size_t size; const char* want; bool whole; } cases[] = {
        { 16, "ab\xC3\xA9\xE2\x82\xAC", true }, { 8, "ab\xC3\xA9\xE2\x82\xAC", true },
        { 7, "ab\xC3\xA9", false },   // exactly the UTF-8 length: cut before the euro sign, terminated
        { 6, "ab\xC3\xA9", false }, { 5, "ab\xC3\xA9", false }, { 4, "ab", false }, { 3, "ab", false },
        { 2, "a", false }, { 1, "", false },
    };
    for (const auto& c : cases)
    {
        // Must stay larger than the largest size in the table, since the byte just behind each
        // size is checked for its mark.
        char buf[20];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(CodePage::CopyUtf8(text, buf, c.size), c.whole) << c.size;
        EXPECT_STREQ(buf, c.want) << c.size;
        for (size_t i = std::strlen(c.want); i < c.size; ++i) EXPECT_EQ(buf[i], '\0') << "rest filled, byte " << i;
        EXPECT_EQ(buf[c.size], '#') << "wrote past " << c.size;
    }
    char none = '#';
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_FALSE(CodePage::CopyUtf8(text, &none, 0));
    EXPECT_EQ(none, '#');
}

TEST(CodePage, WideTextRoundTrips)
{
    wchar_t wide[16];
    // No output size is passed, so the caller's array must have room for the decoded characters.
    EXPECT_EQ(CodePage::BytesToWideCurrent("Fr\xE4se", 5, wide), 5);
    EXPECT_EQ(std::wstring(wide, 5), L"Fr\u00e4se");
    EXPECT_EQ(CodePage::BytesToWideCP("\xE8", 1, wide, 1250), 1);
    EXPECT_EQ(wide[0], (wchar_t)0x10D);
    char back[16];
    EXPECT_EQ(CodePage::WideToBytesCurrent(L"Fr\u00e4se", back, sizeof back), 5);
    EXPECT_STREQ(back, "Fr\xE4se");
}

// Each text is read from a heap block of exactly its size, so that a reader
// that looks one byte further is caught by the address checker.
TEST(CodePage, FileBytesAreReadWithinTheirSize)
{
    struct Case { Bytes bytes; juce::String text; };
    // The leading mark chooses the encoding and does not become part of the text. Without a mark,
    // bytes that are not valid UTF-8 are read as Windows-1252.
    const Case cases[] = {
        { {}, "" },
        { { 0xEF, 0xBB, 0xBF }, "" },                       // a byte-order mark alone
        { { 0xEF, 0xBB, 0xBF, 'a', 'b' }, "ab" },
        { { 'a', 'b', 'c' }, "abc" },
        { { 0xFF, 0xFE, 'a', 0 }, "a" },                    // UTF-16, low byte first
        { { 0xFE, 0xFF }, "" },
        { { 'a', 0xE9 }, juce::String(juce::CharPointer_UTF8("a\xc3\xa9")) },   // not UTF-8: Windows-1252
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes.size());
        std::unique_ptr<unsigned char[]> block(new unsigned char[c.bytes.size() + (c.bytes.empty() ? 1 : 0)]);
        std::copy(c.bytes.begin(), c.bytes.end(), block.get());
        EXPECT_EQ(CodePage::FileBytesToString(block.get(), c.bytes.size()), c.text);
    }
}
