#pragma once
// A program typed in the G-code editor (and applied with Update) or pasted
// from the clipboard exists only in memory: no file holds it. Before an
// action replaces it (opening or importing a file, closing the program,
// reloading it, importing settings, pasting, exiting) the user is asked:
// Save writes it to a file first, Discard lets it go, Cancel keeps it and
// drops the action. An action nobody in front of the window asked for (the
// command pipe, a second start's hand-over) is refused with the reason
// instead.
//
// Threads: message thread.
#include <juce_core/juce_core.h>
#include <functional>

class UnsavedProgram
{
public:
    /// The loaded program is text no file holds.
    static bool IsHeld();
    /// Runs `replace` at once when no unsaved text is loaded; otherwise
    /// after the user's answer, and only for Save (once the text is
    /// written) or Discard. `action` names what would replace the text, as
    /// the question shows it. Nothing runs while another question is open
    /// or where no window can ask.
    static void AskBeforeReplacing(const juce::String& action, std::function<void()> replace);
    /// Why an action that cannot ask may not replace the program now; empty
    /// when it may.
    static juce::String WhyNotReplaced();
    /// Writes the loaded program to `file` (the old file stays until the
    /// new text is whole); the program is then that file's. False with
    /// `why` when it could not be written.
    static bool SaveTo(const juce::File& file, juce::String& why);
};
