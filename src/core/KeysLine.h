#pragma once
// One line of the profile's "Keys.txt", shared by the command object (which
// reads the file and writes its defaults) and the shortcuts page (which
// writes it on OK): the command path, "=", the key code in decimal, then
// optionally "/" and the MDI text in double quotes and a further "/" and the
// input pin in decimal.
//
// Inside the quotes a double quote and a backslash are written with a
// backslash before them, so that an MDI text holding quotes, "=" or "/"
// reads back as it was written. A backslash before any other character is
// the character itself, so texts without quotes read as they always did.
//
// Threads: pure functions; any thread.
#include <juce_core/juce_core.h>
#include <cstdint>

namespace KeysLine
{
    /// `text` in double quotes, its quotes and backslashes escaped.
    juce::String Quote(const juce::String& text);

    /// The MDI text of a line's second field: a quoted text unescaped; a text
    /// in one pair of single quotes, or a quoted one with something after its
    /// closing quote (as older files may hold), with that one pair removed.
    juce::String Unquote(const juce::String& field);

    /// Splits at `separator` (an ASCII character) where it stands outside
    /// double quotes (escaped quotes do not count); the quotes stay in the parts.
    juce::StringArray SplitOutsideQuotes(const juce::String& text, juce::juce_wchar separator);

    struct Binding
    {
        int64_t keyCode = 0;
        juce::String mdiText;
        int inputPin = 0;
    };

    /// Reads one line (without its line end) into `path` and `binding`: the
    /// key code from the leading decimal digits (0 when none), the MDI text
    /// unquoted, the pin in decimal (-1 taken as 0); missing parts stay 0 or
    /// empty. False for a line that does not split into path and value.
    bool Parse(const juce::String& line, juce::String& path, Binding& binding);

    /// The whole line, "\n" included.
    juce::String Line(const juce::String& path, int64_t keyCode, const juce::String& mdiText, int inputPin);

    /// Whether `pressed` is the `bound` key with at least its modifiers
    /// (Shift, Ctrl, Alt) held; Shift turns a bound letter into its capital.
    /// Key values as bound: the key code in the low 32 bits, the modifier
    /// flags in the high ones. False for an unbound (0) key.
    bool SameKeyWithMoreModifiers(int64_t bound, int64_t pressed);
}
