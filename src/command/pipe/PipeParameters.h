#pragma once
// "param " lines of the pipe, and every other reach from outside into the
// interpreter's numbered (1..5000) and named parameters: writes and reads run
// on the motion engine's thread, between two of its lines, never beside it.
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
    /// Reads a parameter as "param " with a name alone answers it: 0 without
    /// an interpreter, NaN when the engine did not take the read in time.
    static double Read(const juce::String& name);
    /// The rest of a "param " line: "name=value" writes and answers nothing,
    /// "name" answers the value ("%lf" and "\n"); anything else is ignored
    /// (empty).
    static std::string AnswerLine(const juce::String& rest);
};
