#pragma once
// The script files of the machine commands in the profile's "Scripts" folder:
// the name rule that maps a menu path to a file, reading (UTF-16 with a
// byte-order mark, otherwise UTF-8) and writing (UTF-8 without a mark, CR LF
// line ends, through a temporary file renamed into place so a failed write
// never leaves a half-written script behind).
//
// Threads: no state; any thread, but the files are the user's, so callers keep
// to the message thread as the command handlers do.
#include <juce_core/juce_core.h>

namespace ScriptFiles
{
    /// The file name ("_Home.gcode") that the menu path maps to.
    juce::String FileNameOf(const juce::String& path);
    /// The script file of `path` in `profileFolder`'s "Scripts" folder.
    juce::File FileOf(const juce::File& profileFolder, const juce::String& path);

    enum class ReadState
    {
        Missing,     ///< no file (or a folder in its place): the default applies
        Read,        ///< the text was read (it may be empty)
        Unreadable,  ///< the file exists but could not be read
    };

    struct ReadResult
    {
        ReadState state = ReadState::Missing;
        juce::String text;
        juce::String why;   ///< why an unreadable file was not read
    };

    /// Reads the whole file as text.
    ReadResult Read(const juce::File& file);
    /// Decodes file bytes: UTF-16 (either byte order) after its mark,
    /// otherwise UTF-8 with a leading mark skipped.
    juce::String Decode(const juce::MemoryBlock& bytes);

    /// The bytes a text is stored as: UTF-8, every line feed as CR LF.
    std::string Encode(const juce::String& text);

    /// Writes `text` to `file` unless `overwrite` is false and the file exists
    /// as a file (true then, nothing written). Creates the parent folder when
    /// missing. False with `error` set when the folder or the file cannot be
    /// written; an existing file is then left as it was.
    bool Write(const juce::File& file, const juce::String& text, bool overwrite, juce::String* error = nullptr);
}
