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

    /// Whether a line read from the pipe is an emergency stop. Besides the
    /// line "estop" itself: a line whose last read piece (`lastPiece`, the
    /// bytes after another writer's unfinished text) is "estop", and any line
    /// that ends in "estop" except the query "isestop". Another client's half
    /// line ("pos" left without its line end) must not swallow the stop; a
    /// stop taken wrongly only stops the machine.
    bool TakenAsEStop(const juce::String& line, const juce::String& lastPiece);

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
