#include "core/QuotedText.h"
#include <cstring>

namespace QuotedText
{
std::vector<juce::String> Split(const juce::String& text, const char* separators, bool* unclosedQuote)
{
    // One pass over the UTF-8 bytes, each part made once. A part built a
    // character at a time as a framework string costs time in its length for
    // every character, so one long line in a file made its reading quadratic.
    // The quote and the separators are ASCII, and no byte of a longer UTF-8
    // sequence is.
    const char* const bytes = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();
    std::vector<juce::String> parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = bytes[i];
        if (c == '"') quoted = ! quoted;
        if (! quoted && (c & 0x80) == 0 && std::strchr(separators, c) != nullptr)
        {
            parts.push_back(juce::String::fromUTF8(bytes + start, (int) (i - start)));
            start = i + 1;
        }
    }
    parts.push_back(juce::String::fromUTF8(bytes + start, (int) (size - start)));
    if (unclosedQuote != nullptr) *unclosedQuote = quoted;
    return parts;
}
}
