#include "core/KeysLine.h"
#include <algorithm>

namespace KeysLine
{
namespace
{
bool Escapable(juce::juce_wchar c) { return c == '"' || c == '\\'; }

juce::String WithoutOneQuotePair(const juce::String& text)
{
    if (text.length() >= 2)
    {
        const juce::juce_wchar first = text[0];
        if ((first == '"' || first == '\'') && text.getLastCharacter() == first)
            return text.substring(1, text.length() - 1);
    }
    return text;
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
    juce::String out("\"");
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (Escapable(*p)) out += "\\";
        out += juce::String::charToString(*p);
    }
    return out + "\"";
}

juce::String Unquote(const juce::String& field)
{
    if (! field.startsWithChar('"')) return WithoutOneQuotePair(field);
    juce::String out;
    const int n = field.length();
    for (int i = 1; i < n; ++i)
    {
        const juce::juce_wchar c = field[i];
        if (c == '\\' && i + 1 < n && Escapable(field[i + 1]))
        {
            out += juce::String::charToString(field[++i]);
            continue;
        }
        if (c == '"') return i == n - 1 ? out : WithoutOneQuotePair(field);
        out += juce::String::charToString(c);
    }
    return WithoutOneQuotePair(field);
}

juce::StringArray SplitOutsideQuotes(const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    juce::String current;
    bool quoted = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (quoted && c == '\\')
        {
            auto next = p + 1;
            if (! next.isEmpty() && Escapable(*next))
            {
                current += juce::String::charToString(c);
                current += juce::String::charToString(*next);
                p = next;
                continue;
            }
        }
        if (c == '"') quoted = ! quoted;
        if (c == separator && ! quoted)
        {
            parts.add(current);
            current.clear();
            continue;
        }
        current += juce::String::charToString(c);
    }
    parts.add(current);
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
