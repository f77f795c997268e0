#pragma once
// What the running program makes of a start's command line: its own at start,
// and one that a second start hands over through the command pipe. A second
// start's settings file is loaded as File > Open loads one (its own start's
// chose the profile); the text that follows it goes to the pipe's line handling;
// an existing file is opened; any other text goes to the line handling whole,
// and when that knows no such line either, it named a file that is not there.
// A file that cannot be opened now (a program runs, a dialog is open) is
// not dropped without a word: the window says so, with the reason, and so
// does the outcome, which a second start reports as its own result. So is a
// file that is not there, or a FIFO or a device in its place.
//
// Threads: message thread.
#include <juce_core/juce_core.h>

class Command;

namespace StartCommandLine
{
    struct Outcome
    {
        enum class Kind { Nothing, Handed, Opened, NotOpened, SettingsLoaded, SettingsNotLoaded };
        Kind kind = Kind::Nothing;
        /// Opened, SettingsLoaded: the file's path. NotOpened,
        /// SettingsNotLoaded: the path, ": " and the reason.
        juce::String detail;

        /// One line (no line end) for the second start, and back.
        juce::String Encode() const;
        static bool Decode(const juce::String& text, Outcome& outcome);
    };

    /// Handles `commandLine` (profile switches already removed). With
    /// `openLater` the file is opened by a posted call (the program's own
    /// command line, before the message loop runs); otherwise at once.
    Outcome Handle(Command& command, const juce::String& commandLine, bool openLater);

    /// The pipe's "handover " line: `argument` is the second start's process
    /// id, a blank and its command line. Handles the command line and writes
    /// the outcome to that start's reply FIFO "Vantrello_reply_<id>" in
    /// `pipeFolder` (only a FIFO of this user, never waiting: the second
    /// start reads it already). False when the argument is malformed.
    bool HandOver(Command& command, const juce::String& argument, const juce::File& pipeFolder);
    /// Answers a "handover " line without handling it: nothing of its
    /// command line is done, and the second start is told `why`.
    void RefuseHandOver(const juce::String& argument, const juce::File& pipeFolder, const juce::String& why);

    /// The reply FIFO of the second start with process id `id`.
    juce::File ReplyFifo(const juce::File& pipeFolder, int id);
}
