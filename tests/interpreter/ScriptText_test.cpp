// Text between program bytes and the engine's UTF-8.
#include "interpreter/script/ScriptText.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Checks the text helpers with literal byte strings: recognising UTF-8, converting code page bytes
// to it, and shortening it at a byte limit without leaving a partial character.
TEST(ScriptText, IsUtf8)
{
    struct Case { std::string text; bool utf8; };
    const Case cases[] = {
        { "plain", true },
        { "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82", true },
        { "caf\xE9", false },                 // Windows-1252 letter
        { "\xC3", false },                    // cut inside a character
        { "\xE2\x82", false },
        { "\x80", false },                    // stray continuation byte
        { "\xFF", false },
        { "", true },
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptText::IsUtf8(c.text.data(), c.text.size()), c.utf8) << c.text;
}

TEST(ScriptText, FromCodePage)
{
    // The space ends the last hex escape, which would otherwise take the letter a as another
    // digit.
    const std::string bytes = "\xE9\x80\xA9 a";
    std::vector<char> out(ScriptText::MaxUtf8Size(bytes.size()));
    // The buffer is sized for the worst case, so only the returned count, here 9 bytes from 5,
    // marks the text's end.
    const size_t n = ScriptText::FromCodePage(bytes.data(), bytes.size(), out.data(), 1252);
    EXPECT_EQ(std::string(out.data(), n), "\xC3\xA9\xE2\x82\xAC\xC2\xA9 a");
}

TEST(ScriptText, CutUtf8NeverSplitsACharacter)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC";    // 1 + 2 + 3 bytes
    struct Case { size_t limit; size_t kept; };
    // Limit 5 falls inside the three-byte character starting at offset 3, so 3 bytes stay; limit
    // 10 exceeds the text and keeps all 6.
    const Case cases[] = { { 10, 6 }, { 6, 6 }, { 5, 3 }, { 4, 3 }, { 3, 3 }, { 2, 1 }, { 1, 1 }, { 0, 0 } };
    for (const Case& c : cases) EXPECT_EQ(ScriptText::CutUtf8(text.data(), text.size(), c.limit), c.kept) << c.limit;
}
