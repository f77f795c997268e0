#pragma once
// Loading G-code programs into the program store (from the file dialog, a
// dropped file, the command line, the editor or the pipe) and starting their
// preview, and closing them. Nothing while the machine is busy. Message
// thread.
#include <juce_core/juce_core.h>

class ProgramFiles
{
public:
    /// Clears the store and loads the file into it; false when it could not.
    static bool LoadProgramFile(const juce::File& file);
    /// Replaces the loaded program by `text` (lines at line feeds).
    static void LoadProgramText(const juce::String& text);
    /// Empties the store and the preview ("File/Close").
    static void FileClose();
    /// Stops a preview build before the settings it reads change; true when
    /// the store holds a program whose preview is to be built again.
    static bool StopPreview();
    /// Builds the loaded program's preview anew from the store (nothing is
    /// read from its file); nothing while the machine is busy.
    static void RebuildPreview();
};
