// The recent-files list behind "File/Recent Files" and "File/Open Last File".
#include "command/file/RecentFiles.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/FileHandlers.h"
#include "command/file/FileTypes.h"
#include "command/file/SettingsText.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

namespace
{
constexpr int firstRecentId = CommandId::RecentFirst;
constexpr int recentSlots = CommandId::RecentLast - CommandId::RecentFirst + 1;

// Commands 6.. show the list's paths; the menu lists as many as it holds.
void RenameRecentItems(Command& command)
{
    for (int i = 0; i < RecentFilesList.size() && i < recentSlots; ++i)
        command.SetItemText(firstRecentId + i, RecentFilesList[i]);
}
}

void RecentFiles::AddRecentFile(const juce::String& path)
{
    if (path.isEmpty()) return;
    SettingsText::CopyText(SettingsDataInstance.fileLastOpen, path);
    RecentFilesList.removeString(path, false);
    RecentFilesList.insert(0, path);
    const int size = juce::jlimit(0, recentSlots, SettingsDataInstance.fileRecentSize);
    while (RecentFilesList.size() > size) RecentFilesList.remove(RecentFilesList.size() - 1);
    RenameRecentItems(command);
}

void RecentFiles::OpenLastFile()
{
    if (Command::IsMachineBusy() || RecentFilesList.isEmpty()) return;
    const juce::File first(RecentFilesList[0]);
    // A settings file is never reopened by this shortcut: that would replace
    // the whole profile's settings without the user choosing it.
    if (juce::File::isAbsolutePath(RecentFilesList[0]) && first.existsAsFile()
        && FileTypes::GetFileType(first) != FileTypes::FileSettings)
        files.OpenFile(first);
    else
        command.RefreshAll();
}

void RecentFiles::OpenRecentFile(int n)
{
    if (Command::IsMachineBusy()) return;
    if (n < 0 || n >= RecentFilesList.size())
    {
        command.RefreshAll();
        return;
    }
    const juce::String path = RecentFilesList[n];
    if (juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile())
    {
        files.OpenFile(juce::File(path));
        return;
    }
    RecentFilesList.remove(n);
    RenameRecentItems(command);
    command.RefreshAll();
}

void RecentFiles::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::FileOpenLast, [this](const CommandCall&) { OpenLastFile(); });
    t.Add(C::RecentFirst, C::RecentLast, [this](const CommandCall& c) { OpenRecentFile(c.id - C::RecentFirst); });
}
