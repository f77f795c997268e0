/*
 * Checks that QuotedText::Split cuts a text at any of the given separator characters, except
 * inside double quotes, and reports a quote left open.
 */
#include "core/QuotedText.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Gives the parts back as UTF-8 bytes, so the cases can be compared as plain strings; unclosed is
// passed on as it is, null included.
std::vector<std::string> Parts(const char* utf8, const char* separators, bool* unclosed = nullptr)
{
    std::vector<std::string> out;
    for (const juce::String& p : QuotedText::Split(juce::String::fromUTF8(utf8), separators, unclosed))
        out.push_back(p.toStdString());
    return out;
}
}

TEST(QuotedText, SplitsOnlyOutsideQuotesAndKeepsTheQuotes)
{
    struct { const char* text; const char* separators; std::vector<std::string> parts; bool unclosed; } cases[] = {
        { "", " ", { "" }, false },
        { "a b  c", " ", { "a", "b", "", "c" }, false },
        { "named _x 3 \"X: a b\"", " ", { "named", "_x", "3", "\"X: a b\"" }, false },
        { "\"a=b\"=c", "=", { "\"a=b\"", "c" }, false },
        { "x\ty z", " \t", { "x", "y", "z" }, false },
        // Characters of more than one byte pass whole, in quotes and out.
        { "\xc3\xa9t\xc3\xa9|\"\xe2\x82\xac|\xf0\x9f\x94\xa7\"|\xef\xbb\xbf", "|", { "\xc3\xa9t\xc3\xa9", "\"\xe2\x82\xac|\xf0\x9f\x94\xa7\"", "\xef\xbb\xbf" }, false },
        { "a \"b c", " ", { "a", "\"b c" }, true },
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected flag, so a Split that never wrote it would fail.
        bool unclosed = ! c.unclosed;
        EXPECT_EQ(Parts(c.text, c.separators, &unclosed), c.parts) << c.text;
        EXPECT_EQ(unclosed, c.unclosed) << c.text;
    }
}
