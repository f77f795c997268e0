#pragma once
// Hands a second start's command line to the instance that is already
// running, through that instance's command pipe. The framework's own way of
// doing so delivers nothing on this platform, so the second start decides
// here what the running instance would make of the line (see
// PipeLineFor) and hands it over as one pipe line, "handover", with its
// process id: the running instance answers with what it did (opened the
// file, could not open it and why) through a FIFO of the second start's own,
// so the second start's message and exit code tell the truth.
//
// Only a FIFO of this user is ever written to: the line may name files and
// carry machine commands. Every wait is bounded.
//
// Threads: any; used by the second start before it ends.
#include "command/startup/StartCommandLine.h"
#include <juce_core/juce_core.h>

class CommandLineForwarder
{
public:
    /// What the running instance is handed: a settings file by its absolute
    /// path in double quotes, with the text that follows it; an existing file (a relative path is taken
    /// against `workingFolder`, the second start's) by its absolute path in
    /// double quotes; any other line as it is. Sets `line` (empty: nothing to
    /// hand over) and answers true; false with `why` for a line the pipe
    /// cannot carry faithfully (a line break, a text too long for one pipe
    /// write, characters the pipe's code page does not have).
    static bool PipeLineFor(const juce::String& commandLine, const juce::File& workingFolder, juce::String& line,
                            juce::String& why);

    /// Writes `line` and a line feed to `<folder>/<name>_in` in one write.
    /// Waits at most `timeoutMs` for the FIFO to exist and have a reader (an
    /// instance still starting up creates it a moment later). False with
    /// `why` when it did not get there: no FIFO, no reader, not this user's
    /// FIFO, or the write did not go through whole.
    static bool Send(const juce::File& folder, const juce::String& name, const juce::String& line, int timeoutMs,
                     juce::String& why);

    enum class Result { Answered, NotSent, NoAnswer };

    /// Hands `text` (from PipeLineFor) to the instance that reads the pipe
    /// `name` in `folder` as a "handover " line and waits at most
    /// `answerMs` for its outcome, which comes back through a FIFO of this
    /// process's own beside the pipe (removed again before this returns).
    static Result HandOver(const juce::File& folder, const juce::String& name, const juce::String& text,
                           int timeoutMs, int answerMs, StartCommandLine::Outcome& outcome, juce::String& why);

    /// The second start's whole hand-over of its arguments: the profile
    /// switches are left out (the running instance keeps its profile), then
    /// PipeLineFor with the current folder and HandOver to the application's
    /// pipe "Vantrello" in CommandPipe::DefaultFolder(). Nothing to hand over
    /// is Answered with the outcome Nothing.
    static Result Forward(const juce::StringArray& arguments, StartCommandLine::Outcome& outcome, juce::String& why);

    /// The longest line handed over: one write of a FIFO up to this size is
    /// never mixed with another client's.
    static constexpr int maxLineBytes = 4000;
    static constexpr int forwardTimeoutMs = 3000;
    /// How long a second start waits for the running instance's answer.
    static constexpr int answerTimeoutMs = 10000;
};
