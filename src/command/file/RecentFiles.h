#pragma once
// The recent-files list (RecentFilesList, at most "fileRecentSize" entries)
// behind "File/Recent Files" and "File/Open Last File": commands 6.. carry
// its paths as their texts. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class Command;
class FileHandlers;

class RecentFiles
{
public:
    RecentFiles(Command& command, FileHandlers& files) : command(command), files(files) {}
    /// The rows of "File/Open Last File" and the recent entries (6..105).
    void AddHandlers(CommandHandlerTable& table);

    /// Puts `path` first in the recent files (no duplicate, at most
    /// "fileRecentSize" entries), makes it "fileLastOpen" and renames the
    /// menu entries.
    void AddRecentFile(const juce::String& path);
    /// "File/Open Last File": the first recent file, unless it is a settings file.
    void OpenLastFile();
    /// Recent entry n (command 6 + n); an entry whose file vanished is dropped.
    void OpenRecentFile(int n);

private:
    Command& command;
    FileHandlers& files;
};
