#include "core/CommandLine.h"

namespace CommandLine
{
int FindSettingsReference(const juce::String& line)
{
    const juce::String word(".settings");
    for (int from = 0;;)
    {
        int i = line.indexOfIgnoreCase(from, word);
        if (i < 0) return -1;
        int end = i + word.length();
        if (end >= line.length() || juce::CharacterFunctions::isWhitespace(line[end]) || line[end] == '"')
            return end;
        from = i + 1;
    }
}
}
