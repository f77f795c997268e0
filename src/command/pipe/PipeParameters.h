#pragma once
// "param " lines of the pipe, and every other reach from outside into the
// interpreter's numbered (1..5000) and named parameters: writes and reads run
// on the motion engine's thread, between two of its lines, never beside it.
// The pipe's writes do not wait for that thread: they are gathered and handed
// over together (a later write of the same parameter replacing the value of
// an earlier one not yet taken), so a flood of them costs the engine one task
// per turn, and the pipe no wait per line. Every read (and every other piece
// of work of the pipe on the engine thread) first takes the gathered writes:
// a read answers what was written before it.
// Any thread.
#include <juce_core/juce_core.h>
#include <string>

class PipeParameters
{
public:
    /// Writes a parameter; on the motion engine's thread when it runs, so the
    /// interpreter never sees it mid-line. Nothing without an interpreter or
    /// for a name that names none.
    static void Write(const juce::String& name, double value);
    /// Writes as Write does, but never waits for the engine thread: the write
    /// is gathered and handed over with the others (see above). False when
    /// it was dropped: pendingWriteLimit parameters already wait for a held-up
    /// engine thread (counted for TakeDroppedWrites).
    static bool WriteQueued(const juce::String& name, double value);
    /// Applies the gathered writes now; on the engine thread (or without one).
    static void ApplyQueuedWrites();
    /// Parameters whose gathered writes may wait for the engine thread.
    static constexpr size_t pendingWriteLimit = 10000;
    /// Writes dropped since the last call (and resets the count).
    static size_t TakeDroppedWrites();
    /// Reads a parameter as "param " with a name alone answers it: 0 without
    /// an interpreter, NaN when the engine did not take the read in time.
    static double Read(const juce::String& name);
    /// The rest of a "param " line: "name=value" writes and answers nothing,
    /// "name" answers the value ("%lf" and "\n"). A write WhyNotTaken
    /// refuses is ignored (empty); a question it refuses is answered with
    /// RefusalAnswer.
    static std::string AnswerLine(const juce::String& rest);
    /// Whether the line is a "param " line ("param" alone too, its blank
    /// trimmed: a question without a name).
    static bool IsLine(const juce::String& line);
    /// Whether the rest of a "param " line asks for a value (it holds no
    /// "="), so that it is answered whatever becomes of it.
    static bool IsQuery(const juce::String& rest);
    /// The answer to a question that is refused: one line, "error: " and
    /// the reason. No value a number is read from begins so.
    static std::string RefusalAnswer(const juce::String& why);
    /// Cuts the rest of a "param " line into the parameter's name and, for a
    /// write, the value's text. False when it names no parameter (an empty
    /// name) or holds more than one "=".
    static bool Parse(const juce::String& rest, juce::String& name, juce::String& value, bool& write);
    /// Why the rest of a "param " line is not taken; empty when it is. A
    /// name or a value is taken only when it is read whole, and a name only
    /// in the one spelling that reaches what a program reads: a numbered
    /// parameter by its digits alone (1..5000: "100" for #100), a named one
    /// by its name alone, beginning with a letter or "_" ("_x" for #<_x>);
    /// a value is one finite decimal number.
    static juce::String WhyNotTaken(const juce::String& rest);
};
