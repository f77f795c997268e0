// The recent-files list behind "File/Recent Files" and "File/Open Last File",
// the language menu, and the development test entry.
#include "command/Command.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

namespace
{
constexpr int firstRecentId = 6;
constexpr int recentIds = 100;

template <size_t N>
void CopyText(wchar_t (&field)[N], const juce::String& text)
{
    text.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(field), sizeof(field));
}

// Commands 6.. show the list's paths; the menu lists as many as it holds.
void RenameRecentItems(Command& command)
{
    for (int i = 0; i < RecentFilesList.size() && i < recentIds; ++i)
        command.SetItemText(firstRecentId + i, RecentFilesList[i]);
}
}

void Command::AddRecentFile(const juce::String& path)
{
    if (path.isEmpty()) return;
    CopyText(SettingsDataInstance.fileLastOpen, path);
    RecentFilesList.removeString(path, false);
    RecentFilesList.insert(0, path);
    const int size = juce::jlimit(0, recentIds, SettingsDataInstance.fileRecentSize);
    while (RecentFilesList.size() > size) RecentFilesList.remove(RecentFilesList.size() - 1);
    RenameRecentItems(*this);
}

void Command::OpenLastFile()
{
    if (IsMachineBusy() || RecentFilesList.isEmpty()) return;
    const juce::File first(RecentFilesList[0]);
    // A settings file is never reopened by this shortcut: that would replace
    // the whole profile's settings without the user choosing it.
    if (juce::File::isAbsolutePath(RecentFilesList[0]) && first.existsAsFile() && GetFileType(first) != FileSettings)
        OpenFile(first);
    else
        RefreshAll();
}

void Command::OpenRecentFile(int n)
{
    if (IsMachineBusy()) return;
    if (n < 0 || n >= RecentFilesList.size())
    {
        RefreshAll();
        return;
    }
    const juce::String path = RecentFilesList[n];
    if (juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile())
    {
        OpenFile(juce::File(path));
        return;
    }
    RecentFilesList.remove(n);
    RenameRecentItems(*this);
    RefreshAll();
}

void Command::SelectLanguage(int n)
{
    TranslationTable* table = TranslationTableInstance;
    const TranslationTable::Language* language = table != nullptr ? table->GetLanguageName(n) : nullptr;
    if (language == nullptr) return;
    const TranslationTable::Language chosen = *language;
    table->LoadLanguage(chosen.fileName);
    CopyText(SettingsDataInstance.lang, chosen.name);
    for (int id = 0; id < GetCount(); ++id)
    {
        UpdateItemText(GetItem(id));
        if (MainWindowControlInstance != nullptr)
            MainWindowControlInstance->SetToolbarTooltip(id, GetItemFullText(id, "/"));
    }
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ApplyLanguage();
    RefreshAll();
}

void Command::DebugTest()
{
#ifdef NDEBUG
    // It marks the engine as running without a run, which would leave the
    // machine busy for good: only a development build carries it out.
    AppServices::LogAdd("Debug/Test is not available in this build.", false);
#else
    MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr || engine->GetState() != MotionEngine::EngineIdle) return;
    engine->SetState(MotionEngine::EngineDirect);
    AppServices::LogAdd("Debug/Test: engine state set to 2.", false);
#endif
}
