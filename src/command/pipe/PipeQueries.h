#pragma once
// The pipe's queries ("pos", "posmachinex", "isestop", "input3", "linecount",
// ...): answers from the controller's last status, the engine's control word,
// the interpreter and the program store. Any thread; a work position is
// converted as the position panel converts it (WorkReadout).
#include <juce_core/juce_core.h>
#include <string>

class PipeQueries
{
public:
    /// The answer to a query line, ending with "\n"; empty when the line is
    /// no query.
    static std::string Answer(const juce::String& line);
    /// Whether the line is a query (without answering it).
    static bool IsQuery(const juce::String& line);
};
