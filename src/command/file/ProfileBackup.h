#pragma once
// The profile backup: one zip file holding every file of the profile folder
// (under its path relative to the folder), the loaded program's source file
// as "Data/Src/<name>", the program store's text as "Data/gcode.txt", and
// the generated texts (parameters, transformation, reports) under their
// own names.
//
// The archive is written to a temporary file beside the target and renamed
// into place only when complete, so a failed backup leaves no partial zip and
// an older backup of the same name stays as it was.
//
// Threads: no state; the command calls it on the message thread.
#include <juce_core/juce_core.h>

namespace ProfileBackup
{
    struct Contents
    {
        juce::File profileFolder;  ///< a default File: no profile files
        juce::File programFile;    ///< added when it exists as a file
        juce::String programText;  ///< "Data/gcode.txt"
        /// Further entries: name in the archive and UTF-8 text, in order.
        juce::StringPairArray generated;
    };
    /// Writes the archive to `target`; `progress` (may be null) receives the
    /// writer's fraction. False with `error` set when it could not be written.
    bool Write(const Contents& contents, const juce::File& target, juce::String& error, double* progress = nullptr);
}
