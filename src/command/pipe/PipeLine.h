#pragma once
// Matching of the external text lines that change the machine, the program or
// the window: the keyword, its argument, and the command whose enabled flag
// decides whether the action is posted. Queries are not matched here.
//
// Threads: pure functions; any thread (the command thread calls them).
#include <juce_core/juce_core.h>

namespace PipeLine
{
    enum class Keyword { None, EStop, Start, Stop, Pause, Open, GCode, Close, Exit, Show, Hide, Mdi };

    struct Match
    {
        Keyword keyword = Keyword::None;
        /// For "open ", "gcode " and "mdi ": the text after the keyword with
        /// the double quotes at its start and end removed.
        juce::String argument;
    };

    /// The keyword a whole line names. Plain keywords must equal the line and
    /// keywords with a trailing blank are prefixes; case matters.
    Match MatchLine(const juce::String& line);

    /// The command id whose enabled flag the keyword needs; -1 for none.
    int RequiredCommand(Keyword keyword);

    /// The program a "gcode " argument stands for: each "|" starts a new line.
    /// Backslashes stay: they belong to paths in comments and file names.
    juce::String ProgramText(const juce::String& argument);

    /// The file an "open " argument names: absolute, or relative to the
    /// working folder.
    juce::File FileOf(const juce::String& argument);
}
