#pragma once
// The profile's "Keys.txt": one binding a line, the command path, "=", the
// key code, then optionally "/" and the MDI text in double quotes and a
// further "/" and the input pin. Reading is forgiving (a malformed line is
// skipped, a later line for the same path wins); writing goes through a
// temporary file so that a failed write keeps the old bindings.
//
// Threads: pure functions and file access; any thread (the command object
// uses them on the message thread while it is built).
#include "command/dispatch/CommandItem.h"
#include <juce_core/juce_core.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KeysFile
{
    /// Bindings keyed by the full command path, "@" characters included.
    using KeyMap = std::unordered_map<juce::String, KeyBinding>;

    /// The file's name in the profile folder.
    constexpr const char* fileName = "Keys.txt";

    /// Enters every valid line of `text` into `map`. Lines end at "\n", "\r"
    /// or "\r\n"; "=" and "/" inside double quotes do not split.
    /// `skipped` (when given) gets "line <n>: <what was wrong>" for each
    /// line that holds something but was not read.
    void Parse(const juce::String& text, KeyMap& map, juce::StringArray* skipped = nullptr);

    /// One line in the file's format, "\n" included.
    juce::String LineOf(const juce::String& path, const KeyBinding& binding);

    /// True when the binding is worth a line: a key, an MDI text or a pin.
    bool IsWritten(const KeyBinding& binding);

    /// The built-in binding of command `id`; all zero and empty for most ids.
    KeyBinding DefaultOf(int id);

    /// The built-in bindings with their paths, in id order.
    std::vector<std::pair<juce::String, KeyBinding>> Defaults();

    /// The text of a new file of built-in bindings, in id order.
    juce::String DefaultText();

    enum class LoadResult { Read, Unreadable, WroteDefaults, DefaultsNotWritten };

    /// Reads `file` into `map`. A missing file gets the built-in bindings,
    /// which go into `map` and, when it can be created, into the file; so
    /// does an Unreadable one (kept as it is), also one that is empty or none
    /// of whose lines can be read: `why` (when given) says why ("a FIFO, not
    /// a regular file", "it is empty", the system's reason). `skipped` as
    /// Parse's, a line with a NUL byte among them. The emergency stop always
    /// ends with a key (its default unless the file gives it one) that no
    /// other binding has.
    LoadResult Load(const juce::File& file, KeyMap& map, juce::String* why = nullptr,
                    juce::StringArray* skipped = nullptr);

    /// Load, with what it could not do, and why, and the bindings the
    /// emergency stop's key rule refused, kept for TakeProblems: the start
    /// reads the file before its window is there to show it, and says them.
    LoadResult LoadAndReport(const juce::File& file, KeyMap& map);
    /// What the last LoadAndReport could not do; emptied by the call.
    juce::StringArray TakeProblems();

    /// Replaces `file` with `text` through a temporary file; false (old file
    /// kept) when it cannot be written.
    bool Save(const juce::File& file, const juce::String& text);
}
