// The recent-files list behind "File/Recent Files" and "File/Open Last File".
#include "command/file/RecentFiles.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/FileHandlers.h"
#include "command/file/FileTypes.h"
#include "command/file/OpenRefusal.h"
#include "command/file/SettingsText.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"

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

namespace
{
// Why the recent entry `path` names no file any more; empty when a file is
// there (which the opening itself may still refuse, and say why).
juce::String WhyGone(const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path)) return Translation::Tr("it is no full path of a file");
    bool exists = false;
    const juce::String why = OpenRefusal::WhyNot(juce::File(path), &exists);
    return exists && !juce::File(path).isDirectory() ? juce::String() : why;
}
}

void RecentFiles::OpenLastFile()
{
    if (Command::IsMachineBusy() || RecentFilesList.isEmpty()) return;
    const juce::String path = RecentFilesList[0];
    const juce::String gone = WhyGone(path);
    // A settings file is never reopened by this shortcut: that would replace
    // the whole profile's settings without the user choosing it.
    if (gone.isEmpty() && FileTypes::GetFileType(juce::File(path)) != FileTypes::FileSettings)
    {
        files.OpenFile(juce::File(path));
        return;
    }
    if (gone.isNotEmpty()) FileHandlers::TellRefused(juce::File(path), gone);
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
    const juce::String gone = WhyGone(path);
    if (gone.isEmpty())
    {
        files.OpenFile(juce::File(path));
        return;
    }
    // The entry goes: it would fail the same way each time it was chosen.
    // The user learns which file and why, and that it left the list.
    RecentFilesList.remove(n);
    RenameRecentItems(command);
    FileHandlers::TellRefused(juce::File(path), gone, Translation::Tr("It was taken off File > Recent Files."));
    command.RefreshAll();
}

void RecentFiles::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::FileOpenLast, [this](const CommandCall&) { OpenLastFile(); });
    t.Add(C::RecentFirst, C::RecentLast, [this](const CommandCall& c) { OpenRecentFile(c.id - C::RecentFirst); });
}
