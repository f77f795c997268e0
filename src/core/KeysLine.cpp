#include "core/KeysLine.h"
#include <algorithm>
#include <string>

namespace KeysLine
{
namespace
{
// Every step works on the line's UTF-8 bytes and makes each string once.
// Indexing or appending to a framework string one character at a time costs
// time in its length, and a long line in the file made the start quadratic;
// a copy of the line as 32-bit characters for every step cost four times its
// bytes in memory for each. Everything the format looks for is ASCII, and no
// byte of a longer UTF-8 sequence is.
using Chars = std::string;

Chars CharsOf(const juce::String& text)
{
    return Chars(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String StringOf(const Chars& chars, size_t from = 0, size_t to = Chars::npos)
{
    to = std::min(to, chars.size());
    if (from >= to) return {};
    return juce::String::fromUTF8(chars.data() + from, (int) (to - from));
}

bool Escapable(char c) { return c == '"' || c == '\\'; }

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
    const Chars chars = CharsOf(text);
    Chars out;
    out.reserve(chars.size() + 2);
    out += '"';
    for (char c : chars)
    {
        if (Escapable(c)) out += '\\';
        out += c;
    }
    out += '"';
    return StringOf(out);
}

juce::String Unquote(const juce::String& text)
{
    const Chars field = CharsOf(text);
    if (field.empty() || field[0] != '"') return WithoutOneQuotePair(field);
    Chars out;
    const size_t n = field.size();
    out.reserve(n);
    for (size_t i = 1; i < n; ++i)
    {
        const char c = field[i];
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
        const char c = chars[i];
        if (quoted && c == '\\' && i + 1 < chars.size() && Escapable(chars[i + 1]))
        {
            ++i;
            continue;
        }
        if (c == '"') quoted = ! quoted;
        if (separator < 0x80 && c == (char) separator && ! quoted)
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

bool SameKeyWithMoreModifiers(int64_t bound, int64_t pressed)
{
    if (bound == 0) return false;
    const int boundMods = (int) ((bound >> 32) & 7), pressedMods = (int) ((pressed >> 32) & 7);
    if ((pressedMods & boundMods) != boundMods) return false;
    const auto code = [](int64_t k) { return (juce::juce_wchar) (uint32_t) (k & 0xffffffff); };
    const juce::juce_wchar b = code(bound), p = code(pressed);
    if (b == p) return true;
    return b < 0x10000 && p < 0x10000 && juce::CharacterFunctions::isLetter(b)
        && juce::CharacterFunctions::toLowerCase(b) == juce::CharacterFunctions::toLowerCase(p);
}
}
