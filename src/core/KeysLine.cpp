#include "core/KeysLine.h"
#include <algorithm>
#include <string>

namespace KeysLine
{
namespace
{
// Every step works on the characters as an array and makes each string once:
// indexing or appending to a framework string one character at a time costs
// time in its length, and a long line in the file made the start quadratic.
using Chars = std::u32string;

Chars CharsOf(const juce::String& text)
{
    Chars chars;
    chars.reserve((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p) chars += (char32_t) *p;
    return chars;
}

juce::String StringOf(const Chars& chars, size_t from = 0, size_t to = Chars::npos)
{
    to = std::min(to, chars.size());
    if (from >= to) return {};
    const Chars part = chars.substr(from, to - from);
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::CharPointer_UTF32::CharType*>(part.c_str())));
}

bool Escapable(char32_t c) { return c == '"' || c == '\\'; }

juce::String WithoutOneQuotePair(const Chars& text)
{
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return StringOf(text, 1, text.size() - 1);
    return StringOf(text);
}

int64_t LeadingNumber(const juce::String& text)
{
    // Leading digits only, saturating: a key code never needs more than 64 bits.
    uint64_t value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = (uint64_t) (*p - '0');
        if (value > ((uint64_t) INT64_MAX - digit) / 10) return INT64_MAX;
        value = value * 10 + digit;
    }
    return (int64_t) value;
}
}

juce::String Quote(const juce::String& text)
{
    Chars out = U"\"";
    for (char32_t c : CharsOf(text))
    {
        if (Escapable(c)) out += U'\\';
        out += c;
    }
    return StringOf(out + U"\"");
}

juce::String Unquote(const juce::String& text)
{
    const Chars field = CharsOf(text);
    if (field.empty() || field[0] != '"') return WithoutOneQuotePair(field);
    Chars out;
    const size_t n = field.size();
    for (size_t i = 1; i < n; ++i)
    {
        const char32_t c = field[i];
        if (c == '\\' && i + 1 < n && Escapable(field[i + 1]))
        {
            out += field[++i];
            continue;
        }
        if (c == '"') return i == n - 1 ? StringOf(out) : WithoutOneQuotePair(field);
        out += c;
    }
    return WithoutOneQuotePair(field);
}

juce::StringArray SplitOutsideQuotes(const juce::String& text, juce::juce_wchar separator)
{
    const Chars chars = CharsOf(text);
    juce::StringArray parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        const char32_t c = chars[i];
        if (quoted && c == '\\' && i + 1 < chars.size() && Escapable(chars[i + 1]))
        {
            ++i;
            continue;
        }
        if (c == '"') quoted = ! quoted;
        if (c == (char32_t) separator && ! quoted)
        {
            parts.add(StringOf(chars, start, i));
            start = i + 1;
        }
    }
    parts.add(StringOf(chars, start));
    return parts;
}

bool Parse(const juce::String& line, juce::String& path, Binding& binding)
{
    const juce::StringArray halves = SplitOutsideQuotes(line, '=');
    if (halves.size() != 2) return false;
    const juce::StringArray fields = SplitOutsideQuotes(halves[1], '/');
    binding = Binding();
    binding.keyCode = LeadingNumber(fields[0]);
    if (fields.size() > 1) binding.mdiText = Unquote(fields[1]);
    if (fields.size() > 2)
    {
        const juce::String text = fields[2].trim();
        const int64_t magnitude = std::min<int64_t>(LeadingNumber(text.trimCharactersAtStart("-")), INT32_MAX);
        const int pin = (int) (text.startsWithChar('-') ? -magnitude : magnitude);
        binding.inputPin = pin == -1 ? 0 : pin;
    }
    path = halves[0];
    return true;
}

juce::String Line(const juce::String& path, int64_t keyCode, const juce::String& mdiText, int inputPin)
{
    juce::String line = path + "=" + juce::String(keyCode);
    if (mdiText.isNotEmpty() || inputPin != 0) line += "/" + Quote(mdiText);
    if (inputPin != 0 && inputPin != -1) line += "/" + juce::String(inputPin);
    return line + "\n";
}
}
