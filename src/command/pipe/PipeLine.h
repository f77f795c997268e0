#pragma once
// Matching of the external text lines that change the machine, the program or
// the window: the keyword, its argument, and the command whose enabled flag
// decides whether the action is posted. Queries are not matched here.
//
// Threads: pure functions; any thread (the command thread calls them).
#include <juce_core/juce_core.h>

namespace PipeLine
{
    enum class Keyword { None, EStop, Start, Stop, Pause, Open, GCode, Close, Exit, Show, Hide, Mdi, HandOver };

    struct Match
    {
        Keyword keyword = Keyword::None;
        /// For "open ", "gcode " and "mdi ": the text after the keyword with
        /// the double quotes at its start and end removed. For "handover "
        /// (a second start's command line, see StartCommandLine::HandOver):
        /// the text after the keyword as it is.
        juce::String argument;
    };

    /// The keyword a whole line names. Plain keywords must equal the line and
    /// keywords with a trailing blank are prefixes; case matters.
    Match MatchLine(const juce::String& line);

    /// A line as the pipe reads it: without its line end ("\n" or "\r\n")
    /// and without the blanks and tabs around it.
    juce::String Trimmed(const juce::String& line);

    /// Whether a (trimmed) line is an emergency stop: "estop" in any letter
    /// case, and any line that ends in it except the query "isestop". The
    /// pipe cannot tell its writers apart, so another client's half line
    /// ("pos" left without its line end) must not swallow the stop; a stop
    /// taken wrongly only stops the machine, one lost does not.
    bool IsEStop(const juce::String& line);

    /// The command id whose enabled flag the keyword needs; -1 for none.
    int RequiredCommand(Keyword keyword);

    /// The program a "gcode " argument stands for: each "|" and each "\\"
    /// starts a new line (clients of the protocol send either). A backslash
    /// meant as part of a text (a path in a comment) cannot be sent this way.
    juce::String ProgramText(const juce::String& argument);

    /// The file an "open " argument names: absolute, or relative to the
    /// working folder.
    juce::File FileOf(const juce::String& argument);
}
