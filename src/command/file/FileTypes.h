#pragma once
// What kind of file a name is, and the file dialog every file command uses
// (open, import, export, settings files, backups).
#include <juce_core/juce_core.h>
#include <vector>

class FileTypes
{
public:
    /// File types and file dialog kinds share their numbers.
    enum FileType
    {
        FileGCode = 0, FileDXF = 2, FileHPGL = 3, FileGerber = 4, FileNCDrill = 5, FileCSV = 6,
        FileSettings = 1001,
    };
    /// The type of a file from its extension, letter case ignored; 0 (G-code)
    /// for an unknown extension or none.
    static int GetFileType(const juce::File& file);
    /// The dialog filter of a kind ("description|patterns|..."), and its
    /// default extension ("" for kind 0). Unknown kinds give kind 0's.
    static juce::String GetBrowseFilter(int kind);
    /// One entry of a filter: its description and its ";"-separated patterns.
    struct Choice
    {
        juce::String description, patterns;
    };
    /// The description|patterns pairs of a filter, in its order (the first is
    /// the one a dialog starts with).
    static std::vector<Choice> ChoicesOf(const juce::String& filter);
    static juce::String GetDefaultExtension(int kind);
    /// `chosen` with the kind's default extension appended when its name has
    /// no ".", else unchanged.
    static juce::File WithDefaultExtension(const juce::File& chosen, int kind);
    /// The file dialog of a kind; a default File when cancelled. The
    /// program's own dialog (not the desktop's) offers the kind's types as a
    /// choice when it opens a file. Shows the
    /// main window's busy overlay while open and restores it to what it was.
    /// Message thread.
    static juce::File BrowseFile(int kind, const juce::File& initial, bool save);
};
