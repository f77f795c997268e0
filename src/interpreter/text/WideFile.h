#pragma once
// C-file helpers of the interpreter's file readers and writers: wide paths are
// converted to UTF-8 (at most 4,095 bytes) before opening.

#include <juce_core/juce_core.h>
#include <cstdio>

namespace Interpreter
{
    /// fopen of a wide path; a mode that only reads opens regular files only
    /// (see OpenFileForMode).
    FILE* OpenWideFile(const wchar_t* path, const char* mode);
    /// fopen, except that a mode that only reads ("r", "rb") opens a regular
    /// file only and never waits: a FIFO, a device or a folder gives null.
    FILE* OpenFileForMode(const char* utf8Path, const char* mode);
    bool WideFileExists(const wchar_t* path);
    bool FileExists(const char* utf8Path);
    FILE* OpenCFile(const juce::String& path, const juce::String& mode);
    /// The UTF-8 form of a wide path into a buffer of 4,096 bytes; false when
    /// the path is empty or does not fit.
    bool WidePathToUtf8(const wchar_t* path, char (&buffer)[4096]);
}
