#pragma once
// Hands a second start's command line to the instance that is already
// running, through that instance's command pipe. The framework's own way of
// doing so delivers nothing on this platform, so the second start decides
// here what the running instance would make of the line (see
// PipeLineFor) and writes it as one ordinary pipe line: the pipe's protocol
// is not extended.
//
// Only a FIFO of this user is ever written to: the line may name files and
// carry machine commands. Every wait is bounded.
//
// Threads: any; used by the second start before it ends.
#include <juce_core/juce_core.h>

class CommandLineForwarder
{
public:
    /// The pipe line that does what the running instance does with its own
    /// command line: after a settings reference, the text that follows it;
    /// an existing file (a relative path is taken against `workingFolder`,
    /// the second start's) is opened by its absolute path; any other line
    /// goes as it is. Sets `line` (empty: nothing to hand over) and answers
    /// true; false with `why` for a line the pipe cannot carry faithfully
    /// (a line break, a text too long for one pipe write, characters the
    /// pipe's code page does not have).
    static bool PipeLineFor(const juce::String& commandLine, const juce::File& workingFolder, juce::String& line,
                            juce::String& why);

    /// Writes `line` and a line feed to `<folder>/<name>_in` in one write.
    /// Waits at most `timeoutMs` for the FIFO to exist and have a reader (an
    /// instance still starting up creates it a moment later). False with
    /// `why` when it did not get there: no FIFO, no reader, not this user's
    /// FIFO, or the write did not go through whole.
    static bool Send(const juce::File& folder, const juce::String& name, const juce::String& line, int timeoutMs,
                     juce::String& why);

    /// The second start's whole hand-over: PipeLineFor with the current
    /// folder, then Send to the application's pipe "Vantrello" in
    /// CommandPipe::DefaultFolder(). True also when there was nothing to
    /// send; `sent` tells whether a line went.
    static bool Forward(const juce::String& commandLine, bool& sent, juce::String& why);

    /// The longest line handed over: one write of a FIFO up to this size is
    /// never mixed with another client's.
    static constexpr int maxLineBytes = 4000;
    static constexpr int forwardTimeoutMs = 3000;
};
