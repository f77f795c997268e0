#pragma once
// Loading G-code programs into the program store (from the file dialog, a
// dropped file, the command line, the editor or the pipe) and starting their
// preview, and closing them. Nothing while the machine is busy. Message
// thread.
#include <juce_core/juce_core.h>

class ProgramFiles
{
public:
    /// Loads the file in place of the loaded program. The file is read
    /// whole first: one that cannot be read (not there, not a regular file,
    /// a NUL byte, a line too long) leaves the loaded program, its file name
    /// and its preview as they were, and `why` says why not; false then.
    static bool LoadProgramFile(const juce::File& file, juce::String& why);
    /// The same; a failure is told in the window's log and status line.
    static bool LoadProgramFile(const juce::File& file);
    /// Replaces the loaded program by `text` (lines at line feeds). A text
    /// that cannot be taken whole leaves the loaded program as it was, and
    /// the log and the status line say why; false then (and while busy).
    static bool LoadProgramText(const juce::String& text);
    /// Empties the store and the preview ("File/Close").
    static void FileClose();
    /// Stops a preview build before the settings it reads change; true when
    /// the store holds a program whose preview is to be built again.
    static bool StopPreview();
    /// Builds the loaded program's preview anew from the store (nothing is
    /// read from its file); nothing while the machine is busy.
    static void RebuildPreview();
};
