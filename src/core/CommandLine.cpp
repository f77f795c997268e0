/*
 * Handles the command line both as joined text, searched for a settings file, and as a list of
 * separate arguments, filtered and joined again. The index that ends the search is where the file
 * name is then cut out backwards.
 */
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
        // Resumes one character on, so in a.settings.old/b.settings the match at 1 is passed over
        // and the later one is found.
        from = i + 1;
    }
}

juce::String SettingsFileOf(const juce::String& line, int end)
{
    if (end < 0 || end > line.length()) return {};
    if (end < line.length() && line[end] == '"')
    {
        // The text searched stops before the closing quote, so the last quote in it is the opening
        // one.
        const int open = line.substring(0, end).lastIndexOfChar('"');
        return line.substring(open + 1, end);
    }
    int from = end;
    while (from > 0 && !juce::CharacterFunctions::isWhitespace(line[from - 1])) --from;
    return line.substring(from, end);
}

bool IsProfileSwitch(const juce::String& a)
{
    return a.equalsIgnoreCase("/P") || a.equalsIgnoreCase("-P") || a.equalsIgnoreCase("profile");
}

juce::StringArray WithoutProfileSwitches(const juce::StringArray& arguments)
{
    juce::StringArray rest;
    for (int i = 0; i < arguments.size(); ++i)
    {
        // Steps over the profile name too; a switch in last place simply ends the loop.
        if (IsProfileSwitch(arguments[i])) ++i;
        else rest.add(arguments[i]);
    }
    return rest;
}

juce::String Join(const juce::StringArray& arguments)
{
    juce::StringArray quoted;
    for (const juce::String& a : arguments)
        quoted.add(a.containsChar(' ') && !a.isQuotedString() ? a.quoted('"') : a);
    return quoted.joinIntoString(" ");
}
}
