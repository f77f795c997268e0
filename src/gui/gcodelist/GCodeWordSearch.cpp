#include "gui/gcodelist/GCodeWordSearch.h"
#include <algorithm>

namespace
{
/// Where the comment starts: 0 for a "/" line, else the first ";" or "(",
/// the text's length when there is none.
int CommentStart(const juce::String& t)
{
    if (t.startsWithChar('/')) return 0;
    int k = t.length();
    const int semi = t.indexOfChar(';'), paren = t.indexOfChar('(');
    if (semi >= 0) k = std::min(k, semi);
    if (paren >= 0) k = std::min(k, paren);
    return k;
}

bool StartsWord(const juce::String& t, int w)
{
    if (w == 0) return true;
    const juce::juce_wchar before = t[w - 1];
    return !juce::CharacterFunctions::isLetter(before) && before != '_' && before != '<' && before != '#';
}

/// The integer after the letter at w (blanks allowed), -1 when no digits follow
/// or the number goes on with a fraction.
int WordNumber(const juce::String& t, int w, int end)
{
    int i = w + 1;
    while (i < end && t[i] == ' ') ++i;
    int value = 0, digits = 0;
    while (i < end && t[i] >= '0' && t[i] <= '9' && digits < 6)
    {
        value = value * 10 + static_cast<int>(t[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || (i < end && (t[i] == '.' || (t[i] >= '0' && t[i] <= '9')))) return -1;
    return value;
}
}

namespace GCodeWordSearch
{
bool IsCommentLine(const juce::String& t)
{
    return t.startsWithChar('/') || t.containsChar(';') || t.containsChar('(');
}

bool HasToolWord(const juce::String& t)
{
    const int end = CommentStart(t);
    for (int w = 0; w < end; ++w)
    {
        if ((t[w] != 'T' && t[w] != 't') || !StartsWord(t, w)) continue;
        int i = w + 1;
        while (i < end && t[i] == ' ') ++i;
        if (i < end && (juce::CharacterFunctions::isDigit(t[i]) || t[i] == '[' || t[i] == '#')) return true;
    }
    return false;
}

bool HasMWord(const juce::String& t, std::initializer_list<int> codes)
{
    const int end = CommentStart(t);
    for (int w = 0; w < end; ++w)
    {
        if ((t[w] != 'M' && t[w] != 'm') || !StartsWord(t, w)) continue;
        const int n = WordNumber(t, w, end);
        for (int c : codes)
            if (n == c) return true;
    }
    return false;
}
}
